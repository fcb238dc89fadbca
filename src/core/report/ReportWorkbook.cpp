/*
 * Builds an .xlsx workbook from the rows of a report source. Rows are first grouped by date into
 * lists of display positions; each list becomes a sheet, written row by row, while counts and
 * lengths per date gather in the writer. The totals sheet comes last because its columns are the
 * actions met on the day sheets. The library writes to a temporary file, whose bytes are read back
 * and handed to an atomic write of the target, so a failure before that step leaves the target
 * alone. Rows must go out in ascending order, since constant memory mode cannot return to an
 * earlier one.
 */
#include "core/report/ReportWorkbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "core/report/ReportWriters.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kDateTimeFormat = "yyyy-mm-dd hh:mm:ss";
constexpr const char* kTimeFormat = "hh:mm:ss";
// The brackets let the minutes run past 59 instead of rolling over into hours that the pattern
// would not show: 75 minutes read as 75:00.00.
constexpr const char* kLengthFormat = "[mm]:ss.00";
// Bracketed hours do not wrap at 24, so a total of 90000 seconds reads as 25:00:00.00.
constexpr const char* kTotalLengthFormat = "[h]:mm:ss.00";
constexpr const char* kDateFormat = "yyyy-mm-dd";
constexpr const char* kDateHeader = "Date";
constexpr const char* kRowsHeader = "Rows";
constexpr const char* kLengthHeader = "Length";
constexpr const char* kTotalLabel = "Total";
// Spreadsheets keep times and durations as fractions of a day, so seconds are divided by this
// before they go into a cell: 21600 s becomes 0.25, shown as 06:00:00.
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMaxColumnWidth = 60.0;

// Excel's sheet and cell limits.
constexpr std::size_t kMaxSheetRows = 1048576;

// Latin-1 codes equal the Unicode code points, so bytes below 0x80 pass unchanged and the others
// become two bytes. For 0xE9 the top two bits give 0xC3 and the low six give 0xA9.
std::string latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The length is tested before any character is read, so a position too near the end just gives
// false. value is set only on success.
bool twoDigits(std::string_view text, std::size_t at, int& value)
{
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9')
        return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// "hh:mm:ss" as a fraction of a day.
bool parseTimeOfDay(std::string_view text, double& days)
{
    // The fixed size and separators are checked first, then the ranges. "12:30:00" gives 45000 /
    // 86400, about 0.5208; "24:00:00" is refused and days keeps its old value.
    int h = 0, m = 0, s = 0;
    if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !twoDigits(text, 0, h) || !twoDigits(text, 3, m) ||
        !twoDigits(text, 6, s) || h > 23 || m > 59 || s > 59)
        return false;
    days = (h * 3600 + m * 60 + s) / kSecondsPerDay;
    return true;
}

// "mm:ss.hh" as hundredths of a second.
bool parseLength(std::string_view text, long long& hundredths)
{
    // Minutes may go up to 99, only the seconds are limited to 59. "03:25.50" gives (180 + 25) *
    // 100 + 50 = 20550. Whole hundredths let the totals add up without rounding errors.
    int m = 0, s = 0, h = 0;
    if (text.size() != 8 || text[2] != ':' || text[5] != '.' || !twoDigits(text, 0, m) || !twoDigits(text, 3, s) ||
        !twoDigits(text, 6, h) || s > 59)
        return false;
    hundredths = (m * 60LL + s) * 100 + h;
    return true;
}

// A whole number without a sign or leading zeros, small enough to be exact.
bool parseWholeNumber(std::string_view text, double& value)
{
    // Nine digits at most fit even a 32-bit long and convert to double exactly. "0" passes, but
    // "007" is refused, because as a number it would lose its zeros.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return false;
    long n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    value = static_cast<double>(n);
    return true;
}

std::vector<std::string> columnNames()
{
    // The tabbed header line: every name followed by a tab.
    const std::string line = reportHeaderLine(rfcTabbed);
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        names.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // The writer indexes the names by column number without checking, so the list must have
    // exactly one entry per report column.
    names.resize(kReportColumnCount);
    return names;
}

// Column widths from the longest text written into each column.
class ColumnWidths {
public:
    // Lengths are counted on the Latin-1 texts, where a byte is a character; UTF-8 lengths would
    // make accented texts look wider than they are.
    void fit(int column, std::size_t characters)
    {
        if (static_cast<std::size_t>(column) >= m_widths.size())
            m_widths.resize(static_cast<std::size_t>(column) + 1, 0);
        m_widths[static_cast<std::size_t>(column)] = std::max(m_widths[static_cast<std::size_t>(column)], characters);
    }
    void apply(lxw_worksheet* sheet) const
    {
        for (std::size_t c = 0; c < m_widths.size(); ++c) {
            // Two characters of room are added before the cap: a longest text of 19 gives width
            // 21, one of 70 gives 60.
            const double width = std::min(kMaxColumnWidth, static_cast<double>(m_widths[c]) + 2.0);
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
        }
    }

private:
    std::vector<std::size_t> m_widths;
};

// The formats belong to the workbook that made them and end with it; nothing here frees them.
struct Formats {
    lxw_format* Header = nullptr;
    lxw_format* DateTimeCell = nullptr;
    lxw_format* TimeCell = nullptr;
    lxw_format* LengthCell = nullptr;
    lxw_format* TotalLengthCell = nullptr;
    lxw_format* DateCell = nullptr;
};

Formats makeFormats(lxw_workbook* book)
{
    Formats f;
    f.Header = workbook_add_format(book);
    format_set_bold(f.Header);
    const auto numberFormat = [book](const char* pattern) {
        lxw_format* format = workbook_add_format(book);
        format_set_num_format(format, pattern);
        return format;
    };
    f.DateTimeCell = numberFormat(kDateTimeFormat);
    f.TimeCell = numberFormat(kTimeFormat);
    f.LengthCell = numberFormat(kLengthFormat);
    f.TotalLengthCell = numberFormat(kTotalLengthFormat);
    f.DateCell = numberFormat(kDateFormat);
    return f;
}

// What the totals sheet counts for one day.
struct DayTotals {
    std::size_t Rows = 0;
    // Kept as an integer and turned into a fraction of a day only when the cell is written.
    long long LengthHundredths = 0;
    // An action that did not occur on the day has no entry; the totals sheet writes 0 for it.
    std::map<std::string, std::size_t> RowsPerAction;
};

// The rows of one sheet and what they add up to.
struct Sheet {
    DateTime Day = 0;
    std::vector<std::size_t> Positions;
};

// Call writeDay for each sheet first and writeTotals once after them: the totals come from what
// writeDay collects in m_totals and m_actions. The workbook and the row source are borrowed and
// must outlive the writer.
class WorkbookWriter {
public:
    WorkbookWriter(lxw_workbook* book, const ReportRowSource& source)
        : m_book(book), m_source(source), m_formats(makeFormats(book)), m_names(columnNames())
    {
    }

    bool writeDay(const Sheet& sheet, std::string& message)
    {
        lxw_worksheet* ws = workbook_add_worksheet(m_book, workbookSheetName(sheet.Day).c_str());
        if (!ws) {
            message = "cannot add the sheet of " + workbookSheetName(sheet.Day) + " (" + std::strerror(errno) + ")";
            return false;
        }
        // The header takes one of the 1048576 rows, which leaves 1048575 for the report. The test
        // comes before any cell is written to the sheet.
        if (sheet.Positions.size() + 1 > kMaxSheetRows) {
            message = "too many rows for one sheet on " + workbookSheetName(sheet.Day);
            return false;
        }
        ColumnWidths widths;
        for (int c = 0; c < kReportColumnCount; ++c) {
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), m_names[static_cast<std::size_t>(c)].c_str(),
                                   m_formats.Header);
            widths.fit(c, m_names[static_cast<std::size_t>(c)].size());
        }
        // The lookup creates the entry even when the sheet has no rows, so an empty day still gets
        // its line of zeros on the totals sheet.
        DayTotals& totals = m_totals[dateOf(sheet.Day)];
        ColumnTexts texts;
        lxw_row_t row = 1;
        for (const std::size_t position : sheet.Positions) {
            m_source.rowTexts(position, texts);
            writeRow(ws, row++, position, texts, widths);
            ++totals.Rows;
            long long hundredths = 0;
            // A length that does not parse adds nothing to the sum, but its row is still counted.
            if (parseLength(texts[rfLength], hundredths))
                totals.LengthHundredths += hundredths;
            ++totals.RowsPerAction[texts[rfAction]];
            m_actions[texts[rfAction]] = true;
        }
        // RealTime cells show the full date-time pattern, 19 characters, even where the row's text
        // is shorter, so the column must be at least that wide.
        widths.fit(rfRealTime, std::string_view(kDateTimeFormat).size());
        // Widths can be set only now, when the longest text of each column is known.
        widths.apply(ws);
        worksheet_freeze_panes(ws, 1, 0);
        // row is one past the last row written. On an empty sheet it is still 1, and the filter
        // covers the header alone.
        worksheet_autofilter(ws, 0, 0, row - 1, kReportColumnCount - 1);
        return true;
    }

    bool writeTotals(const std::vector<std::string>& notes, std::string& message)
    {
        lxw_worksheet* ws = workbook_add_worksheet(m_book, kTotalsSheetName);
        if (!ws) {
            message = "cannot add the sheet Totals";
            return false;
        }
        std::vector<std::string> header = {kDateHeader, kRowsHeader, kLengthHeader};
        // Actions begin at column 3, right after the three fixed headers. writeTotalsRow starts at
        // the same column and walks the same map, which keeps counts under their names; a new
        // fixed column must be added in both places.
        for (const auto& [action, _] : m_actions)
            header.push_back(action);
        ColumnWidths widths;
        for (std::size_t c = 0; c < header.size(); ++c) {
            const std::string text = latin1ToUtf8(header[c]);
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), text.c_str(), m_formats.Header);
            widths.fit(static_cast<int>(c), header[c].size());
        }
        // Dates and durations are written as numbers and never pass through fit, so their columns
        // are sized from the display patterns.
        widths.fit(0, std::string_view(kDateFormat).size());
        widths.fit(2, std::string_view(kTotalLengthFormat).size());
        DayTotals all;
        lxw_row_t row = 1;
        // Fills the columns from 1 on and then moves row forward. Column 0 is the caller's and
        // must be written before the call, while row still points at the same line.
        const auto writeTotalsRow = [&](const DayTotals& totals) {
            worksheet_write_number(ws, row, 1, static_cast<double>(totals.Rows), nullptr);
            worksheet_write_number(ws, row, 2, static_cast<double>(totals.LengthHundredths) / 100.0 / kSecondsPerDay,
                                   m_formats.TotalLengthCell);
            lxw_col_t c = 3;
            for (const auto& [action, _] : m_actions) {
                const auto found = totals.RowsPerAction.find(action);
                worksheet_write_number(ws, row, c++,
                                       static_cast<double>(found == totals.RowsPerAction.end() ? 0 : found->second),
                                       nullptr);
            }
            ++row;
        };
        for (const auto& [day, totals] : m_totals) {
            worksheet_write_number(ws, row, 0, day, m_formats.DateCell);
            writeTotalsRow(totals);
            all.Rows += totals.Rows;
            all.LengthHundredths += totals.LengthHundredths;
            for (const auto& [action, count] : totals.RowsPerAction)
                all.RowsPerAction[action] += count;
        }
        worksheet_write_string(ws, row, 0, kTotalLabel, m_formats.Header);
        writeTotalsRow(all);
        // writeTotalsRow has already moved on, so the Total line is one row back.
        const lxw_row_t totalRow = row - 1;
        // The notes run on over the empty cells beside them.
        ++row;
        for (const std::string& note : notes) {
            const std::string text = latin1ToUtf8(note);
            worksheet_write_string(ws, row++, 0, text.c_str(), nullptr);
        }
        widths.apply(ws);
        worksheet_freeze_panes(ws, 1, 0);
        // The filter stops just above the Total line so that sorting or filtering the days leaves
        // it in place. With two days the data is in rows 1 and 2, Total in row 3, and the filter
        // ends at 2.
        worksheet_autofilter(ws, 0, 0, totalRow - 1, static_cast<lxw_col_t>(header.size() - 1));
        return true;
    }

private:
    void writeRow(lxw_worksheet* ws, lxw_row_t row, std::size_t position, const ColumnTexts& texts,
                  ColumnWidths& widths)
    {
        for (int c = 0; c < kReportColumnCount; ++c) {
            const std::string& text = texts[static_cast<std::size_t>(c)];
            const auto col = static_cast<lxw_col_t>(c);
            if (text.empty())
                continue;
            widths.fit(c, text.size());
            double number = 0;
            long long hundredths = 0;
            // In the cases below, continue means the cell is done as a number, while break goes on
            // to the text write after the switch. A value that does not parse therefore stays
            // visible as it was instead of being dropped.
            switch (c) {
            case rfRealTime:
                // Whole seconds, as the audit file has them: rows of the same
                // second are set apart by a millisecond for their order.
                worksheet_write_number(ws, row, col, std::round(m_source.rowRealTime(position) * kSecondsPerDay) /
                                                         kSecondsPerDay,
                                       m_formats.DateTimeCell);
                continue;
            case rfLogTime:
                if (parseTimeOfDay(text, number)) {
                    worksheet_write_number(ws, row, col, number, m_formats.TimeCell);
                    continue;
                }
                break;
            case rfLength:
                if (parseLength(text, hundredths)) {
                    worksheet_write_number(ws, row, col, static_cast<double>(hundredths) / 100.0 / kSecondsPerDay,
                                           m_formats.LengthCell);
                    continue;
                }
                break;
            // A value such as "0042" is refused by parseWholeNumber and is written as text with
            // its zeros.
            case rfSeq:
            case rfChannel:
                if (parseWholeNumber(text, number)) {
                    worksheet_write_number(ws, row, col, number, nullptr);
                    continue;
                }
                break;
            default:
                break;
            }
            const std::string utf8 = latin1ToUtf8(text);
            worksheet_write_string(ws, row, col, utf8.c_str(), nullptr);
        }
    }

    lxw_workbook* m_book;
    const ReportRowSource& m_source;
    Formats m_formats;
    std::vector<std::string> m_names;
    // Keyed by date, which puts the lines of the totals sheet in date order whatever order the
    // sheets were written in.
    std::map<DateTime, DayTotals> m_totals;
    std::map<std::string, bool> m_actions; // every Action seen, in name order
};

std::vector<Sheet> sheetsOf(const ReportRowSource& source, const WorkbookRequest& request)
{
    // The map sorts the dates, while the positions within a date keep the display order of the
    // source.
    std::map<DateTime, std::vector<std::size_t>> byDay;
    const std::size_t count = source.rowCount();
    const DateTime onlyDay = dateOf(request.Day);
    for (std::size_t i = 0; i < count; ++i) {
        const DateTime day = dateOf(source.rowRealTime(i));
        if (request.OnlyDay && day != onlyDay)
            continue;
        // In a single-day report a row goes to the report date's sheet even when its own RealTime
        // has another date; only a multi-day report splits by the row's date. The OnlyDay test
        // above looks at the row's own date in both cases.
        byDay[request.MultiDay ? day : dateOf(request.ReportDate)].push_back(i);
    }
    std::vector<Sheet> sheets;
    for (auto& [day, positions] : byDay)
        sheets.push_back({day, std::move(positions)});
    // A single-day report without rows still gets its (empty) sheet.
    if (sheets.empty() && !request.MultiDay)
        sheets.push_back({dateOf(request.ReportDate), {}});
    // A multi-day request without matching rows returns no sheets, so its workbook holds only the
    // totals sheet.
    return sheets;
}

// The workbook keeps a temporary file open for each sheet until it is
// closed: a range of years needs more open files than the usual soft limit
// of 1024, which is raised toward the hard limit for it.
void allowOpenFiles(std::size_t needed)
{
    rlimit limit{};
    // Nothing is done when the limit is unknown, unlimited or already high enough. The caller adds
    // 256 to the sheet count, so 365 sheets need 621 and fit in 1024, while 1095 need 1351 and do
    // not.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || needed <= limit.rlim_cur)
        return;
    // The soft limit cannot go above the hard one, so the request is cut to it. The new limit
    // holds for the whole process and is not put back.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min<rlim_t>(needed, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// A temporary file name for libxlsxwriter to write into; empty when none can be made.
std::string makeTemporaryName()
{
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tallyvox-workbook-XXXXXX").string();
    // On an error the directory path comes back empty, which would leave the pattern without a
    // proper directory.
    if (ec)
        pattern = "/tmp/tallyvox-workbook-XXXXXX";
    // mkstemp writes the final name into pattern and creates the file, which reserves the name.
    // The descriptor is closed because the library opens the file by name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

// Frees a workbook that was not closed (a row source that threw midway).
class WorkbookHandle {
public:
    explicit WorkbookHandle(lxw_workbook* book) : m_book(book) {}
    ~WorkbookHandle()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    // The handle is the workbook's one owner; a copy would free it a second time.
    WorkbookHandle(const WorkbookHandle&) = delete;
    WorkbookHandle& operator=(const WorkbookHandle&) = delete;
    lxw_workbook* get() const { return m_book; }
    // Writes the file and frees the workbook. libxlsxwriter dates the
    // workbook with gmtime(), whose result is shared by the whole process:
    // workbooks written at once on other threads close one at a time.
    lxw_error close()
    {
        // The pointer is cleared before closing, since workbook_close frees the workbook even when
        // it reports an error and the destructor must not free it again.
        lxw_workbook* book = m_book;
        m_book = nullptr;
        static std::mutex closing;
        const std::lock_guard<std::mutex> lock(closing);
        return workbook_close(book);
    }

private:
    lxw_workbook* m_book;
};

// Removes the file when the scope ends, whichever way it is left. An empty name stands for no
// file.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string name) : m_name(std::move(name)) {}
    ~TemporaryFile()
    {
        if (!m_name.empty())
            std::remove(m_name.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

} // namespace

// Sheet names must be unique and may not contain a slash; a hyphenated date satisfies both as long
// as each date has one sheet.
std::string workbookSheetName(DateTime day)
{
    return formatDateTime("yyyy-mm-dd", day);
}

// Uses the same grouping as the writer, so the count follows the same day selection.
std::size_t countWorkbookRows(const ReportRowSource& source, const WorkbookRequest& request)
{
    std::size_t rows = 0;
    for (const Sheet& sheet : sheetsOf(source, request))
        rows += sheet.Positions.size();
    return rows;
}

bool writeWorkbookFile(const std::string& fileName, bool constantMemory,
                       const std::function<bool(lxw_workbook* book, std::string& message)>& fill, std::string& message)
{
    // Declared outside the try block, so it outlives the workbook handle and the file is removed
    // only after the workbook is closed and read back.
    const TemporaryFile temp(makeTemporaryName());
    if (temp.name().empty()) {
        message = "Unable to create a temporary file for " + outputTargetName(fileName);
        return false;
    }
    try {
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        WorkbookHandle handle(workbook_new_opt(temp.name().c_str(), &options));
        lxw_workbook* book = handle.get();
        if (!book) {
            message = "Unable to create the workbook " + outputTargetName(fileName);
            return false;
        }
        const bool ok = fill(book, message);
        // The workbook is closed even when fill failed, which releases it; fill's own message is
        // then returned and the result of closing is ignored.
        const lxw_error closed = handle.close();
        if (!ok)
            return false;
        if (closed != LXW_NO_ERROR) {
            message = "Unable to write the workbook " + outputTargetName(fileName) + ": " + lxw_strerror(closed);
            return false;
        }
        std::string bytes;
        if (!readWholeFile(temp.name(), bytes)) {
            message = "Unable to read back the workbook written for " + outputTargetName(fileName);
            return false;
        }
        std::string error;
        // Up to here only the temporary file has been touched.
        if (!writeFileAtomically(fileName, bytes, &error)) {
            message = error;
            return false;
        }
    } catch (const std::exception& e) {
        message = std::string("Unexpected error while writing the workbook: ") + e.what();
        return false;
    }
    // Clears whatever the caller or fill left in message, so after success it is empty.
    message.clear();
    return true;
}

bool writeReportWorkbook(const ReportRowSource& source, const std::string& fileName, const WorkbookRequest& request,
                         std::string& message, std::size_t* rowsWritten)
{
    if (rowsWritten)
        *rowsWritten = 0;
    std::size_t rows = 0;
    // Rows go out as they are written: the sheets are written one after the
    // other, each row by row.
    const bool written = writeWorkbookFile(fileName, true, [&](lxw_workbook* book, std::string& problem) {
        // Grouping runs inside the callback so that an exception from the row source is caught by
        // writeWorkbookFile and becomes a message.
        const std::vector<Sheet> sheets = sheetsOf(source, request);
        // Must come before the first sheet is added, since each sheet takes an open file.
        allowOpenFiles(sheets.size() + 256); // with room for the files open already
        WorkbookWriter writer(book, source);
        for (const Sheet& sheet : sheets) {
            if (!writer.writeDay(sheet, problem))
                return false;
            rows += sheet.Positions.size();
        }
        return writer.writeTotals(request.Notes, problem);
    }, message);
    // rows may already count some sheets when a later step fails; the caller then keeps the 0 set
    // at the start.
    if (written && rowsWritten)
        *rowsWritten = rows;
    return written;
}

} // namespace tvx

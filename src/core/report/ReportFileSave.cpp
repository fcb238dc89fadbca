/*
 * Saves report rows to text files or hands them to the workbook writer. Text rows are formatted in
 * pieces and passed to a stream writer, whose commit decides whether the save succeeded; large
 * runs are formatted by two threads but still written in display order. The single-day save drives
 * the writer itself, while the multi-day save finds runs of wanted rows and feeds them to a file
 * object that opens on the first run. Exceptions in the text saves become an abort and a message.
 */
#include "core/report/ReportFileSave.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "core/eventlog/EventLog.h"
#include "core/report/ReportRows.h"
#include "core/report/ReportWorkbook.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"
#include "core/util/StreamFileWriter.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kSaveAuditLogSource = "pSaveAdt";
constexpr const char* kMsgReportSaved = ": Audit report saved: ";
constexpr const char* kMsgAuditReportSaved = " Audit report saved: ";
constexpr const char* kMsgNoDailyData = " No daily audit data for ";
constexpr const char* kMsgNoData = " No audit data to save.";
constexpr const char* kMsgUnknownFormat = "Unknown report file format: ";

constexpr const char* kShortDatePattern = "m/d/yyyy";

// Adds one line and its line end.
bool writeLine(StreamFileWriter& out, const std::string& line)
{
    // The line end is not tried once the line itself has failed.
    return out.write(line) && out.write(kReportLineEnd);
}

bool writeLines(StreamFileWriter& out, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (!writeLine(out, line))
            return false;
    return true;
}

// How the rows of a file are written: the format code and RealTime with its
// date (padded to realTimeWidth in the padded formats) or the time alone.
struct RowLineFormat {
    int Code = rfcPadded;
    bool DatedRealTime = false;
    int RealTimeWidth = kPaddedWidths[rfRealTime];
};

// Appends the lines (each with its line end) of the rows at display
// positions first to end - 1.
void appendRowLines(std::string& text, const ReportRowSource& source, std::size_t first, std::size_t end,
                    const RowLineFormat& format)
{
    // Both buffers live outside the loop so that each row reuses them.
    ColumnTexts scratch;
    ColumnViews views;
    for (std::size_t p = first; p < end; ++p) {
        source.rowViews(p, format.DatedRealTime, scratch, views);
        appendReportRow(text, format.Code, views, format.RealTimeWidth);
        text.append(kReportLineEnd);
    }
}

// Rows formatted and handed to the file at once.
constexpr std::size_t kRowsPerPiece = 1024;

bool writeRowLinesAlone(StreamFileWriter& out, const ReportRowSource& source, std::size_t first,
                        std::size_t end, const RowLineFormat& format)
{
    std::string text;
    for (std::size_t p = first; p < end; p += kRowsPerPiece) {
        // Clearing leaves the string's capacity in place, so later pieces rarely need new memory.
        text.clear();
        appendRowLines(text, source, p, std::min(end, p + kRowsPerPiece), format);
        if (!out.write(text))
            return false;
    }
    return true;
}

// Below this many rows a second thread costs more than it saves.
constexpr std::size_t kRowsForTwoThreads = 4096;
// Rows of a block: the second half is formatted on another thread while
// this one formats and writes the first.
constexpr std::size_t kRowsPerBlock = 32768;

// Writes the lines of the rows at display positions first to end - 1, in
// order. Formatting takes most of a report's time, so large runs of a
// source that allows it are formatted on two cores.
bool writeRowLines(StreamFileWriter& out, const ReportRowSource& source, std::size_t first, std::size_t end,
                   const RowLineFormat& format)
{
    // The subtraction is unsigned, so first must not exceed end. hardware_concurrency may return 0
    // when the count is unknown, which also selects the single thread.
    if (end - first < kRowsForTwoThreads || !source.readableByTwoThreads() ||
        std::thread::hardware_concurrency() < 2)
        return writeRowLinesAlone(out, source, first, end, format);
    source.rowCount(); // settles the source's order before two threads read it
    std::string secondHalf;
    for (std::size_t block = first; block < end; block += kRowsPerBlock) {
        // With 40000 rows from 0, the blocks are 0 to 32767 and 32768 to 39999; the first is split
        // at 16384, the second at 36384.
        const std::size_t blockEnd = std::min(end, block + kRowsPerBlock);
        const std::size_t middle = block + (blockEnd - block) / 2;
        secondHalf.clear();
        std::exception_ptr failure;
        // Until the join, the helper alone touches secondHalf and failure; this thread uses its
        // own buffer and is the only one that writes to the file.
        std::thread helper([&] {
            try {
                appendRowLines(secondHalf, source, middle, blockEnd, format);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is kept
                // here and thrown again on the calling thread.
                failure = std::current_exception();
            }
        });
        bool ok = false;
        try {
            ok = writeRowLinesAlone(out, source, block, middle, format);
        } catch (...) {
            // Destroying a thread that is still joinable ends the program, and the helper refers
            // to locals of this function, so it must finish before the exception travels on.
            helper.join();
            throw;
        }
        helper.join();
        // The first half may already be in the stream by now. saveReport and saveAudit catch the
        // exception and abort the file, so a half block never becomes the saved report.
        if (failure)
            std::rethrow_exception(failure);
        // Written only after the first half, which keeps the lines in display order whichever
        // thread finished first.
        if (!ok || !out.write(secondHalf))
            return false;
    }
    return true;
}

} // namespace

namespace {

// saveAudit for an Excel workbook: a sheet per day of the range, or the one
// day of a daily file.
bool saveAuditWorkbook(const ReportRowSource& source, const std::string& fileName, DateTime day, bool daily,
                       const std::string& windowName, std::string& message, bool* fileWritten,
                       const std::vector<std::string>& notes)
{
    WorkbookRequest request;
    request.MultiDay = true;
    request.OnlyDay = daily;
    request.Day = day;
    request.Notes = notes;
    // Counting comes before writing so that an empty range creates no workbook. It still returns
    // true, with fileWritten left false by saveAudit, which is how the caller tells the two
    // outcomes apart.
    if (countWorkbookRows(source, request) == 0) {
        message = multiDayNothingToSaveText(windowName, daily, day);
        logEvent(kSaveAuditLogSource, message, llNormal);
        return true;
    }
    if (!writeReportWorkbook(source, fileName, request, message))
        return false;
    if (fileWritten)
        *fileWritten = true;
    logMultiDaySaved(windowName, fileName);
    return true;
}

} // namespace

bool saveReport(const ReportRowSource& source, const std::string& fileName, int code, bool includeHeader,
                 const std::string& callLetters, DateTime reportDate, const std::string& windowName,
                 std::string& message)
{
    // The workbook has its own writer, so it is handled before the range check that covers the
    // text formats.
    if (code == rfcWorkbook) {
        WorkbookRequest request;
        request.ReportDate = reportDate;
        if (!writeReportWorkbook(source, fileName, request, message))
            return false;
        logEvent(kLogSource, windowName + kMsgReportSaved + fileName, llNormal);
        return true;
    }
    if (code < rfcPadded || code > rfcSelector) {
        message = kMsgUnknownFormat + std::to_string(code);
        return false;
    }
    StreamFileWriter out;
    try {
        if (!out.open(fileName, message))
            return false;
        // The results of the row writes are not looked at here: a failed write shows up in commit,
        // which then returns false and supplies the message.
        if (writeLines(out, reportFileHeaderLines(code, includeHeader, callLetters, reportDate)))
            writeRowLines(out, source, 0, source.rowCount(), RowLineFormat{code, false, kPaddedWidths[rfRealTime]});
        if (!out.commit(message))
            return false;
    } catch (const std::exception& e) {
        out.abort();
        message = kMsgUnexpectedSaveError + std::string(e.what());
        return false;
    } catch (...) {
        out.abort();
        message = kMsgUnexpectedSaveError;
        return false;
    }
    message.clear();
    logEvent(kLogSource, windowName + kMsgReportSaved + fileName, llNormal);
    return true;
}

// Only stores the settings; the disk is not touched until the first rows arrive.
MultiDayReportFile::MultiDayReportFile(std::string fileName, int code, bool includeHeader, bool timeOnly)
    : m_fileName(std::move(fileName)), m_code(code), m_includeHeader(includeHeader), m_timeOnly(timeOnly)
{
}

// Defined here because the header only declares StreamFileWriter, and the unique_ptr needs the
// full type to delete it.
MultiDayReportFile::~MultiDayReportFile() = default;

bool MultiDayReportFile::addRows(const ReportRowSource& source, std::size_t first, std::size_t end,
                                 std::string& message)
{
    // Returning before open matters: an empty run must not create a file.
    if (first >= end)
        return true;
    // RealTime with its date (or the time alone), as the report file has it.
    const int realTimeWidth = m_timeOnly ? kPaddedWidths[rfRealTime] : kDatedRealTimeWidth;
    if (!open(message))
        return false;
    // After a failed write, commit is called for its false result and its message, not to finish
    // the file. The rows are not counted.
    if (!writeRowLines(*m_out, source, first, end, RowLineFormat{m_code, !m_timeOnly, realTimeWidth}))
        return m_out->commit(message);
    m_rows += end - first;
    return true;
}

bool MultiDayReportFile::open(std::string& message)
{
    // The writer is created once, so the header is written once. After a failure, later calls come
    // back here and get commit's message again.
    if (m_out)
        return !m_out->failed() || m_out->commit(message);
    const int realTimeWidth = m_timeOnly ? kPaddedWidths[rfRealTime] : kDatedRealTimeWidth;
    m_out = std::make_unique<StreamFileWriter>();
    if (!m_out->open(m_fileName, message))
        return false;
    if (m_includeHeader && !writeLine(*m_out, reportHeaderLine(m_code, realTimeWidth)))
        return m_out->commit(message); // reports the failure and drops the temporary file
    return true;
}

bool MultiDayReportFile::addLines(std::string_view lines, std::size_t rows, std::string& message)
{
    // As in addRows, nothing to add must not open the file.
    if (rows == 0)
        return true;
    if (!open(message))
        return false;
    if (!m_out->write(lines))
        return m_out->commit(message);
    m_rows += rows;
    return true;
}

bool MultiDayReportFile::commit(std::string& message)
{
    // No writer means no rows were ever added, so there is nothing that could replace the target.
    if (!m_out) {
        message = kMsgUnexpectedSaveError;
        return false;
    }
    return m_out->commit(message);
}

void MultiDayReportFile::abort()
{
    if (m_out)
        m_out->abort();
}

std::string multiDayNothingToSaveText(const std::string& windowName, bool daily, DateTime day)
{
    return daily ? windowName + kMsgNoDailyData + formatDateTime(kShortDatePattern, day) + "."
                 : windowName + kMsgNoData;
}

void logMultiDaySaved(const std::string& windowName, const std::string& fileName)
{
    logEvent(kSaveAuditLogSource, windowName + kMsgAuditReportSaved + fileName, llNormal);
}

bool saveAudit(const ReportRowSource& source, const std::string& fileName, int code, DateTime day,
              bool suppressDate, bool daily, bool includeHeader, const std::string& windowName,
              std::string& message, bool* fileWritten, const std::vector<std::string>& workbookNotes)
{
    // Cleared first, so each early return below leaves it false.
    if (fileWritten)
        *fileWritten = false;
    if (code == rfcWorkbook)
        return saveAuditWorkbook(source, fileName, day, daily, windowName, message, fileWritten, workbookNotes);
    if (code < rfcPadded || code > rfcTabbed) {
        message = kMsgMultiDayTypeNotSupported;
        return false;
    }
    // Both sides of the comparison go through dateOf, so day may carry a time of day.
    const DateTime wantedDay = dateOf(day);
    // The time alone is used only for a single day's file; across several days it would not tell
    // the rows apart.
    MultiDayReportFile file(fileName, code, includeHeader, daily && suppressDate);
    try {
        // The rows to write, one run of neighbouring rows at a time.
        const std::size_t count = source.rowCount();
        const auto wanted = [&](std::size_t i) { return !daily || dateOf(source.rowRealTime(i)) == wantedDay; };
        // If the rows fall on days 4, 5, 5, 6 and day 5 is wanted, first stops at 1 and end at 3,
        // giving one run of rows 1 and 2. Without daily, the whole report is one run, long enough
        // in large reports for two threads.
        for (std::size_t first = 0; first < count;) {
            if (!wanted(first)) {
                ++first;
                continue;
            }
            std::size_t end = first + 1;
            while (end < count && wanted(end))
                ++end;
            if (!file.addRows(source, first, end, message))
                return false;
            first = end;
        }
        // No run was found, so the file was never opened and there is nothing to commit or abort.
        // This counts as success with an explanatory message.
        if (file.rowsWritten() == 0) {
            message = multiDayNothingToSaveText(windowName, daily, day);
            logEvent(kSaveAuditLogSource, message, llNormal);
            return true;
        }
        if (!file.commit(message))
            return false;
    } catch (const std::exception& e) {
        // Drops the partial output before the message is built, so the target keeps its old
        // content.
        file.abort();
        message = kMsgUnexpectedSaveError + std::string(e.what());
        return false;
    } catch (...) {
        file.abort();
        message = kMsgUnexpectedSaveError;
        return false;
    }
    message.clear();
    if (fileWritten)
        *fileWritten = true;
    logMultiDaySaved(windowName, fileName);
    return true;
}

std::string reportCallLetters(const GeneralDataSet& stations, const std::string& stationGUID,
                               const std::string& kept)
{
    // A negative index means the station is not in the list.
    const int index = findStationByGUID(stations, stationGUID);
    if (index < 0)
        return kept;
    return stations.row(index).text(scID);
}

} // namespace tvx

#pragma once
// Saving a report's rows to a file: the single-day save (formats 3 to 7) and
// the multi-day save (formats 3 to 5, the whole range or one day). Files are
// streamed row by row into a temporary file that replaces the target only
// when everything was written.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportColumns.h"
#include "core/settings/GeneralDataSet.h"
#include "core/util/DateTime.h"

namespace tvx {

// The start of the message of a save that failed unexpectedly (the reason follows).
inline constexpr const char* kMsgUnexpectedSaveError = "Unexpected error while saving the report: ";

// Shown as information when a multi-day save gets another format code.
inline constexpr const char* kMsgMultiDayTypeNotSupported = "Report type not supported in multi-day reports.";

// Writes the rows of source in display order as format code (3 to 7): the
// format's header lines first (CBSI always, with callLetters and reportDate;
// Selector never; the others when includeHeader is set), CR LF after every
// line, replacing any file of that name. On success logs windowName +
// ": Audit report saved: " + fileName and returns true. On failure returns
// false with a message for the user; the old file, if any, is untouched.
bool saveReport(const ReportRowSource& source, const std::string& fileName, int code, bool includeHeader,
                 const std::string& callLetters, DateTime reportDate, const std::string& windowName,
                 std::string& message);

// Writes the rows of a multi-day report as format code 3, 4 or 5. RealTime is
// written "mm-dd-yy hh:nn:ss" padded to 18, or "hh:nn:ss" padded to 9 when
// daily and suppressDate are both set. When daily is set only the rows of
// day are written. No row to write gives no file (any old file stays), a log
// line, true and fileWritten false.
// Returns false with a message for the user when the code is not 3 to 5
// (kMsgMultiDayTypeNotSupported, nothing written) or the file fails.
// workbookNotes go under the totals of a workbook (the days without data).
bool saveAudit(const ReportRowSource& source, const std::string& fileName, int code, DateTime day,
              bool suppressDate, bool daily, bool includeHeader, const std::string& windowName,
              std::string& message, bool* fileWritten = nullptr,
              const std::vector<std::string>& workbookNotes = {});

class StreamFileWriter;

// A multi-day report file (format 3, 4 or 5) written in pieces, as the rows
// become known: the file is opened at the first row, so a report without
// rows leaves no file (and any old file stays). Nothing replaces the target
// before commit(); destruction without it leaves the target as it was.
class MultiDayReportFile final {
public:
    // timeOnly writes RealTime "hh:nn:ss" padded to 9 instead of the dated
    // "mm-dd-yy hh:nn:ss" padded to 18.
    MultiDayReportFile(std::string fileName, int code, bool includeHeader, bool timeOnly = false);
    ~MultiDayReportFile();
    MultiDayReportFile(const MultiDayReportFile&) = delete;
    MultiDayReportFile& operator=(const MultiDayReportFile&) = delete;

    // Adds the rows of source at display positions first to end - 1. False
    // with a message for the user when the file cannot be created or written.
    bool addRows(const ReportRowSource& source, std::size_t first, std::size_t end, std::string& message);
    // Adds rows already formatted as this file's lines (each with its line
    // end): lines holds rows of them. The same failures as addRows.
    bool addLines(std::string_view lines, std::size_t rows, std::string& message);
    // Replaces the target with what was written; false with a message when
    // anything failed. Call only when rowsWritten() > 0.
    bool commit(std::string& message);
    void abort();

    std::size_t rowsWritten() const { return m_rows; }

private:
    // Opens the file (and writes its header) at the first rows.
    bool open(std::string& message);

    std::string m_fileName;
    int m_code;
    bool m_includeHeader;
    bool m_timeOnly;
    std::size_t m_rows = 0;
    std::unique_ptr<StreamFileWriter> m_out;
};

// The log line and message of a multi-day save that had no row to write:
// " No audit data to save." or " No daily audit data for <day>.".
std::string multiDayNothingToSaveText(const std::string& windowName, bool daily, DateTime day);

// Logs that a multi-day report file was saved.
void logMultiDaySaved(const std::string& windowName, const std::string& fileName);

// The call letters for a CBSI file: those of the station with the GUID, or
// kept (the call letters the report was opened with) when the station has
// been removed from the list since.
std::string reportCallLetters(const GeneralDataSet& stations, const std::string& stationGUID,
                               const std::string& kept);

} // namespace tvx

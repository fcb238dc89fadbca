#pragma once
// Saving a report's rows to a file: the single-day save (formats 3 to 7) and
// the multi-day save (formats 3 to 5, the whole range or one day). Files are
// streamed row by row into a temporary file that replaces the target only
// when everything was written.

#include <string>

#include "core/report/ReportColumns.h"
#include "core/settings/GeneralDataSet.h"
#include "core/util/DateTime.h"

namespace tvx {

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
bool saveAudit(const ReportRowSource& source, const std::string& fileName, int code, DateTime day,
              bool suppressDate, bool daily, bool includeHeader, const std::string& windowName,
              std::string& message, bool* fileWritten = nullptr);

// The call letters for a CBSI file: those of the station with the GUID, or
// kept (the call letters the report was opened with) when the station has
// been removed from the list since.
std::string reportCallLetters(const GeneralDataSet& stations, const std::string& stationGUID,
                               const std::string& kept);

} // namespace tvx

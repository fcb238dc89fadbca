#pragma once
// A report as an Excel workbook (.xlsx): one sheet of rows per day and a
// "Totals" sheet. Cells are typed so that a spreadsheet sorts, filters and
// adds them up as they are:
// - RealTime: a date-time in the station's local time ("yyyy-mm-dd hh:mm:ss");
// - Log Time: a time of day ("hh:mm:ss");
// - Length: a duration ("[mm]:ss.00"), when it reads as mm:ss.hh;
// - Seq and Chnl: numbers, when they are whole numbers;
// - everything else text, cart and customer numbers too (their leading
//   zeros matter).
// Every sheet has its header row frozen and filtered and its columns as wide
// as their texts. Report texts are single-byte (Latin-1) and are written as
// UTF-8, as the format wants.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/report/ReportColumns.h"
#include "core/util/DateTime.h"

struct lxw_workbook; // libxlsxwriter's workbook

namespace tvx {

inline constexpr const char* kTotalsSheetName = "Totals";

struct WorkbookRequest {
    // A single-day report: all rows on one sheet named after this day.
    DateTime ReportDate = 0;
    // A range: one sheet per date of the rows' RealTime, in date order.
    bool MultiDay = false;
    // Only the rows whose RealTime falls on Day (a range's daily files).
    bool OnlyDay = false;
    DateTime Day = 0;
    // Lines written under the totals, a row apart from them (the days of the
    // range without audit data); none leaves the Totals sheet as it was.
    std::vector<std::string> Notes;
};

// The rows of the workbook that a request takes from source, as display
// positions in display order.
std::size_t countWorkbookRows(const ReportRowSource& source, const WorkbookRequest& request);

// Writes the workbook to fileName through a temporary file, so that a failure
// leaves any old file as it was. False with a message for the user when the
// workbook cannot be made or written. rowsWritten, when given, gets the
// number of report rows written.
bool writeReportWorkbook(const ReportRowSource& source, const std::string& fileName, const WorkbookRequest& request,
                         std::string& message, std::size_t* rowsWritten = nullptr);

// Writes the workbook that fill makes in a private temporary file to
// fileName, replacing it whole or leaving it as it was (a device or pipe is
// written in place). constantMemory writes rows as they come (libxlsxwriter's
// constant memory mode: each row once, in order). False with a message for
// the user, fill's own when fill says false.
bool writeWorkbookFile(const std::string& fileName, bool constantMemory,
                       const std::function<bool(lxw_workbook* book, std::string& message)>& fill,
                       std::string& message);

// The name of a day's sheet: "yyyy-mm-dd".
std::string workbookSheetName(DateTime day);

} // namespace tvx

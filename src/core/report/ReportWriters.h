#pragma once
// Report lines: one row or one header line of each report format as text,
// without the line end. Every line of a report file or of the clipboard text
// is followed by kReportLineEnd.

#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportColumns.h"
#include "core/util/DateTime.h"

namespace tvx {

// The format codes: each selects a writer.
enum ReportFormatCode : int {
    rfcClipboard = 2,  // padded columns, selected rows, always with the header
    rfcPadded = 3,     // "Columns, Padded text (MusicMaster)"
    rfcCSV = 4,        // "CSV (Comma-separated values)"
    rfcTabbed = 5,     // "Columns, Tabbed Text"
    rfcCBSI = 6,       // "CBSI Traffic Log Reconcile Text File"
    rfcSelector = 7,   // "Selector (tm) Music Log Reconcile Text File"
    rfcWorkbook = 8,   // "Excel Workbook (*.xlsx)": no text lines (see ReportWorkbook.h)
};

inline constexpr std::string_view kReportLineEnd = "\r\n";

// Widths of the padded columns, RealTime to Status.
inline constexpr int kPaddedWidths[kReportColumnCount] = {9, 9, 9, 12, 4, 8, 29, 9, 17, 8, 5, 15};
// The RealTime width of multi-day files and copies that show the date.
inline constexpr int kDatedRealTimeWidth = 18;

// The three padding rules; all fill with spaces and never cut a text as long
// as the width or longer.
std::string padRightStr(std::string_view text, int width);
std::string padLeftStr(std::string_view text, int width);
// The text placed after (width - length) div 2 spaces in a field of width.
std::string centerStr(std::string_view text, int width);

// A field of the CSV files beside the report files (find, affidavit): in
// quotes, a quote inside doubled. The report's own CSV format writes its
// texts as they are.
std::string csvQuoted(std::string_view text);

// Appends one row of the format (codes 2 to 7) to line; an unknown code
// appends nothing. realTimeWidth applies to the padded formats (2 and 3).
void appendReportRow(std::string& line, int code, const ColumnTexts& texts,
                     int realTimeWidth = kPaddedWidths[rfRealTime]);
void appendReportRow(std::string& line, int code, const ColumnViews& texts,
                     int realTimeWidth = kPaddedWidths[rfRealTime]);
// The padded (2, 3), CSV (4) and tabbed (5) rows written into a caller's
// buffer: reportRowSize bytes (0 for other codes), which putReportRow writes
// at out, returning the end. appendReportRow writes the same bytes.
std::size_t reportRowSize(int code, const ColumnViews& texts, int realTimeWidth = kPaddedWidths[rfRealTime]);
char* putReportRow(char* out, int code, const ColumnViews& texts, int realTimeWidth = kPaddedWidths[rfRealTime]);
std::string reportRowLine(int code, const ColumnTexts& texts, int realTimeWidth = kPaddedWidths[rfRealTime]);

// The header line of the padded (2, 3), CSV (4) and tabbed (5) formats.
std::string reportHeaderLine(int code, int realTimeWidth = kPaddedWidths[rfRealTime]);
// The four lines that open every CBSI file: the rule, the column line, the
// rule and the call letters with the report date "mm/dd/yy".
std::vector<std::string> cbsiHeaderBlock(const std::string& callLetters, DateTime reportDate);
// Whether "Include Header in File" decides anything for the format: true for
// the padded, CSV and tabbed formats; CBSI files always open with their block
// and Selector files never have a header.
bool formatHasHeaderChoice(int code);
// The lines a file of the format starts with: CBSI always its block, Selector
// never anything, the others their header line when includeHeader is set.
std::vector<std::string> reportFileHeaderLines(int code, bool includeHeader, const std::string& callLetters,
                                               DateTime reportDate,
                                               int realTimeWidth = kPaddedWidths[rfRealTime]);

} // namespace tvx

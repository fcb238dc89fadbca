#pragma once
// The texts of a printed report: the three header lines and two footer lines
// of every page (single-day and multi-day, with and without a custom title),
// the print dialog and title box captions, the status texts and the log
// lines written after printing. The printing code draws them.

#include <string>

#include "core/engine/AuditRecord.h"
#include "core/util/DateTime.h"

namespace tvx {

inline constexpr const char* kProductName = "Tallyvox";
// The fixed notice printed in the footer.
inline constexpr const char* kProductNotice = "Copyright (c) Tallyvox. All rights reserved.";

inline constexpr const char* kPrintDialogCaption = "Print Audit Report";
inline constexpr const char* kPrintDialogCaptionMultiDay = "Print Multi-Day Audit Report";
inline constexpr const char* kPrintTitleCaption = "Report Title";
inline constexpr const char* kPrintTitlePrompt = "Enter a Title";
inline constexpr const char* kPrintTitleDefault = "Custom Report";
inline constexpr const char* kMsgPrintComplete = "Print audit report complete.";

// Source tags of the log lines written after printing.
inline constexpr const char* kPrintLogSource = "Tallyvox";
inline constexpr const char* kPrintLogSourceMultiDay = "PrintSel";

inline constexpr int kPrintHeaderLines = 3;
inline constexpr int kPrintFooterLines = 2;

// What a page's header and footer lines are made of.
struct ReportPrintInfo {
    bool MultiDay = false;
    std::string StationName;
    DateTime ReportDate = 0;              // single-day report
    DateTime FirstDay = 0, LastDay = 0;   // multi-day report
    bool HasCustomTitle = false;           // an empty confirmed title still counts
    std::string CustomTitle;
    std::string ViewTitle;                 // the active view's title
    std::string SortCaption;               // see sortCaptionOf
    TransactionTypeSet TransactionTypes;
    StatusSet Statuses;
    ChannelSet Channels;
    std::string CartFilterName;
    std::string AuditFilePath;             // the audit file's full path (single-day)
    DateTime Now = 0;                     // the current date and time, from the caller
};

// One header or footer line: three texts; the centre one may be bold.
struct PrintLineTexts {
    std::string Left, Centre, Right;
    bool CentreBold = false;
    bool operator==(const PrintLineTexts&) const = default;
};

// Header line 0 to 2 of every page; all texts empty for another line number.
PrintLineTexts printHeaderTexts(const ReportPrintInfo& info, int line);
// Footer line 0 to 1 of a page ("Page 2 of 7"); all texts empty for another
// line number. pageCount 0: not known, "Page 2".
PrintLineTexts printFooterTexts(const ReportPrintInfo& info, int line, int page, int pageCount = 0);

// The sort caption of header line 1: the caption of the sort column's field,
// then " (Descending)" for a descending sort.
std::string sortCaptionOf(const std::string& fieldCaption, bool descending);

// True for the built-in views, which print without asking for a title:
// rvDefault, rvHourGroup, rvLoggedOnly, rvLoggedByHour (single-day) or
// rvDefault, rvDayGroup, rvLoggedOnly, rvLoggedByDay (multi-day).
bool isBuiltInViewName(const std::string& viewName, bool multiDay);

// The status bar text while a page prints.
std::string printingPageText(int page);

// The log line after printing a single-day report (source kPrintLogSource):
// auditFileName is the report's audit file.
std::string printLogLine(const std::string& windowName, bool selectedOnly, const std::string& stationName,
                          const std::string& auditFileName);
// The log line after printing a multi-day report (source kPrintLogSourceMD).
std::string printLogLineMultiDay(const std::string& windowName, bool selectedOnly, const std::string& stationName,
                            DateTime firstDay, DateTime lastDay);

} // namespace tvx

#include "core/report/ReportPrintTexts.h"

#include "core/report/ReportViews.h"

namespace tvx {

namespace {

constexpr const char* kHeaderDatePattern = "mmmm dd, yyyy";
constexpr const char* kNowPattern = "mm/dd/yyyy h:mm ampm";
constexpr const char* kLogDatePattern = "mmm d, yyyy";

std::string headerDate(DateTime value)
{
    return formatDateTime(kHeaderDatePattern, value);
}

std::string titleLine(const ReportPrintInfo& info)
{
    if (info.MultiDay) {
        const std::string range = headerDate(info.FirstDay) + " - " + headerDate(info.LastDay);
        if (info.HasCustomTitle)
            return info.CustomTitle + " [" + range + "]";
        return info.StationName + " Multi-Day Audit Report for " + range;
    }
    if (info.HasCustomTitle)
        return info.CustomTitle + " [" + headerDate(info.ReportDate) + "]";
    return info.StationName + " Audit Report for " + headerDate(info.ReportDate);
}

std::string selectionLine(const ReportPrintInfo& info)
{
    std::string names;
    const int txnCount = transactionTypesToStr(info.TransactionTypes, names);
    const int statusCount = statusTypesToStr(info.Statuses, names);
    return "Selected Txn Types: " + std::to_string(txnCount) + ", Selected Sts Types: " +
           std::to_string(statusCount) + ", Selected Channel Numbers: " + channelsToStr(info.Channels) +
           ", Cart Filter: " + info.CartFilterName;
}

} // namespace

PrintLineTexts printHeaderTexts(const ReportPrintInfo& info, int line)
{
    PrintLineTexts texts;
    switch (line) {
    case 0:
        texts.Centre = titleLine(info);
        texts.CentreBold = true;
        texts.Right = formatDateTime(kNowPattern, info.Now);
        break;
    case 1:
        if (info.HasCustomTitle)
            texts.Centre = "[ Sorted on " + info.SortCaption + " ]";
        else
            texts.Centre = "[ " + info.ViewTitle + " View - Sorted on " + info.SortCaption + " ]";
        break;
    case 2:
        if (!info.HasCustomTitle)
            texts.Centre = selectionLine(info);
        break;
    default:
        break;
    }
    return texts;
}

PrintLineTexts printFooterTexts(const ReportPrintInfo& info, int line, int page, int pageCount)
{
    PrintLineTexts texts;
    if (line != 1)
        return texts;
    if (info.MultiDay || info.HasCustomTitle) {
        texts.Left = kProductNotice;
        texts.Centre = kProductName;
    } else {
        texts.Left = info.AuditFilePath;
        texts.Centre = std::string(kProductName) + " " + kProductNotice;
    }
    texts.Right = "Page " + std::to_string(page) + (pageCount > 0 ? " of " + std::to_string(pageCount) : std::string());
    return texts;
}

std::string sortCaptionOf(const std::string& fieldCaption, bool descending)
{
    return descending ? fieldCaption + " (Descending)" : fieldCaption;
}

bool isBuiltInViewName(const std::string& viewName, bool multiDay)
{
    return isBuiltInView(viewName, multiDay ? ReportKind::MultiDay : ReportKind::SingleDay);
}

std::string printingPageText(int page)
{
    return "Printing Page: " + std::to_string(page);
}

std::string printLogLine(const std::string& windowName, bool selectedOnly, const std::string& stationName,
                          const std::string& auditFileName)
{
    return windowName + (selectedOnly ? ": Selected items report printed. [ " : ": Audit report printed. [ ") +
           stationName + ": " + auditFileName + " ]";
}

std::string printLogLineMultiDay(const std::string& windowName, bool selectedOnly, const std::string& stationName,
                            DateTime firstDay, DateTime lastDay)
{
    return windowName + (selectedOnly ? " Selected items report printed. [ " : " Audit report printed. [ ") +
           stationName + ": " + formatDateTime(kLogDatePattern, firstDay) + " thru " +
           formatDateTime(kLogDatePattern, lastDay) + " ]";
}

} // namespace tvx

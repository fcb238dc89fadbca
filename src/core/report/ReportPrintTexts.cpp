#include "core/report/ReportPrintTexts.h"

#include "core/report/ReportViews.h"

namespace tvx {

namespace {

constexpr const char* kHeaderDatePattern = "mmmm dd,yyyy";
constexpr const char* kNowPattern = "mm/dd/yyyy h:mm ampm";
constexpr const char* kLogDatePattern = "mmm d, yyyy";

std::string HeaderDate(TDateTime value)
{
    return FormatDateTime(kHeaderDatePattern, value);
}

std::string TitleLine(const TReportPrintInfo& info)
{
    if (info.MultiDay) {
        const std::string range = HeaderDate(info.FirstDay) + " - " + HeaderDate(info.LastDay);
        if (info.HasCustomTitle)
            return info.CustomTitle + " [" + range + "]";
        return info.StationName + " Multi-Day Audit Report for " + range;
    }
    if (info.HasCustomTitle)
        return info.CustomTitle + " [" + HeaderDate(info.ReportDate) + "]";
    return info.StationName + " Audit Report for " + HeaderDate(info.ReportDate);
}

std::string SelectionLine(const TReportPrintInfo& info)
{
    std::string names;
    const int txnCount = TxnTypesToStr(info.TxnTypes, names);
    const int statusCount = StatusTypesToStr(info.Statuses, names);
    return "Selected Txn Types: " + std::to_string(txnCount) + ", Selected Sts Types: " +
           std::to_string(statusCount) + ", Selected Channel Numbers: " + ChannelsToStr(info.Channels) +
           ", Cart Filter: " + info.CartFilterName;
}

} // namespace

TPrintLineTexts fPrintHeaderTexts(const TReportPrintInfo& info, int line)
{
    TPrintLineTexts texts;
    switch (line) {
    case 0:
        texts.Centre = TitleLine(info);
        texts.CentreBold = true;
        texts.Right = FormatDateTime(kNowPattern, info.Now);
        break;
    case 1:
        if (info.HasCustomTitle)
            texts.Centre = "[ Sorted on " + info.SortCaption + " ]";
        else
            texts.Centre = "[ " + info.ViewTitle + " View - Sorted on " + info.SortCaption + " ]";
        break;
    case 2:
        if (!info.HasCustomTitle)
            texts.Centre = SelectionLine(info);
        break;
    default:
        break;
    }
    return texts;
}

TPrintLineTexts fPrintFooterTexts(const TReportPrintInfo& info, int line, int page)
{
    TPrintLineTexts texts;
    if (line != 1)
        return texts;
    if (info.MultiDay || info.HasCustomTitle) {
        texts.Left = kProductNotice;
        texts.Centre = kProductName;
    } else {
        texts.Left = info.AuditFilePath;
        texts.Centre = std::string(kProductName) + " " + kProductNotice;
    }
    texts.Right = "Page: " + std::to_string(page);
    return texts;
}

std::string fSortCaption(const std::string& fieldCaption, bool descending)
{
    return descending ? fieldCaption + " (Descending)" : fieldCaption;
}

bool fIsBuiltInView(const std::string& viewName, bool multiDay)
{
    return IsBuiltInView(viewName, multiDay ? TReportKind::MultiDay : TReportKind::SingleDay);
}

std::string fPrintingPageText(int page)
{
    return "Printing Page: " + std::to_string(page);
}

std::string fPrintLogLine(const std::string& windowName, bool selectedOnly, const std::string& stationName,
                          const std::string& auditFileName)
{
    return windowName + (selectedOnly ? ": Selected items report printed. [ " : ": Audit report printed. [ ") +
           stationName + ": " + auditFileName + " ]";
}

std::string fPrintLogLineMD(const std::string& windowName, bool selectedOnly, const std::string& stationName,
                            TDateTime firstDay, TDateTime lastDay)
{
    return windowName + (selectedOnly ? " Selected items report printed. [ " : " Audit report printed. [ ") +
           stationName + ": " + FormatDateTime(kLogDatePattern, firstDay) + " thru " +
           FormatDateTime(kLogDatePattern, lastDay) + " ]";
}

} // namespace tvx

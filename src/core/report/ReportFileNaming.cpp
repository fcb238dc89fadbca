#include "core/report/ReportFileNaming.h"

#include "core/report/ReportWriters.h"

namespace tvx {

namespace {

constexpr const char* kSaveAuditReportTitle = "Save Audit Report";

constexpr std::array<TReportFormatInfo, kReportFormatCount> kFormats = {{
    {0, "Columns, Padded Text (MusicMaster)", rfcPadded, "RPT", kSaveAuditReportTitle, 1, kExportDirDefaultKey},
    {1, "Columns, Tabbed Text", rfcTabbed, "RPT", kSaveAuditReportTitle, 1, kExportDirDefaultKey},
    {2, "CSV (Comma-separated values)", rfcCSV, "CSV", kSaveAuditReportTitle, 3, kExportDirDefaultKey},
    {3, "CBSI Traffic Log Reconcile Text File", rfcCBSI, "RPT", "Save CBSI Reconcile Audit Report", 1,
     kExportDirCBSIKey},
    {4, "Selector (tm) Music Log Reconcile Text File", rfcSelector, "INP", "Save Selector Reconcile Audit Report",
     2, kExportDirSelectorKey},
}};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

const std::array<TReportFormatInfo, kReportFormatCount>& ReportFormats()
{
    return kFormats;
}

int fValidReportFormatIndex(int index, bool multiDay)
{
    const int count = multiDay ? kMultiDayFormatCount : kReportFormatCount;
    return index >= 0 && index < count ? index : 0;
}

const TReportFormatInfo& fReportFormat(int index, bool multiDay)
{
    return kFormats[static_cast<std::size_t>(fValidReportFormatIndex(index, multiDay))];
}

std::string fDefaultReportFileName(int formatIndex, TDateTime date, const std::string& fileCode)
{
    const TReportFormatInfo& format = fReportFormat(formatIndex);
    if (format.Code == rfcSelector)
        return FormatDateTime("yymmdd", date) + "." + format.DefaultExt;
    return FormatDateTime("mmddyy", date) + fileCode + "." + format.DefaultExt;
}

std::string fDailyReportFileName(const std::string& folder, TDateTime day, const std::string& fileCode,
                                 const std::string& extension)
{
    std::string name = folder;
    if (!name.empty() && !IsSeparator(name.back()))
        name += '/';
    return name + FormatDateTime("mmddyy", day) + fileCode + "." + extension;
}

std::string fExportFolderPart(const std::string& fileName)
{
    std::size_t end = fileName.size();
    while (end > 0 && !IsSeparator(fileName[end - 1]))
        --end;
    if (end == 0)
        return {};
    std::string folder = fileName.substr(0, end);
    // Drop trailing separators, but keep the one of a root.
    while (folder.size() > 1 && IsSeparator(folder.back())) {
        const bool driveRoot = folder.size() == 3 && folder[1] == ':';
        if (driveRoot)
            break;
        folder.pop_back();
    }
    return folder;
}

} // namespace tvx

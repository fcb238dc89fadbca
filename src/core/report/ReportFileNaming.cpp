/*
 * Holds the table of save formats and derives file names, dialog filters and folders from it.
 * Remembered indexes pass through one validity check, which falls back to entry 0, before the
 * table is read, so a stale setting cannot index outside it. The naming functions only put strings
 * together and do not touch the disk.
 */
#include "core/report/ReportFileNaming.h"

#include "core/report/ReportWriters.h"

namespace tvx {

namespace {

constexpr const char* kSaveAuditReportTitle = "Save Audit Report";

// Lookups subscript this table directly, so each entry must stand at its own Index, with the
// multi-day text formats first. FilterIndex counts entries in the string saveDialogFilter returns:
// 3 for CSV is the third pair of kSaveReportFilter.
constexpr std::array<ReportFormatInfo, kReportFormatCount> kFormats = {{
    {0, "Columns, Padded Text (MusicMaster)", rfcPadded, "RPT", kSaveAuditReportTitle, 1, kExportDirDefaultKey},
    {1, "Columns, Tabbed Text", rfcTabbed, "RPT", kSaveAuditReportTitle, 1, kExportDirDefaultKey},
    {2, "CSV (Comma-separated values)", rfcCSV, "CSV", kSaveAuditReportTitle, 3, kExportDirDefaultKey},
    {3, "CBSI Traffic Log Reconcile Text File", rfcCBSI, "RPT", "Save CBSI Reconcile Audit Report", 1,
     kExportDirCBSIKey},
    {4, "Selector (tm) Music Log Reconcile Text File", rfcSelector, "INP", "Save Selector Reconcile Audit Report",
     2, kExportDirSelectorKey},
    {5, "Excel Workbook (*.xlsx)", rfcWorkbook, "xlsx", "Save Excel Workbook", 1, kExportDirDefaultKey},
}};

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

const std::array<ReportFormatInfo, kReportFormatCount>& reportFormats()
{
    return kFormats;
}

bool reportFormatOffered(int index, bool multiDay)
{
    // Tested before the range because index 5 lies beyond the multi-day limit of 3, yet is offered
    // there too.
    if (index == kWorkbookFormatIndex)
        return true;
    return index >= 0 && index < (multiDay ? kMultiDayFormatCount : kReportFormatCount);
}

int validReportFormatIndex(int index, bool multiDay)
{
    return reportFormatOffered(index, multiDay) ? index : 0;
}

const char* saveDialogFilter(int formatIndex)
{
    return reportFormat(formatIndex).Code == rfcWorkbook ? kSaveWorkbookFilter : kSaveReportFilter;
}

const ReportFormatInfo& reportFormat(int index, bool multiDay)
{
    return kFormats[static_cast<std::size_t>(validReportFormatIndex(index, multiDay))];
}

std::string defaultReportFileName(int formatIndex, DateTime date, const std::string& fileCode)
{
    const ReportFormatInfo& format = reportFormat(formatIndex);
    // For 5 January 2024 this gives "240105.INP"; the other formats give "010524", the file code
    // and their extension.
    if (format.Code == rfcSelector)
        return formatDateTime("yymmdd", date) + "." + format.DefaultExt;
    return formatDateTime("mmddyy", date) + fileCode + "." + format.DefaultExt;
}

std::string dailyReportFileName(const std::string& folder, DateTime day, const std::string& fileCode,
                                 const std::string& extension)
{
    std::string name = folder;
    if (!name.empty() && !isSeparator(name.back()))
        name += '/';
    return name + formatDateTime("mmddyy", day) + fileCode + "." + extension;
}

std::string exportFolderPart(const std::string& fileName)
{
    std::size_t end = fileName.size();
    while (end > 0 && !isSeparator(fileName[end - 1]))
        --end;
    if (end == 0)
        return {};
    std::string folder = fileName.substr(0, end);
    // Drop trailing separators, but keep the one of a root.
    while (folder.size() > 1 && isSeparator(folder.back())) {
        // "D:\" stays whole because "D:" alone means the drive's current folder, while "D:\out\"
        // loses its separator and becomes "D:\out".
        const bool driveRoot = folder.size() == 3 && folder[1] == ':';
        if (driveRoot)
            break;
        folder.pop_back();
    }
    return folder;
}

} // namespace tvx

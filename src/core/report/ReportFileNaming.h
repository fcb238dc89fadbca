#pragma once
// Report file naming for the save command: the formats offered, the save
// dialog's filter, the proposed file names, the names of daily files, the
// folder remembered per kind of export and the settings keys.

#include <array>
#include <string>

#include "core/util/DateTime.h"

namespace tvx {

// One entry of the format list of the save command.
struct ReportFormatInfo {
    int Index;                // position in the format list
    const char* ListText;     // the list entry
    int Code;                 // format code passed to the writer
    const char* DefaultExt;   // without the dot
    const char* SaveTitle;    // save dialog title
    int FilterIndex;          // filter entry preselected (1-based)
    const char* ExportDirKey; // key in kExportDirsSection
};

inline constexpr int kReportFormatCount = 6;
// A multi-day report offers indexes 0 to kMultiDayFormatCount - 1 and the
// Excel workbook.
inline constexpr int kMultiDayFormatCount = 3;
// The Excel workbook: last in the list, so the remembered indexes of the
// text formats keep their meaning.
inline constexpr int kWorkbookFormatIndex = 5;

const std::array<ReportFormatInfo, kReportFormatCount>& reportFormats();
// The format at index, or the first format for an index outside the list
// (multi-day: outside 0 to 2), as a remembered index from the settings file
// may be.
const ReportFormatInfo& reportFormat(int index, bool multiDay = false);
// The index to preselect for a remembered index: itself when offered, else 0.
int validReportFormatIndex(int index, bool multiDay);
// Whether the format list of a report of that kind offers index.
bool reportFormatOffered(int index, bool multiDay);

inline constexpr const char* kSaveReportFilter =
    "Audit Reports (*.RPT)|*.RPT|Selector Reconcile (*.INP)|*.INP|CSV Format (*.CSV)|*.CSV|All Files (*.*)|*.*";
// The save dialog's filter for an Excel workbook.
inline constexpr const char* kSaveWorkbookFilter = "Excel Workbook (*.xlsx)|*.xlsx|All Files (*.*)|*.*";

// The save dialog's filter for a format.
const char* saveDialogFilter(int formatIndex);

// Settings keys of the save command.
inline constexpr const char* kMDIMainUISection = "MDIMainUI";
inline constexpr const char* kReportTypeKey = "RptType";
inline constexpr const char* kReportIncHdrKey = "RptIncHdr";
inline constexpr const char* kReportDailyFilesKey = "RptDailyFiles";
inline constexpr const char* kReportSuppressDateKey = "RptSuppressDate";
inline constexpr const char* kExportDirsSection = "ExportDirs";
inline constexpr const char* kExportDirDefaultKey = "Default";
inline constexpr const char* kExportDirCBSIKey = "CBSIRecon";
inline constexpr const char* kExportDirSelectorKey = "SelectorRecon";

// The proposed name (no folder): date "mmddyy" + file code + "." + extension;
// the Selector format date "yymmdd" + ".INP".
std::string defaultReportFileName(int formatIndex, DateTime date, const std::string& fileCode);

// The file of one day of a multi-day report: folder with a trailing
// separator, the day "mmddyy", the file code, "." and the extension.
std::string dailyReportFileName(const std::string& folder, DateTime day, const std::string& fileCode,
                                 const std::string& extension);

// The folder part of a chosen file name, without a trailing separator except
// for a root ("/", "D:\"); empty when the name has no folder.
std::string exportFolderPart(const std::string& fileName);

} // namespace tvx

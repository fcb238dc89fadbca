#pragma once
// The main window's "Save" command: writes the report of the active report
// window to a file. It asks for the format (ReportFormatDialog), proposes a name
// made from the report date and the station file code, remembers the choices
// ("MDIMainUI": "RptType", "RptIncHdr", "RptDailyFiles", "RptSuppressDate")
// and the last folder per kind of export ("ExportDirs") in the settings file,
// and hands the writing to the report window. A multi-day report can be
// written as one file per day into a chosen folder. Cancelling any dialog
// ends the command without a change; writing errors are the writer's to
// report.
//
// Report windows take part by deriving from SaveableReport as well as from
// ReportWindowInterface; registerSaveCommand installs the command in the main
// window, and a report window's own "Save Report to File" item calls
// MainWindow::DoSaveCommand.

#include <QString>
#include <functional>
#include <string>

#include "app/shell/MainWindow.h"
#include "core/util/DateTime.h"

class QWidget;

namespace tvx::app {

inline constexpr const char* kSelectOutputFolderTitle = "Select Output Folder";

// What a report window tells the command about its report.
struct ReportFileInfo {
    DateTime FirstDate = 0;    // the report date, or the first day of a range
    DateTime SecondDate = 0;   // 0 for a single-day report; the last day of a range
    std::string FileCode;       // the station's two-character file code
};

// One call of the writer. A single-day window writes with saveReport and
// uses FileName, Code and IncludeHeader; a multi-day window passes all of it
// to saveAudit (Daily only for the one-file-per-day save, Day the day to write
// then, else 0).
struct ReportSaveCall {
    QString FileName;
    int Code = 0;
    bool IncludeHeader = true;
    bool Daily = false;
    bool SuppressDate = false;
    DateTime Day = 0;
    // Daily files: which of how many days this call writes (1-based).
    int DailyIndex = 0;
    int DailyCount = 0;
};
using ReportWriter = std::function<void(const ReportSaveCall& call)>;

// How the save dialog is prepared for a format and a report.
struct SaveDialogSetup {
    QString Title;
    QString Filter;        // "text (*.x)|*.x|..." form
    QString DefaultExt;    // without the dot
    int FilterIndex = 1;   // entry preselected, 1-based
    QString ExportDirKey;  // key in "ExportDirs" for the folder
    QString Folder;        // initial folder, from that key
    QString FileName;      // proposed name, no folder part
};
SaveDialogSetup saveDialogSetup(int formatIndex, const ReportFileInfo& info, const std::string& iniFileName);

// The command for a report of the given kind: format dialog, save dialog or
// folder browser (through FileDialogs), settings, then the writer once per
// file. Settings are read from and written to iniFileName. Returns false when
// a dialog was cancelled (nothing written, settings untouched).
bool actionSaveLogOrAudit(QWidget* parent, ReportKind kind, const ReportFileInfo& info, const ReportWriter& writer,
                        const std::string& iniFileName);

// The part of a report window the command needs.
class SaveableReport {
public:
    virtual ~SaveableReport() = default;
    // getReportFileInfo of a single-day window, getMultiDayReportFileInfo of a multi-day one.
    virtual ReportFileInfo reportFileInfo() const = 0;
    // saveReport / saveAudit with the call's arguments.
    virtual void writeReportFile(const ReportSaveCall& call) = 0;
};

// Makes DoSaveCommand run ActionSaveLogOrAdt on the active report window
// (when it is a ReportWindowInterface and a SaveableReport; otherwise nothing
// happens), with the program's settings file.
void registerSaveCommand(MainWindow& main);

} // namespace tvx::app

/*
 * Runs the save command from the format dialog through the choice of a file or folder to the calls
 * that write the report. Choices are stored in the settings file only after the second dialog is
 * accepted, so cancelling either one leaves the remembered values unchanged. A daily save calls
 * the writer once per day, any other save exactly once. registerSaveCommand connects this to the
 * main window and supplies a writer that forwards to the active report window.
 */
#include "app/shell/SaveCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include "app/shell/ReportFormatDialog.h"
#include "app/widgets/FileDialogs.h"
#include "core/report/ReportFileNaming.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The name the save dialog starts with: the proposed name in the initial folder.
QString startName(const SaveDialogSetup& setup)
{
    // With no remembered folder, the bare file name is passed on without a path.
    return setup.Folder.isEmpty() ? setup.FileName : QDir(setup.Folder).filePath(setup.FileName);
}

} // namespace

// Everything after the lookup uses the format entry found, so title, filter, extension and
// proposed name belong to the same format. A missing folder key leaves Folder empty.
SaveDialogSetup saveDialogSetup(int formatIndex, const ReportFileInfo& info, const std::string& iniFileName)
{
    const ReportFormatInfo& format = reportFormat(formatIndex);
    SaveDialogSetup setup;
    setup.Title = QString::fromLatin1(format.SaveTitle);
    setup.Filter = QString::fromLatin1(saveDialogFilter(format.Index));
    setup.DefaultExt = QString::fromLatin1(format.DefaultExt);
    setup.FilterIndex = format.FilterIndex;
    setup.ExportDirKey = QString::fromLatin1(format.ExportDirKey);
    setup.Folder = Q(IniFile(iniFileName).readString(kExportDirsSection, format.ExportDirKey, ""));
    setup.FileName = Q(defaultReportFileName(format.Index, info.FirstDate, info.FileCode));
    return setup;
}

// Returns false when either dialog is cancelled and true once the writer calls have been made.
bool actionSaveLogOrAudit(QWidget* parent, ReportKind kind, const ReportFileInfo& info, const ReportWriter& writer,
                        const std::string& iniFileName)
{
    const bool multiDay = kind == ReportKind::MultiDay;
    int formatIndex = 0;
    bool includeHeader = true;
    bool daily = false;
    bool suppressDate = false;
    {
        IniFile ini(iniFileName);
        ReportFormatDialog dialog(parent);
        const int remembered = ini.readInteger(kMDIMainUISection, kReportTypeKey, 0);
        // The order matters: setMultiDay removes formats and may change the selection, so the
        // remembered index is set after it. Likewise, setDailyFiles comes before setSuppressDate
        // because it can clear that box.
        dialog.setMultiDay(multiDay);
        dialog.setFormatIndex(validReportFormatIndex(remembered, multiDay));
        if (multiDay) {
            dialog.setDailyFiles(ini.readBool(kMDIMainUISection, kReportDailyFilesKey, false));
            dialog.setSuppressDate(ini.readBool(kMDIMainUISection, kReportSuppressDateKey, false));
        }
        dialog.setIncludeHeader(ini.readBool(kMDIMainUISection, kReportIncHdrKey, true));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        formatIndex = dialog.formatIndex();
        includeHeader = dialog.includeHeader();
        // Both flags are masked, so a single-day report never takes the daily branch and dates are
        // suppressed only in daily files.
        daily = multiDay && dialog.dailyFiles();
        suppressDate = daily && dialog.suppressDate();
    }
    // Lets pending events, such as repaints after the dialog has closed, be handled before the
    // next dialog opens.
    QCoreApplication::processEvents();

    const ReportFormatInfo& format = reportFormat(formatIndex, multiDay);
    const SaveDialogSetup setup = saveDialogSetup(format.Index, info, iniFileName);

    if (daily) {
        const QString folder = FileDialogs::getExistingDirectory(parent, QString::fromLatin1(kSelectOutputFolderTitle),
                                                                  setup.Folder);
        // An empty result means the choice was cancelled; nothing has been written to the settings
        // yet.
        if (folder.isEmpty())
            return false;
        QCoreApplication::processEvents();
        IniFile ini(iniFileName);
        ini.writeInteger(kMDIMainUISection, kReportTypeKey, format.Index);
        ini.writeBool(kMDIMainUISection, kReportIncHdrKey, includeHeader);
        ini.writeBool(kMDIMainUISection, kReportDailyFilesKey, true);
        ini.writeBool(kMDIMainUISection, kReportSuppressDateKey, suppressDate);
        ini.writeString(kExportDirsSection, kExportDirDefaultKey, folder.toStdString());
        // Whole days: date values count days, so the loop runs over their integer parts.
        const long long first = static_cast<long long>(dateOf(info.FirstDate));
        const long long last = static_cast<long long>(dateOf(info.SecondDate));
        // Both ends are included: days 45000 to 45002 give three calls with DailyIndex 1, 2 and 3
        // and DailyCount 3. Equal dates give one call, and a last day before the first gives none.
        for (long long day = first; day <= last; ++day) {
            ReportSaveCall call;
            call.DailyIndex = static_cast<int>(day - first + 1);
            call.DailyCount = static_cast<int>(last - first + 1);
            // The name is built from the day of this call, not from the report's first date.
            call.FileName = Q(dailyReportFileName(folder.toStdString(), static_cast<DateTime>(day), info.FileCode,
                                                   format.DefaultExt));
            call.Code = format.Code;
            call.IncludeHeader = includeHeader;
            call.Daily = true;
            call.SuppressDate = suppressDate;
            call.Day = static_cast<DateTime>(day);
            writer(call);
        }
        return true;
    }

    const QString fileName = FileDialogs::getSaveFileName(parent, setup.Title, startName(setup), setup.Filter,
                                                           setup.DefaultExt, setup.FilterIndex);
    if (fileName.isEmpty())
        return false;
    QCoreApplication::processEvents();
    IniFile ini(iniFileName);
    ini.writeInteger(kMDIMainUISection, kReportTypeKey, format.Index);
    ini.writeBool(kMDIMainUISection, kReportIncHdrKey, includeHeader);
    // Only the folder part is kept, under the key that saveDialogSetup reads, so the next save in
    // this format starts there.
    ini.writeString(kExportDirsSection, format.ExportDirKey, exportFolderPart(fileName.toStdString()));
    // The daily fields keep their defaults, as the whole report goes into one file.
    ReportSaveCall call;
    call.FileName = fileName;
    call.Code = format.Code;
    call.IncludeHeader = includeHeader;
    writer(call);
    return true;
}

void registerSaveCommand(MainWindow& main)
{
    main.setSaveCommand([](MainWindow& owner) {
        QWidget* window = owner.activeReportWindow();
        // A dynamic_cast of a null pointer gives null, so the check below covers both no active
        // report window and one lacking either interface.
        auto* report = dynamic_cast<ReportWindowInterface*>(window);
        auto* saveable = dynamic_cast<SaveableReport*>(window);
        if (!report || !saveable)
            return;
        const ReportKind kind = report->reportKind();
        // The dialogs and processEvents run the event loop, so the report window may be destroyed
        // before the writer is called. QPointer then turns null, while saveable is a plain pointer
        // into the same object and must not be used without testing guard first.
        QPointer<QWidget> guard(window);
        actionSaveLogOrAudit(&owner, kind, saveable->reportFileInfo(),
                           [guard, saveable](const ReportSaveCall& call) {
                               if (guard)
                                   saveable->writeReportFile(call);
                           },
                           settingsPath());
    });
}

} // namespace tvx::app

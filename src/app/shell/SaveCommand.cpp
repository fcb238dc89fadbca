#include "app/shell/SaveCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include "app/shell/AdtFileType.h"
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
QString StartName(const TSaveDialogSetup& setup)
{
    return setup.Folder.isEmpty() ? setup.FileName : QDir(setup.Folder).filePath(setup.FileName);
}

} // namespace

TSaveDialogSetup fSaveDialogSetup(int formatIndex, const TReportFileInfo& info, const std::string& iniFileName)
{
    const TReportFormatInfo& format = fReportFormat(formatIndex);
    TSaveDialogSetup setup;
    setup.Title = QString::fromLatin1(format.SaveTitle);
    setup.Filter = QString::fromLatin1(kSaveReportFilter);
    setup.DefaultExt = QString::fromLatin1(format.DefaultExt);
    setup.FilterIndex = format.FilterIndex;
    setup.ExportDirKey = QString::fromLatin1(format.ExportDirKey);
    setup.Folder = Q(TvxIniFile(iniFileName).ReadString(kExportDirsSection, format.ExportDirKey, ""));
    setup.FileName = Q(fDefaultReportFileName(format.Index, info.FirstDate, info.FileCode));
    return setup;
}

bool ActionSaveLogOrAdt(QWidget* parent, TReportKind kind, const TReportFileInfo& info, const TReportWriter& writer,
                        const std::string& iniFileName)
{
    const bool multiDay = kind == TReportKind::MultiDay;
    int formatIndex = 0;
    bool includeHeader = true;
    bool daily = false;
    bool suppressDate = false;
    {
        TvxIniFile ini(iniFileName);
        TfrmAdtFileType dialog(parent);
        const int remembered = ini.ReadInteger(kMDIMainUISection, kRptTypeKey, 0);
        dialog.SetMultiDay(multiDay);
        dialog.SetFormatIndex(fValidReportFormatIndex(remembered, multiDay));
        if (multiDay) {
            dialog.SetDailyFiles(ini.ReadBool(kMDIMainUISection, kRptDailyFilesKey, false));
            dialog.SetSuppressDate(ini.ReadBool(kMDIMainUISection, kRptSuppressDateKey, false));
        }
        dialog.SetIncludeHeader(ini.ReadBool(kMDIMainUISection, kRptIncHdrKey, true));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        formatIndex = dialog.FormatIndex();
        includeHeader = dialog.IncludeHeader();
        daily = multiDay && dialog.DailyFiles();
        suppressDate = daily && dialog.SuppressDate();
    }
    QCoreApplication::processEvents();

    const TReportFormatInfo& format = fReportFormat(formatIndex, multiDay);
    const TSaveDialogSetup setup = fSaveDialogSetup(format.Index, info, iniFileName);

    if (daily) {
        const QString folder = TFileDialogs::getExistingDirectory(parent, QString::fromLatin1(kSelectOutputFolderTitle),
                                                                  setup.Folder);
        if (folder.isEmpty())
            return false;
        QCoreApplication::processEvents();
        TvxIniFile ini(iniFileName);
        ini.WriteInteger(kMDIMainUISection, kRptTypeKey, format.Index);
        ini.WriteBool(kMDIMainUISection, kRptIncHdrKey, includeHeader);
        ini.WriteBool(kMDIMainUISection, kRptDailyFilesKey, true);
        ini.WriteBool(kMDIMainUISection, kRptSuppressDateKey, suppressDate);
        ini.WriteString(kExportDirsSection, kExportDirDefaultKey, folder.toStdString());
        // Whole days: date values count days, so the loop runs over their integer parts.
        const long long first = static_cast<long long>(DateOf(info.FirstDate));
        const long long last = static_cast<long long>(DateOf(info.SecondDate));
        for (long long day = first; day <= last; ++day) {
            TReportSaveCall call;
            call.FileName = Q(fDailyReportFileName(folder.toStdString(), static_cast<TDateTime>(day), info.FileCode,
                                                   format.DefaultExt));
            call.Code = format.Code;
            call.IncludeHeader = includeHeader;
            call.Daily = true;
            call.SuppressDate = suppressDate;
            call.Day = static_cast<TDateTime>(day);
            writer(call);
        }
        return true;
    }

    const QString fileName = TFileDialogs::getSaveFileName(parent, setup.Title, StartName(setup), setup.Filter,
                                                           setup.DefaultExt, setup.FilterIndex);
    if (fileName.isEmpty())
        return false;
    QCoreApplication::processEvents();
    TvxIniFile ini(iniFileName);
    ini.WriteInteger(kMDIMainUISection, kRptTypeKey, format.Index);
    ini.WriteBool(kMDIMainUISection, kRptIncHdrKey, includeHeader);
    ini.WriteString(kExportDirsSection, format.ExportDirKey, fExportFolderPart(fileName.toStdString()));
    TReportSaveCall call;
    call.FileName = fileName;
    call.Code = format.Code;
    call.IncludeHeader = includeHeader;
    writer(call);
    return true;
}

void pRegisterSaveCommand(TfrmMDIMain& main)
{
    main.SetSaveCommand([](TfrmMDIMain& owner) {
        QWidget* window = owner.ActiveReportWindow();
        auto* report = dynamic_cast<TMDIReportWindow*>(window);
        auto* saveable = dynamic_cast<TSaveableReport*>(window);
        if (!report || !saveable)
            return;
        const TReportKind kind = report->ReportKind();
        QPointer<QWidget> guard(window);
        ActionSaveLogOrAdt(&owner, kind, saveable->ReportFileInfo(),
                           [guard, saveable](const TReportSaveCall& call) {
                               if (guard)
                                   saveable->WriteReportFile(call);
                           },
                           SettingsPath());
    });
}

} // namespace tvx::app

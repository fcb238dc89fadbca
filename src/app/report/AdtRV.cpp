// The single-day report window: creation, opening a day, refresh, following
// changed preferences, the three lists, the status and the switcher details.
// The commands and menus are in AdtRVCommands.cpp.

#include "app/report/AdtRV.h"
#include "app/report/DataViewsMenu.h"
#include "app/widgets/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "app/shell/OpenLogDlg.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/eventlog/EventLog.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx::app {

namespace {

constexpr const char* kLogSource = kReportLogSource;
constexpr const char* kTagRefresh = "Rfrsh_Adt";
constexpr const char* kTagTemplateChange = "CBTmpltChg";


constexpr const char* kMsgAuditFileFor = "Audit file for ";
constexpr const char* kMsgDoesNotExist = " does not exist.";
constexpr const char* kMsgUnableToLoad = "Unable to load data from ";
constexpr const char* kStatusFile = "File: ";
constexpr const char* kStatusFileRefreshed = "File Refreshed: ";

constexpr const char* kLogLoadMsg = ": fLoadAdtData Msg: ";
constexpr const char* kLogError = ": Error: ";
constexpr const char* kLogRefreshNoZone = ": Unable to retrieve time zone information.";
constexpr const char* kLogTzFor = " TZ info for ";
constexpr const char* kLogTzChanged = " changed.";
constexpr const char* kLogNoTemplates = ": Template data array does not exist. ";
constexpr const char* kLogListCanceled = "List update canceled.";
constexpr const char* kLogTemplatesRefreshed = ": Template combo box refreshed.";
constexpr const char* kLogTemplateSelection = " Template selection : ";
constexpr const char* kLoadMaskCombo = "pLoadMaskCombo";
constexpr const char* kLogMasksLoaded = ": Cart mask combo box loaded. [";

constexpr TReportWindowTraits kTraits{skSingleDayReport, "mnuAuditRV", "puAuditRV", "OvcDataRVAudit", "AuditColumns.",
                                      kLogSource, ": Closing.", true};

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

int ReportYear(TDateTime date)
{
    return DecodeDateTime(date).Year;
}

} // namespace

// One queue shared by the windows of this class. As a static local it is made on first use, so a
// choice can be queued before a window exists.
std::deque<TfrmAuditRV::TOpenChoice>& TfrmAuditRV::NextOpenChoices()
{
    static std::deque<TOpenChoice> choices;
    return choices;
}

void TfrmAuditRV::SetNextOpenChoice(const QString& stationGUID, TDateTime day)
{
    // Choices are served in the order they were queued, one for each pOpenAuditFile that gets past
    // the check for stations; an empty GUID stands for a cancelled dialog.
    NextOpenChoices().push_back({stationGUID, day});
}

// ---- creation, showing, activation, closing ----------------------------------------------

TfrmAuditRV::TfrmAuditRV(TfrmMDIMain& main, QWidget* parent)
    : TReportWindowBase(main, tvx::TReportKind::SingleDay, kTraits, kAuditRVName, parent)
{
    // The layout comes first because the template list filled below is part of it.
    BuildLayout();
    BuildMenus();
    pLoadMaskCombo();
    pLoadTemplateCombo();
    m_dataViews->LoadStore();
    LoadViewCombo();
    m_actDump->setVisible(fExtendedEventLogging());
    ConnectSignals();
}

void TfrmAuditRV::BuildLayout()
{
    FinishLayout(BuildTopPanel(), Qt::Alignment());
    // activated is emitted for the user's choices only, so the setCurrentIndex calls in
    // pLoadTemplateCombo and ChooseTemplate do not apply a template again.
    connect(m_templatesCombo, &QComboBox::activated, this,
            [this](int) { ChooseTemplate(m_templatesCombo->currentText()); });
}

void TfrmAuditRV::PrepareFirstShow()
{
    m_model.SetHideXsRecID(m_hideXsRecID);
    m_model.SetShowUnknown(m_showUnknown);
}

QString TfrmAuditRV::ActivationMessage() const
{
    // The flag is tested, not the name, because m_auditFileName is also set for a file that was
    // looked for but not found.
    return m_recordsLoaded ? Latin(kStatusFile) + m_auditFileName : QString();
}

void TfrmAuditRV::SaveOnClose()
{
    TvxIniFile ini(SettingsPath());
    ini.WriteBool(kSecAuditReport, kKeyHideXsRecID, m_hideXsRecID);
    ini.WriteBool(kSecAuditReport, kKeyShowUnknown, m_showUnknown);
}

// ---- Open Audit File ---------------------------------------------------------------------

void TfrmAuditRV::pOpenAuditFile()
{
    const TGeneralDataSet& stations = m_main.Stations();
    if (stations.Count() == 0) {
        fMessageBox(Latin(kMsgNoStationsConfigured), TMsgDlgType::Information, mbOK, this);
        return;
    }

    QString guid;
    TDateTime day = 0;
    // A queued choice replaces the dialog. It leaves the queue before it is judged, so an empty
    // one cannot block the choices behind it.
    if (!NextOpenChoices().empty()) {
        guid = NextOpenChoices().front().GUID;
        day = NextOpenChoices().front().Day;
        NextOpenChoices().pop_front();
        if (guid.isEmpty())
            return;
    } else {
        TfrmOpenLogDX dialog(this);
        dialog.setWindowTitle(Latin(kOpenLogAuditCaption));
        dialog.SetStations(&stations);
        // The dialog starts at this window's own station; a window that has none yet uses the main
        // window's default, unless that is the null GUID.
        QString preselect = m_stationGUID;
        if (preselect.isEmpty() && m_main.DefaultStationGUID().compare(Latin(kNullGUID), Qt::CaseInsensitive) != 0)
            preselect = m_main.DefaultStationGUID();
        dialog.SetPreselectedGUID(preselect);
        dialog.SetEnableDoubleClick(fOpenDlgDoubleClickSetting());
        dialog.SetRequireFile(true);
        dialog.SetShowSearchInfo(fLogDetailLevel() > 2);
        dialog.SetHelpTopic(kOpenLogHelpTopic);
        if (m_reportDate > 0) {
            const TDateTimeParts p = DecodeDateTime(m_reportDate);
            dialog.SetSelectedDate(QDate(p.Year, p.Month, p.Day));
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        guid = dialog.SelectedStationGUID();
        day = dialog.SelectedDay();
    }
    // An unknown GUID ends the open before any field has been changed.
    const int index = fFindStationByGUID(stations, guid.toStdString());
    if (index < 0)
        return;
    const TGeneralDataRecord& station = stations.Row(index);

    // The time of day is cut off, because the file name, the zone year and the DST state go by the
    // day.
    m_reportDate = DateOf(day);
    m_fileCode = fStationFileCode(station.Text(scNo));
    std::string fileName = fAuditFileName(station.Text(scLogPath), m_reportDate, m_fileCode);
    m_stationName = FromStd(station.Text(scName));
    // pRefreshData finds the station again by this GUID, so it does not depend on the station's
    // name or its place in the list.
    m_stationGUID = FromStd(station.Text(scGUID));
    m_callLetters = station.Text(scID);
    m_dstState.ObserveDST = station.Boolean(scObserveDST);
    m_model.SetStationName(station.Text(scName));
    m_model.SetReportDate(m_reportDate);

    if (!fGetTimeZoneInfo(station.Text(scTimeZoneName), ReportYear(m_reportDate), m_zone))
        fMessageBox(Latin(tvx::kMsgNoZoneInfo), TMsgDlgType::Warning, mbOK, this);

    // Audit files are found whatever the case of their names.
    const std::size_t slash = fileName.find_last_of('/');
    // The folder keeps its trailing slash, so its length is also where the file name starts. For
    // "/logs/031524S7.ADT" the slash is at 5, the folder is "/logs/" and the name begins at 6.
    // Without a slash the folder is empty and the whole text is the name.
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    const std::string found = FindFileNoCase(folder, fileName.substr(folder.size()));
    if (!found.empty())
        fileName = found;
    // Holds the name as found on disk, which pRefreshData uses to read the file again without a
    // new search.
    m_auditFileName = FromStd(fileName);
    if (found.empty()) {
        fMessageBox(Latin(kMsgAuditFileFor) + FromStd(FormatDateTime("mm/dd/yyyy", m_reportDate)) +
                        Latin(kMsgDoesNotExist),
                    TMsgDlgType::Information, mbOK, this);
        return;
    }

    {
        TWaitCursor wait;
        std::string message;
        // Loaded into a local array: if the load fails, m_records keeps the rows it had before.
        TAuditRecordArray records;
        if (m_main.Audit().LoadAuditFile(records, fileName, message)) {
            pLogEvent(kLogSource, LogName() + kLogLoadMsg + message, llDebug);
            m_records = std::move(records);
            m_recordsLoaded = true;
            SetReportCaption(m_stationName + QLatin1Char(' ') + FromStd(FormatDateTime("mmm d, yyyy", m_reportDate)));
            // GetDstState returns a whole new state that replaces the old one, so the station's
            // own ObserveDST setting, stored above, is saved first and put back afterwards.
            const bool observe = m_dstState.ObserveDST;
            m_dstState = m_main.Audit().GetDstState(m_zone, m_reportDate);
            m_dstState.ObserveDST = observe;
            // Refills of a loaded report are enclosed in beginUpdate and endUpdate, here and in
            // the methods below; the two calls must stay paired.
            m_view->beginUpdate();
            m_model.pFillReportView(m_records, m_dstState);
            m_view->endUpdate();
            // The details shown there belong to a row of the previous fill.
            ResetSwitcherPanel();
            pUpdateStatus(Latin(kStatusFile) + m_auditFileName);
        } else {
            pLogEvent(kLogSource, LogName() + kLogError + message, llNormal);
            fMessageBox(Latin(kMsgUnableToLoad) + m_auditFileName + QStringLiteral("\r\n") + FromStd(message),
                        TMsgDlgType::Warning, mbOK, this);
        }
    }
    m_main.UpdateToolbarForActiveChild();
}

// ---- Refresh Data ------------------------------------------------------------------------

void TfrmAuditRV::pRefreshData()
{
    {
        TWaitCursor wait;
        // The current row is remembered by its time, not its position, because a file that has
        // grown since can place the same record elsewhere. Without a current row the remembered
        // time stays 0.
        const long current = m_view->currentPosition();
        TDateTime remembered = 0;
        if (current >= 0) {
            const TReportViewRowSource source(m_model);
            if (std::size_t(current) < source.RowCount())
                remembered = source.RowRealTime(std::size_t(current));
        }

        const int index = fFindStationByGUID(m_main.Stations(), m_stationGUID.toStdString());
        // Read into a local variable, so that a failed lookup leaves m_zone as it was.
        TTimeZoneInformation zone;
        // The index test must come first: with -1 the right side is skipped and Row is not called.
        // A failure is logged without a message box, and the old rows stay.
        if (index < 0 || !fGetTimeZoneInfo(m_main.Stations().Row(index).Text(scTimeZoneName), ReportYear(m_reportDate), zone)) {
            pLogEvent(kLogSource, LogName() + kLogRefreshNoZone, llNormal);
        } else {
            m_zone = zone;
            std::string message;
            TAuditRecordArray records;
            if (m_main.Audit().LoadAuditFile(records, m_auditFileName.toStdString(), message)) {
                pLogEvent(kLogSource, LogName() + kLogLoadMsg + message, llNormal);
                m_records = std::move(records);
                m_recordsLoaded = true;
                m_view->beginUpdate();
                m_model.pFillReportView(m_records, m_dstState);
                m_view->endUpdate();
                ResetSwitcherPanel();
                pUpdateStatus(Latin(kStatusFileRefreshed) + m_auditFileName);
                // This has to follow the refill, since the search is for a row of the new report.
                // A time of 0 means there was no row to go back to.
                if (remembered > 0)
                    m_view->findTime(remembered);
            } else if (fLogDetailLevel() >= llDebug) {
                // A failed read keeps the old rows and is logged at debug level, without a message
                // box.
                pLogEvent(kTagRefresh, LogName() + " " + message, llDebug);
            }
        }
    }
    m_main.UpdateToolbarForActiveChild();
}

// ---- following changed preferences -------------------------------------------------------

void TfrmAuditRV::pUpdateConfiguration()
{
    const std::string prefix = UpdateConfigPrefix();
    // When the station is not found, the report keeps its zone and DST setting, and the method
    // goes straight on to the cart filters.
    if (const TGeneralDataRecord* found = FindStationAgain(llHigh, kLogSource, prefix, true)) {
        const TGeneralDataRecord& station = *found;
        m_callLetters = station.Text(scID);
        const std::string zoneName = station.Text(scTimeZoneName);
        const bool observe = station.Boolean(scObserveDST);
        // Two things count as a change: another zone name, compared without regard to case, or a
        // switched DST setting. The test needs the values of the last lookup, so it comes before
        // m_zone and m_dstState are overwritten.
        const bool changed = QString::fromStdString(m_zone.StandardName).compare(FromStd(zoneName), Qt::CaseInsensitive) != 0 ||
                             m_dstState.ObserveDST != observe;
        // With no records loaded there is nothing to recalculate; the next pOpenAuditFile looks
        // the zone up itself.
        if (changed && m_recordsLoaded) {
            pLogEvent(kLogSource, prefix + kLogTzFor + m_stationName.toStdString() + kLogTzChanged, llHigh);
            if (fGetTimeZoneInfo(zoneName, ReportYear(m_reportDate), m_zone)) {
                m_dstState = m_main.Audit().GetDstState(m_zone, m_reportDate);
                m_dstState.ObserveDST = observe;
                m_view->beginUpdate();
                // The new state is set before the refill. The call without arguments works on what
                // the model already holds, so the audit file is not read again.
                m_model.SetDstState(0, m_dstState);
                m_model.pFillReportView();
                m_view->endUpdate();
            } else {
                fMessageBox(Latin(tvx::kMsgNoZoneInfo), TMsgDlgType::Warning, mbOK, this);
            }
        }
    }
    pLoadMaskCombo();
}

// ---- status ----------------------------------------------------------------------------------

void TfrmAuditRV::pUpdateStatus(const QString& message)
{
    // The indicator is 0 before a file is loaded, 3 when the view was changed after the template
    // was applied, and otherwise 1. The record count is withheld in the first case, so an unloaded
    // window does not report 0 records.
    const int indicator = !m_recordsLoaded ? 0 : m_model.ChangedSinceTemplate() ? 3 : 1;
    ShowStatus(indicator, message, m_recordsLoaded ? std::optional<std::size_t>(m_model.RecordCount()) : std::nullopt);
}

// ---- the three lists ----------------------------------------------------------------------------

void TfrmAuditRV::ChooseDataView(const QString& title)
{
    const std::string name = m_model.ViewNameOfTitle(title.toStdString());
    if (name.empty())
        return;
    m_view->setActiveView(name);
    // Set before pUpdateStatus, which turns it into indicator 3.
    m_model.SetChangedSinceTemplate(true);
    SyncViewCombo();
    pUpdateStatus();
}

void TfrmAuditRV::pLoadTemplateCombo()
{
    const auto& array = m_main.Templates().Array();
    if (!array) {
        pLogEvent(kLogSource, LogName() + kLogNoTemplates + kLogListCanceled, llNormal);
        return;
    }
    // Taken before clear empties the list; without a selection the All Data entry is used.
    const QString remembered = m_templatesCombo->currentIndex() >= 0 ? m_templatesCombo->currentText()
                                                                     : FromStd(std::string(kAllDataEntry));
    m_templatesCombo->clear();
    m_templatesCombo->addItem(FromStd(std::string(kAllDataEntry)));
    for (const TTemplateRecord& t : *array)
        m_templatesCombo->addItem(FromStd(t.TemplateName.Text()));
    // With All Data as the sole entry, index 0 is chosen. Otherwise the earlier entry is looked up
    // by its text, so it is found again even if its position has changed; a deleted template gives
    // -1, no selection. The report itself is not filtered anew here.
    m_templatesCombo->setCurrentIndex(m_templatesCombo->count() < 2 ? 0 : m_templatesCombo->findText(remembered));
    pLogEvent(kLogSource, LogName() + kLogTemplatesRefreshed, llDebug);
}

void TfrmAuditRV::ChooseTemplate(const QString& entry)
{
    const int index = m_templatesCombo->findText(entry);
    if (index >= 0)
        m_templatesCombo->setCurrentIndex(index);
    const bool allData = entry.compare(FromStd(std::string(kAllDataEntry)), Qt::CaseInsensitive) == 0;
    // Stays null for the All Data entry, and pApplyTemplate is then called with null.
    const TTemplateRecord* tmplt = nullptr;
    if (!allData) {
        const auto& array = m_main.Templates().Array();
        if (!array)
            return;
        const int found = m_main.Audit().FindTmplt(*array, entry.toStdString());
        if (found < 0)
            return;
        // Points into the shared array, not at a copy, so nothing that could reload the templates
        // may run before pApplyTemplate is done.
        tmplt = &(*array)[std::size_t(found)];
    }
    if (fLogDetailLevel() >= llDebug)
        pLogEvent(kTagTemplateChange, LogName() + kLogTemplateSelection + entry.toStdString(), llDebug);
    m_view->beginUpdate();
    m_model.pApplyTemplate(tmplt);
    m_view->endUpdate();
    // Applying a template can change the view and the cart filter, so both lists are matched to
    // the model before the status is written.
    SyncViewCombo();
    SyncCartFilterCombo();
    pUpdateStatus();
}

void TfrmAuditRV::pLoadMaskCombo()
{
    // The list is filled first, because the items loaded next are those of the mask that is
    // current afterwards.
    FillMaskCombo(kLogSource, LogName() + kLogMasksLoaded + kLoadMaskCombo + "]", llDebug);
    pLoadMaskItems(CurrentMaskName());
}

void TfrmAuditRV::pLoadMaskItems(const QString& name)
{
    m_model.pLoadMaskItems(name.toStdString());
}

void TfrmAuditRV::SetHideXStudioRecID(bool on)
{
    // SaveOnClose writes this field to the settings. The model is changed at once as well, so the
    // audit file need not be read again.
    m_hideXsRecID = on;
    m_actHideXs->setChecked(on);
    m_view->beginUpdate();
    m_model.SetHideXsRecID(on);
    m_view->endUpdate();
    pUpdateStatus();
}

void TfrmAuditRV::SetShowUnknownTypes(bool on)
{
    // The same steps as for the record ID switch: field, check mark, model, status.
    m_showUnknown = on;
    m_actShowUnknown->setChecked(on);
    m_view->beginUpdate();
    m_model.SetShowUnknown(on);
    m_view->endUpdate();
    pUpdateStatus();
}

TReportFileInfo TfrmAuditRV::pGetReportFileInfo() const
{
    TReportFileInfo info;
    info.FirstDate = m_reportDate;
    // A single-day report has no second date, so it is 0.
    info.SecondDate = 0;
    info.FileCode = m_fileCode;
    return info;
}

void pRegisterAuditReportWindow(TfrmMDIMain& main)
{
    pRegisterReportWindow<TfrmAuditRV>(main, TReportKind::SingleDay, kAuditRVName);
}

} // namespace tvx::app

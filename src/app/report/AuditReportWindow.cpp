// The single-day report window: creation, opening a day, refresh, following
// changed preferences, the three lists, the status and the switcher details.
// The commands and menus are in AuditReportWindowCommands.cpp.

#include "app/report/AuditReportWindow.h"
#include "app/report/AuditReportWindowTexts.h"
#include "app/report/DataViewsMenu.h"
#include "app/widgets/WaitCursor.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>

#include "app/archive/ProgramArchive.h"
#include "app/shell/StationDateDialog.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditFileCheck.h"
#include "core/engine/AuditFileDay.h"
#include "core/eventlog/EventLog.h"
#include "core/report/DaysWithoutData.h"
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

// The log line of an audit file whose records all belong to other days.
std::string noRecordsOfDayText(const QString& file, DateTime day)
{
    return " " + file.toStdString() + " holds no records of " + formatDateTime("mm/dd/yyyy", day);
}
constexpr const char* kTagTemplateChange = "CBTmpltChg";


constexpr const char* kMsgAuditFileFor = "Audit file for ";
constexpr const char* kMsgDoesNotExist = " does not exist.";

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

constexpr ReportWindowTraits kTraits{skSingleDayReport, "mnuAuditRV", "puAuditRV", "OvcDataRVAudit", "AuditColumns.",
                                      kLogSource, ": Closing.", true};

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// Zone rules are asked for by the year of the report day and not the current year, because
// changeover dates can differ from year to year.
int reportYear(DateTime date)
{
    return decodeDateTime(date).Year;
}

} // namespace

// The queue is created on first use and shared by the windows of this class. Entries are added at
// the back and taken from the front, so they are used in the order they were set.
std::deque<AuditReportWindow::OpenChoice>& AuditReportWindow::nextOpenChoices()
{
    static std::deque<OpenChoice> choices;
    return choices;
}

void AuditReportWindow::setNextOpenChoice(const QString& stationGUID, DateTime day, bool archivedDayAgreed)
{
    // The file name stays empty, which sends openAuditFile down the station route. The zone name
    // and the daylight saving value are read only on the route for a file given by its path, so
    // their values here have no effect.
    nextOpenChoices().push_back({stationGUID, day, {}, {}, true, archivedDayAgreed});
}

void AuditReportWindow::setNextOpenFile(const QString& fileName, const std::string& zoneKeyName, bool observeDST,
                                        DateTime day)
{
    // A file name that isn't empty is what marks this kind of entry. With an empty one the entry
    // would count as a station choice without a GUID, which openAuditFile treats as Cancel.
    nextOpenChoices().push_back({{}, day, fileName, zoneKeyName, observeDST, false});
}

// ---- creation, showing, activation, closing ----------------------------------------------

AuditReportWindow::AuditReportWindow(MainWindow& main, QWidget* parent)
    : ReportWindowBase(main, tvx::ReportKind::SingleDay, kTraits, kAuditReportWindowName, parent)
{
    // The order matters: the layout comes first because the loaders fill its lists, and the stored
    // data views are loaded before the list that offers them.
    buildLayout();
    buildMenus();
    loadMaskCombo();
    loadTemplateCombo();
    m_dataViews->loadStore();
    loadViewCombo();
    // The dump stays on the TroubleShooting menu whatever the logging level:
    // support asks for it when something looks wrong, not only while debugging.
    connectSignals();
}

void AuditReportWindow::buildLayout()
{
    finishLayout(buildTopPanel(), Qt::Alignment());
    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    // Refilling the list, or the selection made inside chooseTemplate, therefore doesn't apply a
    // template again.
    connect(m_templatesCombo, &QComboBox::activated, this,
            [this](int) { chooseTemplate(m_templatesCombo->currentText()); });
}

void AuditReportWindow::prepareFirstShow()
{
    m_model.setHideXsRecID(m_hideXsRecID);
    m_model.setShowUnknown(m_showUnknown);
}

// Both ends of the range are the report day. DstOfDay ignores the day it is asked for and returns
// a copy of the state captured now, so a range already handed out stays the same when the window
// opens another day.
tvx::SummaryRange AuditReportWindow::summaryRange() const
{
    tvx::SummaryRange range;
    range.FirstDay = range.LastDay = m_reportDate;
    range.DstOfDay = [state = m_dstState](DateTime) { return state; };
    return range;
}

QString AuditReportWindow::activationMessage() const
{
    // Damage takes precedence over the file name, so returning to the window shows the warning
    // again. Before a file is loaded the message is empty.
    if (!m_damageText.isEmpty())
        return m_damageText;
    return m_recordsLoaded ? latin(kStatusFile) + m_auditFileName + (m_fromArchive ? latin(kFromTheArchive) : QString())
                           : QString();
}

// This is the common end of opening and refreshing. The caller must already have set the file
// name, the daylight saving state and the archive flag, because the rows, the damage text and the
// follow command are made from them. The records are passed by value and moved into the window.
void AuditReportWindow::takeLoadedRecords(AuditRecordArray records, const AuditLoadFacts& facts,
                                          const QString& loadedText, bool readByTail)
{
    m_wholeBytes = facts.WholeBytes;
    m_loadFacts = facts;
    m_statusText = loadedText;
    // An archived day has no file that grows.
    m_actFollowLive->setEnabled(!m_fromArchive);
    // The check has to come before the move below, which leaves the parameter without its records.
    const AuditFileCheck check = checkAuditRecords(records, facts);
    m_records = std::move(records);
    m_recordsLoaded = true;
    m_view->beginUpdate();
    m_model.fillReportView(m_records, m_dstState);
    m_view->endUpdate();
    const QString name = QFileInfo(m_auditFileName).fileName();
    // An empty text means that no damage was found. Otherwise it replaces the loaded text in the
    // status, and updateStatus falls back to it when called without a message.
    m_damageText = fromStd(auditDamageText(check, "The audit file " + name.toStdString(), "the report", m_dstState));
    if (!m_damageText.isEmpty())
        logEvent(kLogSource, logName() + " " + m_damageText.toStdString() + " " + m_auditFileName.toStdString(),
                 llNormal);
    resetSwitcherPanel();
    updateStatus(m_damageText.isEmpty() ? loadedText : m_damageText);
    // When readByTail is true the records came from the follower itself, so it is left running.
    // Otherwise it is restarted, so that it goes on from the bytes and facts just stored.
    if (m_tail && !readByTail) {
        // Another day, or the day read again: follow what was read now.
        stopFollowing();
        startFollowing();
    }
}

void AuditReportWindow::saveOnClose()
{
    stopFollowing();
    IniFile ini(settingsPath());
    ini.writeBool(kSecAuditReport, kKeyHideXsRecID, m_hideXsRecID);
    ini.writeBool(kSecAuditReport, kKeyShowUnknown, m_showUnknown);
}

// ---- Open Audit File ---------------------------------------------------------------------

void AuditReportWindow::openAuditFile()
{
    // A queued file is handled before the station check, so it opens even when no stations are
    // configured. The entry is copied because pop_front destroys the one in the queue.
    if (!nextOpenChoices().empty() && !nextOpenChoices().front().FileName.isEmpty()) {
        const OpenChoice choice = nextOpenChoices().front();
        nextOpenChoices().pop_front();
        openExactAuditFile(choice);
        return;
    }
    const GeneralDataSet& stations = m_main.stations();
    if (stations.count() == 0) {
        messageBox(latin(kMsgNoStationsConfigured), MessageType::Information, mbOK, this);
        return;
    }

    QString guid;
    DateTime day = 0;
    bool archivedDayAgreed = false;
    // The entry is removed before its GUID is tested, so one that stands for Cancel is used up too
    // and can't block the next open.
    if (!nextOpenChoices().empty()) {
        guid = nextOpenChoices().front().GUID;
        day = nextOpenChoices().front().Day;
        archivedDayAgreed = nextOpenChoices().front().ArchivedDayAgreed;
        nextOpenChoices().pop_front();
        if (guid.isEmpty())
            return;
    } else {
        StationDateDialog dialog(this);
        dialog.setWindowTitle(latin(kOpenLogAuditCaption));
        dialog.setStations(&stations);
        // The window's own station comes first, then the program's default unless that is the null
        // GUID. If neither applies, the dialog gets an empty GUID.
        QString preselect = m_stationGUID;
        if (preselect.isEmpty() && m_main.defaultStationGUID().compare(latin(kNullGUID), Qt::CaseInsensitive) != 0)
            preselect = m_main.defaultStationGUID();
        dialog.setPreselectedGUID(preselect);
        dialog.setEnableDoubleClick(openDialogDoubleClickSetting());
        dialog.setRequireFile(true);
        dialog.setShowSearchInfo(logDetailLevel() > 2);
        dialog.setHelpTopic(kOpenLogHelpTopic);
        dialog.setArchivedDayCheck([](const QString& station, DateTime chosen) {
            return programArchiveHoldsDay(station.toStdString(), chosen);
        });
        // The calendar opens on this window's day, else on the day opened
        // last in any window; without a file on that day it moves to the
        // station's newest audit file.
        const DateTime shown = m_reportDate > 0 ? m_reportDate : lastOpenedDay();
        // Zero means that no day was opened yet, and the dialog then keeps its own date.
        if (shown > 0) {
            const DateTimeParts p = decodeDateTime(shown);
            dialog.setSelectedDate(QDate(p.Year, p.Month, p.Day));
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        guid = dialog.selectedStationGUID();
        day = dialog.selectedDay();
        archivedDayAgreed = dialog.archivedDayChosen();
    }
    const int index = findStationByGUID(stations, guid.toStdString());
    // An unknown GUID ends the open before the window's fields are touched, so the report on show
    // stays as it was.
    if (index < 0)
        return;
    const GeneralDataRecord& station = stations.row(index);

    // An earlier open may have set either flag. Both are cleared because refreshData picks its
    // route by them: rereading the archive, keeping the zone of a file given by its path, or
    // looking up the station's zone.
    m_exactFile = false;
    m_fromArchive = false;
    // Only the day is kept, as a time of day would disturb the file name and the comparisons made
    // with this date.
    m_reportDate = dateOf(day);
    lastOpenedDay() = m_reportDate;
    m_fileCode = stationFileCode(station.text(scNo));
    std::string fileName = auditFileNameFor(station.text(scLogPath), m_reportDate, m_fileCode);
    m_stationName = fromStd(station.text(scName));
    m_stationGUID = fromStd(station.text(scGUID));
    m_callLetters = station.text(scID);
    m_dstState.ObserveDST = station.boolean(scObserveDST);
    m_model.setStationName(station.text(scName));
    m_model.setReportDate(m_reportDate);

    // A failed zone lookup gives a warning but doesn't stop the open.
    if (!getTimeZoneInfo(station.text(scTimeZoneName), reportYear(m_reportDate), m_zone))
        messageBox(latin(tvx::kMsgNoZoneInfo), MessageType::Warning, mbOK, this);

    // The search may return another name than the one built from the station's settings, and the
    // returned one is then used. An empty result means no file was found, and the built name goes
    // on to the archive offer and the window.
    const std::string found = findAuditFile(fileName);
    if (!found.empty())
        fileName = found;
    m_auditFileName = fromStd(fileName);
    if (found.empty()) {
        // Opened means the archived day is already on show and only the toolbar is left to update.
        // Declined ends without a further message, since the user has just answered. NotArchived
        // leads on to the message that the file doesn't exist.
        switch (offerArchivedDay(fileName, archivedDayAgreed)) {
        case ArchivedDayOffer::Opened:
            m_main.updateToolbarForActiveChild();
            return;
        case ArchivedDayOffer::Declined:
            return;
        case ArchivedDayOffer::NotArchived:
            break;
        }
        messageBox(latin(kMsgAuditFileFor) + fromStd(formatDateTime("mm/dd/yyyy", m_reportDate)) +
                        latin(kMsgDoesNotExist),
                    MessageType::Information, mbOK, this);
        return;
    }

    {
        WaitCursor wait;
        std::string message;
        AuditRecordArray records;
        AuditLoadFacts facts;
        if (m_main.audit().loadAuditFile(records, fileName, message, &facts)) {
            logEvent(kLogSource, logName() + kLogLoadMsg + message, llDebug);
            // The assignment below replaces the whole state, so the station's daylight saving
            // choice is saved first and put back afterwards.
            const bool observe = m_dstState.ObserveDST;
            m_dstState = m_main.audit().getDstState(m_zone, m_reportDate);
            m_dstState.ObserveDST = observe;
            // The name's two-digit year may stand for another century than
            // the records': such a file holds no audit data for the day (a
            // file with nothing readable is told as damaged instead).
            if (!checkAuditRecords(records, facts).nothingReadable() &&
                !auditRecordsBelongToDay(records, m_reportDate, m_dstState)) {
                logEvent(kLogSource, logName() + noRecordsOfDayText(m_auditFileName, m_reportDate), llNormal);
                messageBox(fromStd(noAuditDataText(station.text(scName), m_reportDate)) + QStringLiteral("\r\n") +
                               m_auditFileName,
                           MessageType::Information, mbOK, this);
                return;
            }
            setReportCaption(reportCaption());
            takeLoadedRecords(std::move(records), facts, latin(kStatusFile) + m_auditFileName);
        } else {
            logEvent(kLogSource, logName() + kLogError + message, llNormal);
            messageBox(latin(kMsgUnableToLoad) + m_auditFileName + QStringLiteral("\r\n") + fromStd(message),
                        MessageType::Warning, mbOK, this);
        }
    }
    m_main.updateToolbarForActiveChild();
}

// ---- an audit file given by its path -----------------------------------------------------

// Shows exactly the file given, never another: read in the zone chosen for
// it, titled with its path. Its day is the one its name gives, else that of
// its first record.
void AuditReportWindow::openExactAuditFile(const OpenChoice& choice)
{
    // The absolute path keeps a later refresh on the same file even if the working directory
    // changes in the meantime.
    const QString fileName = QFileInfo(choice.FileName).absoluteFilePath();
    WaitCursor wait;
    std::string message;
    AuditRecordArray records;
    AuditLoadFacts facts;
    // The file is loaded into local variables before any field of the window changes, so a failure
    // leaves the current report as it was.
    if (!m_main.audit().loadAuditFile(records, fileName.toStdString(), message, &facts)) {
        logEvent(kLogSource, logName() + kLogError + message, llNormal);
        messageBox(latin(kMsgUnableToLoad) + fileName + QStringLiteral("\r\n") + fromStd(message),
                   MessageType::Warning, mbOK, this);
        return;
    }
    logEvent(kLogSource, logName() + kLogLoadMsg + message, llDebug);
    DateTime day = dateOf(choice.Day);
    if (day <= 0 && !records.empty()) {
        // The local day depends on the bias, which depends on the date, so the zone and state are
        // first taken for the record's UTC day and the bias is then worked out for its exact
        // moment. For example, a first record at 02:00 UTC on 1 January, in a zone five hours
        // behind, falls at 21:00 on 31 December, and that is the day used.
        const int64_t first = records.front().RealTime;
        TimeZoneInformation zone;
        getTimeZoneInfo(choice.ZoneKeyName, decodeDateTime(unixSecsToDateTime(first)).Year, zone);
        DstState state = m_main.audit().getDstState(zone, dateOf(unixSecsToDateTime(first)));
        state.ObserveDST = choice.ObserveDST;
        day = dateOf(unixToLocal(first, getBiasAt(first, state)));
    }
    if (day <= 0) { // an empty file without a day in its name
        const QDate today = QDate::currentDate();
        day = encodeDate(today.year(), today.month(), today.day());
    }
    // The flag makes refreshData keep the zone chosen for this file and makes updateConfiguration
    // skip the station lookup.
    m_exactFile = true;
    m_fromArchive = false;
    m_auditFileName = fileName;
    m_reportDate = day;
    lastOpenedDay() = day;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    // The file code is whatever follows the first six characters of the name without its last
    // suffix. A base name of eight characters gives the last two, and one of six or fewer gives an
    // empty code.
    m_fileCode = base.size() > 6 ? base.mid(6).toStdString() : std::string();
    m_stationName = info.fileName();
    // No station belongs to the file, so the file name stands in for the station name. With the
    // GUID empty, the next open dialog falls back to the default station.
    m_stationGUID.clear();
    m_callLetters.clear();
    m_model.setStationName(m_stationName.toStdString());
    m_model.setReportDate(m_reportDate);
    if (!getTimeZoneInfo(choice.ZoneKeyName, reportYear(m_reportDate), m_zone))
        messageBox(latin(tvx::kMsgNoZoneInfo), MessageType::Warning, mbOK, this);
    m_dstState = m_main.audit().getDstState(m_zone, m_reportDate);
    // This has to follow getDstState, whose result has just replaced the whole state.
    m_dstState.ObserveDST = choice.ObserveDST;
    setReportCaption(fileName);
    takeLoadedRecords(std::move(records), facts, latin(kStatusFile) + m_auditFileName);
    m_main.updateToolbarForActiveChild();
}

// ---- Refresh Data ------------------------------------------------------------------------

DateTime AuditReportWindow::currentRowRealTime() const
{
    // Gives the time of the current row, or 0 if there is none. The position is also checked
    // against the row count, so one beyond the end gives 0 as well.
    const long current = m_view->currentPosition();
    if (current < 0)
        return 0;
    const ReportViewRowSource source(m_model);
    return std::size_t(current) < source.rowCount() ? source.rowRealTime(std::size_t(current)) : 0;
}

void AuditReportWindow::refreshData()
{
    // An archived day has no audit file on disk to read again, so it takes its own route.
    if (m_fromArchive) {
        refreshArchivedDay();
        m_main.updateToolbarForActiveChild();
        return;
    }
    {
        WaitCursor wait;
        // The time is read before the rows are replaced. A row number wouldn't do, because the new
        // rows may put the same moment at another position.
        const DateTime remembered = currentRowRealTime();

        const int index = findStationByGUID(m_main.stations(), m_stationGUID.toStdString());
        // A file given by its path keeps the zone it was opened in.
        TimeZoneInformation zone = m_zone;
        // For a station's file the zone is looked up into a local copy, so a failed lookup leaves
        // m_zone as it was and the refresh ends with a log line. The index is tested first, which
        // keeps a negative one from reaching row().
        if (!m_exactFile &&
            (index < 0 || !getTimeZoneInfo(m_main.stations().row(index).text(scTimeZoneName), reportYear(m_reportDate), zone))) {
            logEvent(kLogSource, logName() + kLogRefreshNoZone, llNormal);
        } else {
            m_zone = zone;
            std::string message;
            AuditRecordArray records;
            AuditLoadFacts facts;
            const bool loaded = m_main.audit().loadAuditFile(records, m_auditFileName.toStdString(), message, &facts);
            if (loaded && !checkAuditRecords(records, facts).nothingReadable() &&
                !auditRecordsBelongToDay(records, m_reportDate, m_dstState)) {
                // Still the file of other days that the open refused.
                logEvent(kLogSource, logName() + noRecordsOfDayText(m_auditFileName, m_reportDate), llNormal);
            } else if (loaded) {
                logEvent(kLogSource, logName() + kLogLoadMsg + message, llNormal);
                takeLoadedRecords(std::move(records), facts, latin(kStatusFileRefreshed) + m_auditFileName);
                // Zero means there was no current row before the refresh, so there is no place to
                // return to.
                if (remembered > 0)
                    m_view->findTime(remembered);
            } else if (logDetailLevel() >= llDebug) {
                logEvent(kTagRefresh, logName() + " " + message, llDebug);
            }
        }
    }
    m_main.updateToolbarForActiveChild();
}

// ---- following changed preferences -------------------------------------------------------

void AuditReportWindow::updateConfiguration()
{
    const std::string prefix = updateConfigPrefix();
    // A file given by its path belongs to no station.
    if (const GeneralDataRecord* found = m_exactFile ? nullptr : findStationAgain(llHigh, kLogSource, prefix, true)) {
        const GeneralDataRecord& station = *found;
        m_callLetters = station.text(scID);
        const std::string zoneName = station.text(scTimeZoneName);
        const bool observe = station.boolean(scObserveDST);
        // Another zone name, compared without regard to case, or another daylight saving choice
        // counts as a change. Either one shifts the local times on show.
        const bool changed = QString::fromStdString(m_zone.StandardName).compare(fromStd(zoneName), Qt::CaseInsensitive) != 0 ||
                             m_dstState.ObserveDST != observe;
        // Without loaded records there are no rows to convert, and the next open reads the zone
        // from the station anyway.
        if (changed && m_recordsLoaded) {
            logEvent(kLogSource, prefix + kLogTzFor + m_stationName.toStdString() + kLogTzChanged, llHigh);
            if (getTimeZoneInfo(zoneName, reportYear(m_reportDate), m_zone)) {
                m_dstState = m_main.audit().getDstState(m_zone, m_reportDate);
                m_dstState.ObserveDST = observe;
                m_view->beginUpdate();
                // The file isn't read again: the model gets the new state and builds its rows anew
                // from the records it already has.
                m_model.setDstState(0, m_dstState);
                m_model.fillReportView();
                m_view->endUpdate();
            } else {
                messageBox(latin(tvx::kMsgNoZoneInfo), MessageType::Warning, mbOK, this);
            }
        }
    }
    // The cart filter list is reloaded for a file given by its path too, since it doesn't depend
    // on a station.
    loadMaskCombo();
}

// ---- status ----------------------------------------------------------------------------------

void AuditReportWindow::updateStatus(const QString& message)
{
    // A damaged file keeps its amber light and its sentence until another
    // message takes the place.
    const int indicator = !m_recordsLoaded             ? 0
                          : !m_damageText.isEmpty()    ? kDamagedFileImage
                          : m_model.changedSinceTemplate() ? 3
                                                       : 1;
    // The light is chosen in order of precedence: 0 before a file is loaded, then damage, then 3
    // for settings that departed from the template, else 1. A damaged file with changed settings
    // therefore shows the damage. The count is left out until a file is loaded, so a loaded day
    // without records can still be told apart by its count of 0.
    showStatus(indicator, message.isEmpty() ? m_damageText : message,
               m_recordsLoaded ? std::optional<std::size_t>(m_model.recordCount()) : std::nullopt);
}

// ---- the three lists ----------------------------------------------------------------------------

void AuditReportWindow::chooseDataView(const QString& title)
{
    // The list holds titles while the view is set by name. A title the model doesn't know changes
    // nothing.
    const std::string name = m_model.viewNameOfTitle(title.toStdString());
    if (name.empty())
        return;
    m_view->setActiveView(name);
    // The flag is raised before updateStatus, which reads it to choose the light.
    m_model.setChangedSinceTemplate(true);
    syncViewCombo();
    updateStatus();
}

void AuditReportWindow::loadTemplateCombo()
{
    const auto& array = m_main.templates().array();
    // Without a template array the method returns before clearing, so the list keeps its entries.
    if (!array) {
        logEvent(kLogSource, logName() + kLogNoTemplates + kLogListCanceled, llNormal);
        return;
    }
    // The text is remembered rather than the index, because templates may have been added or
    // removed and a place in the list may now mean another one.
    const QString remembered = m_templatesCombo->currentIndex() >= 0 ? m_templatesCombo->currentText()
                                                                     : fromStd(std::string(kAllDataEntry));
    m_templatesCombo->clear();
    m_templatesCombo->addItem(fromStd(std::string(kAllDataEntry)));
    for (const TemplateRecord& t : *array)
        m_templatesCombo->addItem(fromStd(t.TemplateName.text()));
    // A count below 2 means that only the all-data entry is there. Otherwise the remembered text
    // is looked up, and if that template is gone findText gives -1 and nothing is selected. The
    // next reload then starts from the all-data entry.
    m_templatesCombo->setCurrentIndex(m_templatesCombo->count() < 2 ? 0 : m_templatesCombo->findText(remembered));
    logEvent(kLogSource, logName() + kLogTemplatesRefreshed, llDebug);
}

void AuditReportWindow::chooseTemplate(const QString& entry)
{
    // The list is moved to the entry here as well, so that it agrees when the call comes from code
    // and not from the list itself.
    const int index = m_templatesCombo->findText(entry);
    if (index >= 0)
        m_templatesCombo->setCurrentIndex(index);
    const bool allData = entry.compare(fromStd(std::string(kAllDataEntry)), Qt::CaseInsensitive) == 0;
    // A null pointer stands for the all-data entry and is passed to applyTemplate as it is. A name
    // missing from the array returns earlier and leaves the filters unchanged.
    const TemplateRecord* tmplt = nullptr;
    if (!allData) {
        const auto& array = m_main.templates().array();
        if (!array)
            return;
        const int found = m_main.audit().findTemplate(*array, entry.toStdString());
        if (found < 0)
            return;
        // The pointer refers into the shared array and is valid only while that array stays
        // unchanged, so it is used at once and not stored.
        tmplt = &(*array)[std::size_t(found)];
    }
    if (logDetailLevel() >= llDebug)
        logEvent(kTagTemplateChange, logName() + kLogTemplateSelection + entry.toStdString(), llDebug);
    m_view->beginUpdate();
    m_model.applyTemplate(tmplt);
    m_view->endUpdate();
    // The template may have changed the view and the cart filter, so both lists are brought into
    // line with the model before the status is shown.
    syncViewCombo();
    syncCartFilterCombo();
    updateStatus();
}

void AuditReportWindow::loadMaskCombo()
{
    // The list is filled first, so that the items loaded next belong to the name that is current
    // after the filling.
    fillMaskCombo(kLogSource, logName() + kLogMasksLoaded + kLoadMaskCombo + "]", llDebug);
    loadMaskItems(currentMaskName());
}

void AuditReportWindow::loadMaskItems(const QString& name)
{
    m_model.loadMaskItems(name.toStdString());
}

void AuditReportWindow::setHideXStudioRecID(bool on)
{
    // The field is what saveOnClose writes. The menu's check mark is set as well, so that it
    // agrees when the call comes from code.
    m_hideXsRecID = on;
    m_actHideXs->setChecked(on);
    m_view->beginUpdate();
    m_model.setHideXsRecID(on);
    m_view->endUpdate();
    updateStatus();
}

void AuditReportWindow::setShowUnknownTypes(bool on)
{
    // Works like the option above: the field for saving, the check mark for the menu, then the
    // model between beginUpdate and endUpdate.
    m_showUnknown = on;
    m_actShowUnknown->setChecked(on);
    m_view->beginUpdate();
    m_model.setShowUnknown(on);
    m_view->endUpdate();
    updateStatus();
}

ReportFileInfo AuditReportWindow::getReportFileInfo() const
{
    ReportFileInfo info;
    info.FirstDate = m_reportDate;
    // A zero second date goes with the single day; the report has no end date of its own.
    info.SecondDate = 0;
    info.FileCode = m_fileCode;
    return info;
}

void registerAuditReportWindow(MainWindow& main)
{
    registerReportWindow<AuditReportWindow>(main, ReportKind::SingleDay, kAuditReportWindowName);
}

bool AuditReportWindow::showRecordRow(uint32_t recordIndex, DateTime realTime)
{
    // The display order maps positions on screen to model rows, and each row knows its record.
    // With the order 4, 1, 7 and record 12 in row 1, asking for record 12 makes position 1
    // current.
    const std::vector<uint32_t>& order = model().displayOrder();
    for (std::size_t p = 0; p < order.size(); ++p)
        if (model().row(order[p]).Record == recordIndex)
            return reportView()->setCurrentPosition(static_cast<long>(p));
    // The record may have no row on show, for instance when a filter hides it. The search then
    // goes by time, and the result is false only if that finds no position either.
    return reportView()->findTime(realTime) >= 0;
}

} // namespace tvx::app

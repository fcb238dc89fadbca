// The multi-day report window: creation, showing, activation and closing, the
// setup and the generation, following changed preferences, templates, the
// two lists, the status and the switcher details. The menus and commands are
// in MultiDayReportWindowCommands.cpp.

#include "app/multiday/MultiDayReportWindow.h"
#include "app/report/DataViewsMenu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "app/multiday/MultiDaySetupDialog.h"
#include "app/multiday/ProgressWindow.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/WaitCursor.h"
#include "core/engine/AuditEngine.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

constexpr const char* kTagCloseForm = "CloseForm";
constexpr const char* kTagCfgUpd = "RVCfgUpd";
constexpr const char* kTagLoadMaskCb = "LoadMaskCb";

// Section and keys of the settings file from which the setup takes its first station and template.
constexpr const char* kSecMultiDayAudit = "MDAudit";
constexpr const char* kKeyLastStationGUID = "LastStnGUID";
constexpr const char* kKeyLastTemplate = "LastTemplate";

// The two halves enclose the template name, so the space at the end of the first and at the start
// of the second belong to the message.
constexpr const char* kMsgTemplateNotFound = "The selected template: ";
constexpr const char* kMsgTemplateNotFound2 = " could not be found.";

constexpr const char* kLogMasksLoaded = " Cart mask combo box loaded.";

// The values are matched to the members by position, so their order must follow the struct.
constexpr ReportWindowTraits kTraits{skMultiDayReport, "MultiDayMenuBar", "MultiDayPopupMenu", "OvcDataRVAuditMD",
                                      "AuditColumnsMD.", kTagCloseForm, " Closed.", false};

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

QString fromView(std::string_view text)
{
    // A string_view need not end in a null character, so the length is passed along.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Keeps the audit component's load events away from the status bar for the
// life of a walk: the progress window shows the walk, and a status bar
// repainted for every percent of 365 files would cost more than the loading.
class LoadEventsDetached final {
public:
    explicit LoadEventsDetached(AuditEngine& audit)
        : m_audit(audit), m_begin(std::move(audit.OnLoadBegin)), m_progress(std::move(audit.OnLoadProgress)),
          m_end(std::move(audit.OnLoadEnd))
    {
        // Moving a handler out does not promise to leave the source empty, so each one is cleared
        // explicitly.
        audit.OnLoadBegin = nullptr;
        audit.OnLoadProgress = nullptr;
        audit.OnLoadEnd = nullptr;
    }
    ~LoadEventsDetached()
    {
        // Puts the handlers back however the scope is left, including by an exception. The audit
        // engine must outlive this object, which holds only a reference to it.
        m_audit.OnLoadBegin = std::move(m_begin);
        m_audit.OnLoadProgress = std::move(m_progress);
        m_audit.OnLoadEnd = std::move(m_end);
    }
    // A copy would restore the handlers a second time, with whatever was left in it.
    LoadEventsDetached(const LoadEventsDetached&) = delete;
    LoadEventsDetached& operator=(const LoadEventsDetached&) = delete;

private:
    AuditEngine& m_audit;
    decltype(AuditEngine::OnLoadBegin) m_begin;
    decltype(AuditEngine::OnLoadProgress) m_progress;
    decltype(AuditEngine::OnLoadEnd) m_end;
};

// The hook is shared by all windows of this type. As a local static it is created on first use,
// and an empty function means no hook, which the callers test before calling.
std::function<void(MultiDaySetupDialog&)>& setupHook()
{
    static std::function<void(MultiDaySetupDialog&)> hook;
    return hook;
}

std::function<void(ProgressWindow&)>& progressHook()
{
    static std::function<void(ProgressWindow&)> hook;
    return hook;
}

} // namespace

void MultiDayReportWindow::setSetupHook(std::function<void(MultiDaySetupDialog&)> hook)
{
    setupHook() = std::move(hook);
}

void MultiDayReportWindow::setProgressHook(std::function<void(ProgressWindow&)> hook)
{
    progressHook() = std::move(hook);
}

// ---- creation, showing, activation, closing ----------------------------------------------

MultiDayReportWindow::MultiDayReportWindow(MainWindow& main, QWidget* parent)
    : ReportWindowBase(main, tvx::ReportKind::MultiDay, kTraits, kMultiDayWindowName, parent)
{
    // The order matters: the controls exist before the lists are filled, the stored views are
    // loaded before the view list is, and the signals are connected last, so that connections made
    // there do not react to the filling.
    buildLayout();
    buildMenus();
    loadMaskCombo();
    m_dataViews->loadStore();
    loadViewCombo();
    connectSignals();
}

void MultiDayReportWindow::buildLayout()
{
    QHBoxLayout* row = buildTopPanel();
    // The template list of the single-day window has no use here: it stays hidden and empty.
    m_templatesCombo->hide();
    m_templatesLabel->hide();
    m_currentTemplate = new QLabel(m_top);
    m_currentTemplate->setObjectName(QStringLiteral("LabelCurrentTemplate"));
    m_currentTemplate->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // As tall as the view list beside it, so that the bottom-aligned text lines up with that row.
    m_currentTemplate->setMinimumHeight(m_viewCombo->sizeHint().height());
    row->addSpacing(12);
    row->addWidget(m_currentTemplate, 0, Qt::AlignBottom);
    finishLayout(row, Qt::AlignBottom);
}

void MultiDayReportWindow::prepareFirstShow()
{
    m_model.setWindowName(logName());
}

// ---- setup and generation ------------------------------------------------------------------

int MultiDayReportWindow::preselectedStation() const
{
    // Finds the row to offer in the setup: this window's own station first, then the one stored in
    // the settings, then the main window's default. The first usable GUID decides alone; if its
    // station is gone, the later sources are not tried and the result is negative.
    const GeneralDataSet& stations = m_main.stations();
    if (!m_stationGUID.isEmpty())
        return findStationByGUID(stations, m_stationGUID.toStdString());
    // An empty GUID and the null GUID both count as no station, and the null GUID is also what the
    // read below gives when nothing is stored.
    const auto usable = [](const std::string& guid) {
        return !guid.empty() && compareTextNoCase(guid, kNullGUID) != 0;
    };
    const std::string last = IniFile(settingsPath()).readString(kSecMultiDayAudit, kKeyLastStationGUID, kNullGUID);
    if (usable(last))
        return findStationByGUID(stations, last);
    const std::string fallback = m_main.defaultStationGUID().toStdString();
    if (usable(fallback))
        return findStationByGUID(stations, fallback);
    return -1;
}

// Runs the setup and, once it is accepted and the template applied, the generation. The result is
// true whenever generate ran, even if no row matched.
bool MultiDayReportWindow::execReport()
{
    // The walk processes events, so this command can arrive again while a generation is still
    // running.
    if (m_generating)
        return false;
    const std::optional<TemplateArray>& templates = m_main.templates().array();
    if (!templates || templates->empty()) {
        messageBox(latin(kMsgNoTemplatesMultiDay), MessageType::Warning, mbOK, this);
        return false;
    }
    const GeneralDataSet& stations = m_main.stations();
    if (stations.count() == 0) {
        messageBox(latin(kMsgNoStationsConfigured), MessageType::Information, mbOK, this);
        return false;
    }

    MultiDaySetupDialog dialog(templates, QDate::currentDate(), this);
    QStringList names;
    // Names are added in row order without skipping any, so the dialog's index is also the row
    // number in the station list.
    for (int i = 0; i < stations.count(); ++i)
        names << fromStd(stations.row(i).text(scName));
    dialog.setStationNames(names);
    const int preselected = preselectedStation();
    // The name is the second choice, for a station whose GUID led to no row.
    if (preselected >= 0)
        dialog.setStationIndex(preselected);
    else if (!m_stationName.isEmpty())
        dialog.selectStationName(m_stationName);
    // Until a report has set the days, the dialog keeps its own dates.
    if (m_firstDay > 0 || m_lastDay > 0)
        dialog.setDates(m_firstDay, m_lastDay);
    const std::string lastTemplate = IniFile(settingsPath()).readString(kSecMultiDayAudit, kKeyLastTemplate, "");
    if (!lastTemplate.empty())
        dialog.selectTemplate(fromStd(lastTemplate));
    // Runs after every preselection, so the hook sees the prepared dialog and can still change it.
    if (setupHook())
        setupHook()(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const int stationIndex = dialog.stationIndex();
    // The index is checked against the current count before it is used as a row number.
    if (stationIndex < 0 || stationIndex >= stations.count())
        return false;
    // A copy: the station list may change while the walk lets events run.
    const GeneralDataRecord station = stations.row(stationIndex);
    const QString templateName = dialog.templateName();
    const DateTime first = dialog.firstDay();
    const DateTime last = dialog.lastDay();

    // Comes before the members are changed: if the template is gone, the window keeps the station,
    // days and template name of its last report.
    if (!initTemplate(templateName))
        return false;
    m_stationName = dialog.stationName();
    m_stationGUID = fromStd(station.text(scGUID));
    m_templateName = templateName;
    m_currentTemplate->setText(latin(kCurrentTemplatePrefix) + templateName);
    m_firstDay = first;
    m_lastDay = last;
    generate(station);
    return true;
}

void MultiDayReportWindow::generate(const GeneralDataRecord& station)
{
    // Set before the first event can run; the commands and list handlers that test it then leave
    // the model alone until the walk is over.
    m_generating = true;
    m_generatedOnce = true;
    m_model.setWindowName(logName());
    m_model.setStationName(m_stationName.toStdString());
    m_model.setReportDate(m_firstDay);

    // The list shows an empty stand-in with the same columns while the
    // report's model is rebuilt, and the report again afterwards.
    m_standIn = ReportModel(tvx::ReportKind::MultiDay);
    // These fields are already in use by m_model, so the text returned here is not looked at.
    std::string ignored;
    m_standIn.setCalcFields(m_model.calcFields(), ignored);
    // The user's views have to be added before the active one is chosen by name, since it may be
    // one of them.
    for (const ReportViewDef& view : m_model.userViews())
        m_standIn.addView(view);
    m_standIn.setActiveView(m_model.activeView().Name);
    // The list must leave m_model before the model is cleared and refilled below, because events
    // during the walk can repaint it.
    m_view->setReport(&m_standIn);

    auto* status = new ProgressWindow(this);
    m_status = status;
    status->setCaption(latin(kGeneratingMultiDayReport));
    status->setHeader({});
    status->setUnit({});
    status->setProgress(0);
    status->show();
    // Declared outside the block that fills it. The block's end restores the load handlers and
    // then ends the wait cursor, both before the closing message box.
    MultiDayResult result;
    {
        WaitCursor wait;
        const LoadEventsDetached detached(m_main.audit());
        // Lets the progress window appear before the first file is loaded.
        QCoreApplication::processEvents();

        // The switches take effect with this generation; the old rows go at once,
        // as the first loaded day would replace them anyway.
        m_model.clear();
        m_model.setHideXsRecID(m_hideXsRecID);
        m_model.setShowUnknown(m_showUnknown);

        MultiDayCallbacks callbacks;
        // An empty header means that only the percentage moved, so the header and unit already
        // shown stay. The events processed at the end keep the window painted, and they are also
        // what lets other commands arrive during the walk.
        callbacks.Progress = [status](const std::string& header, const std::string& unit, int percent) {
            if (!header.empty()) {
                status->setHeader(fromStd(header));
                status->setUnit(fromStd(unit));
            }
            status->setProgress(percent);
            if (progressHook())
                progressHook()(*status);
            QCoreApplication::processEvents();
        };
        callbacks.Warning = [this](const std::string& text) {
            messageBox(fromStd(text), MessageType::Warning, mbOK, this);
        };
        // The first day's rows show in the list while the later days load.
        callbacks.FirstDay = [this](const tvx::AuditRecordArray& records, const tvx::DstState& state) {
            m_standIn.takeFiltersOf(m_model);
            m_standIn.loadReport(tvx::AuditRecordArray(records), true, state);
            m_view->refresh();
        };
        result = generateMultiDay(m_main.audit(), m_model, station, m_firstDay, m_lastDay, callbacks);

        // The finishing steps, on every path.
        m_fileInfo.FirstDate = m_firstDay;
        m_fileInfo.SecondDate = m_lastDay;
        m_fileInfo.FileCode = result.FileCode;
        // Goes to the same settings file that the setup reads its preselection from.
        saveMultiDayAuditChoice(settingsPath(), m_stationName.toStdString(), m_stationGUID.toStdString(),
                           m_templateName.toStdString());
        m_view->setReport(&m_model);
        m_view->refresh();
        m_standIn.clear();
        syncViewCombo();
        setReportCaption(fromStd(result.ReportText));
        status->close();
        // Deletion waits for the event loop, so events still under way for the window do not meet
        // a destroyed object.
        status->deleteLater();
        resetSwitcherPanel();
        // Has to be cleared before updateStatus below, which treats a running generation as having
        // no rows and would show neither count nor gaps.
        m_generating = false;
        // What was found, and the days that could not be used.
        const bool nothing = m_model.empty() || m_model.countDisplayed() == 0;
        // Stored before updateStatus, which needs the text to choose the light, and kept so that
        // later status changes can name the gaps again.
        m_gapsText = fromStd(multiDayGapsText(result));
        m_missingDays = daysWithoutData(result);
        refreshSummary();
        updateStatus(latin(nothing ? tvx::kMsgNoMatchingAuditData : kMsgReportCompleted) +
                     (m_gapsText.isEmpty() ? QString() : QLatin1Char(' ') + m_gapsText));
    }
    // Runs after the flag is cleared, so the toolbar is set for a window that is no longer
    // generating.
    m_main.updateToolbarForActiveChild();
    if (m_model.empty() || m_model.countDisplayed() == 0)
        messageBox(latin(tvx::kMsgNoMatchingAuditData), MessageType::Information, mbOK, this);
}

tvx::SummaryRange MultiDayReportWindow::summaryRange() const
{
    tvx::SummaryRange range;
    range.FirstDay = m_firstDay;
    range.LastDay = m_lastDay;
    range.MissingDays = m_missingDays;
    // The station is looked up afresh by GUID, as its row may have moved since the report ran. If
    // it is gone, DstOfDay stays as the range was created and the days are still returned.
    const int station = findStationByGUID(m_main.stations(), m_stationGUID.toStdString());
    if (station >= 0)
        range.DstOfDay = stationDstOfDay(m_main.stations().row(station));
    return range;
}

ReportFileInfo MultiDayReportWindow::getMultiDayReportFileInfo() const
{
    // Describes the last finished generation; choosing other values in a setup that is then
    // cancelled does not alter it.
    return m_fileInfo;
}

// ---- templates -----------------------------------------------------------------------------

bool MultiDayReportWindow::initTemplate(const QString& name)
{
    // The all-data entry is not a stored template, so it is recognised by its text, without regard
    // to case, before the template array is searched.
    if (name.compare(fromView(kAllDataEntry), Qt::CaseInsensitive) == 0) {
        // All data: the filter opens fully; the active view stays.
        m_view->beginUpdate();
        // Every filter a template could have narrowed is opened here, as the model may still carry
        // those of the template used before.
        m_model.setFilterSets(allTransactionTypes(), allStatusTypes(), allChannels());
        m_model.setCartFilter(std::string(kAllCartsEntry));
        m_model.setChangedSinceTemplate(false);
        m_view->endUpdate();
    } else {
        const std::optional<TemplateArray>& array = m_main.templates().array();
        // A missing array is treated like a name that is not found. Nothing has been changed at
        // that point, so returning false leaves the filters as they were.
        const int found = array ? m_main.audit().findTemplate(*array, name.toStdString()) : -1;
        if (found < 0) {
            messageBox(latin(kMsgTemplateNotFound) + name + latin(kMsgTemplateNotFound2), MessageType::Warning, mbOK,
                        this);
            return false;
        }
        // A copy, so the call below does not depend on the array's element.
        const TemplateRecord tmplt = (*array)[std::size_t(found)];
        m_view->beginUpdate();
        m_model.applyTemplate(&tmplt);
        m_view->endUpdate();
    }
    // Both branches change the model directly, so the two lists and the rest of the window are
    // brought into line here.
    syncViewCombo();
    syncCartFilterCombo();
    viewSelected();
    return true;
}

// ---- following changed preferences -------------------------------------------------------

void MultiDayReportWindow::updateConfiguration()
{
    findStationAgain(llNormal, kTagCfgUpd, logName(), false);
    // During a generation this still refills the list, but loadMaskItems then returns without
    // touching the model.
    loadMaskCombo();
}

// ---- status ----------------------------------------------------------------------------------

void MultiDayReportWindow::updateStatus(const QString& message)
{
    // During a generation m_model is only partly filled, so its rows count as none: the image is 0
    // and no row count is shown.
    const bool rows = !m_generating && !m_model.empty();
    // Days missing or damaged keep the amber light and are named again
    // whenever the message would otherwise be blank.
    const bool gaps = rows && !m_gapsText.isEmpty();
    // For a report of 1200 rows with missing days and an empty message, this shows the
    // damaged-file image, the gaps text and 1200. A message that is given replaces the text but
    // not the image.
    showStatus(rows ? (gaps ? kDamagedFileImage : 1) : 0, message.isEmpty() && gaps ? m_gapsText : message,
               rows ? std::optional<std::size_t>(m_model.rowCount()) : std::nullopt);
}

// ---- the two lists ------------------------------------------------------------------------------

void MultiDayReportWindow::chooseDataView(const QString& title)
{
    if (m_generating)
        return;
    // The list offers titles while the model works with names; a title that matches no view gives
    // an empty name and the active view stays.
    const std::string name = m_model.viewNameOfTitle(title.toStdString());
    if (name.empty())
        return;
    m_view->setActiveView(name);  // emits viewSelected: status and cart filter list follow
    syncViewCombo();
}

void MultiDayReportWindow::loadMaskCombo()
{
    // The list is filled first, because the name read on the next line is the one now current in
    // it.
    fillMaskCombo(kTagLoadMaskCb, logName() + kLogMasksLoaded, llNormal);
    loadMaskItems(currentMaskName());
}

void MultiDayReportWindow::loadMaskItems(const QString& name)
{
    // The cart filter belongs to m_model, which the walk is refilling.
    if (m_generating)
        return;
    // The update bracket lets the list take the changed filter as one step.
    m_view->beginUpdate();
    m_model.loadMaskItems(name.toStdString());
    m_view->endUpdate();
}

void registerMultiDayReportWindow(MainWindow& main)
{
    // Ties this window class to the multi-day report kind, so that the main window can create it
    // by kind.
    registerReportWindow<MultiDayReportWindow>(main, ReportKind::MultiDay, kMultiDayWindowName);
}

} // namespace tvx::app

// The multi-day report window: creation, showing, activation and closing, the
// setup and the generation, following changed preferences, templates, the
// two lists, the status and the switcher details. The menus and commands are
// in AdtMultiDayCommands.cpp.

#include "app/multiday/AdtMultiDay.h"
#include "app/report/DataViewsMenu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "app/multiday/MDSelectDlg.h"
#include "app/multiday/RestructureStatus.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/WaitCursor.h"
#include "core/engine/CCCAudit.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

constexpr const char* kTagCloseForm = "CloseForm";
constexpr const char* kTagCfgUpd = "RVCfgUpd";
constexpr const char* kTagLoadMaskCb = "LoadMaskCb";

constexpr const char* kSecMDAudit = "MDAudit";
constexpr const char* kKeyLastStnGUID = "LastStnGUID";
constexpr const char* kKeyLastTemplate = "LastTemplate";

constexpr const char* kMsgTemplateNotFound = "The selected template: ";
constexpr const char* kMsgTemplateNotFound2 = " could not be found.";

constexpr const char* kLogMasksLoaded = " Cart mask combo box loaded.";

// The values are matched by position, so their order must stay that of the members of
// TReportWindowTraits.
constexpr TReportWindowTraits kTraits{skMultiDayReport, "mnuAdtMultiDay", "puAdtMultiDay", "OvcDataRVAuditMD",
                                      "AuditColumnsMD.", kTagCloseForm, " Closed.", false};

// For the program's own constants, read byte by byte as Latin-1. Text that comes in at run time
// goes through FromStd(), which reads UTF-8.
QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

QString FromView(std::string_view text)
{
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Keeps the audit component's load events away from the status bar for the
// life of a walk: the progress window shows the walk, and a status bar
// repainted for every percent of 365 files would cost more than the loading.
class TLoadEventsDetached final {
public:
    explicit TLoadEventsDetached(TvxCCCAudit& audit)
        : m_audit(audit), m_begin(std::move(audit.OnLoadBegin)), m_progress(std::move(audit.OnLoadProgress)),
          m_end(std::move(audit.OnLoadEnd))
    {
        // A moved-from callback is not guaranteed to be empty, so each one is cleared explicitly.
        audit.OnLoadBegin = nullptr;
        audit.OnLoadProgress = nullptr;
        audit.OnLoadEnd = nullptr;
    }
    // Puts the handlers back however the scope is left, an exception included. A handler assigned
    // to the audit component in the meantime is overwritten here.
    ~TLoadEventsDetached()
    {
        m_audit.OnLoadBegin = std::move(m_begin);
        m_audit.OnLoadProgress = std::move(m_progress);
        m_audit.OnLoadEnd = std::move(m_end);
    }
    // With a copy, the handlers would come back as soon as the first of the two objects went,
    // while the walk might still be running.
    TLoadEventsDetached(const TLoadEventsDetached&) = delete;
    TLoadEventsDetached& operator=(const TLoadEventsDetached&) = delete;

private:
    // Held by reference: the audit component must outlive this object.
    TvxCCCAudit& m_audit;
    decltype(TvxCCCAudit::OnLoadBegin) m_begin;
    decltype(TvxCCCAudit::OnLoadProgress) m_progress;
    decltype(TvxCCCAudit::OnLoadEnd) m_end;
};

// One hook for the whole process, shared by all windows of this kind. As a local static it is
// built on first use, so it can be set at any time; while empty, it is skipped.
std::function<void(TfrmMDSelectDlg&)>& SetupHook()
{
    static std::function<void(TfrmMDSelectDlg&)> hook;
    return hook;
}

std::function<void(TfrmRestructureStatus&)>& ProgressHook()
{
    static std::function<void(TfrmRestructureStatus&)> hook;
    return hook;
}

} // namespace

void TfrmAdtMultiDay::SetSetupHook(std::function<void(TfrmMDSelectDlg&)> hook)
{
    // ExecRpt() calls the hook after it has preselected station, days and template and just before
    // the dialog runs, so the hook can replace those choices. An empty function removes it.
    SetupHook() = std::move(hook);
}

void TfrmAdtMultiDay::SetProgressHook(std::function<void(TfrmRestructureStatus&)> hook)
{
    // Called on each progress report of a walk, after the progress window has its new values and
    // before events are processed.
    ProgressHook() = std::move(hook);
}

// ---- creation, showing, activation, closing ----------------------------------------------

TfrmAdtMultiDay::TfrmAdtMultiDay(TfrmMDIMain& main, QWidget* parent)
    : TReportWindowBase(main, tvx::TReportKind::MultiDay, kTraits, kAdtMultiDayName, parent)
{
    // The lists are built first, then filled, and the signals are connected last, so that the
    // filling does not reach the handlers connected there.
    BuildLayout();
    BuildMenus();
    pLoadMaskCombo();
    m_dataViews->LoadStore();
    LoadViewCombo();
    ConnectSignals();
}

void TfrmAdtMultiDay::BuildLayout()
{
    QHBoxLayout* row = BuildTopPanel();
    // The template list of the single-day window has no use here: it stays hidden and empty.
    m_templatesCombo->hide();
    m_templatesLabel->hide();
    m_currentTemplate = new QLabel(m_top);
    m_currentTemplate->setObjectName(QStringLiteral("LabelCurrentTemplate"));
    m_currentTemplate->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The label has no text until a setup is accepted; the minimum height keeps its place at the
    // height of the view list meanwhile.
    m_currentTemplate->setMinimumHeight(m_viewCombo->sizeHint().height());
    row->addSpacing(12);
    row->addWidget(m_currentTemplate, 0, Qt::AlignBottom);
    FinishLayout(row, Qt::AlignBottom);
}

void TfrmAdtMultiDay::PrepareFirstShow()
{
    m_model.SetWindowName(LogName());
}

// ---- setup and generation ------------------------------------------------------------------

int TfrmAdtMultiDay::PreselectedStation() const
{
    const TGeneralDataSet& stations = m_main.Stations();
    // The station of this window's last report comes first, then the one saved in the settings,
    // then the program's default. The first usable GUID decides: its lookup result is returned
    // even when negative, and the later sources are not tried.
    if (!m_stationGUID.isEmpty())
        return fFindStationByGUID(stations, m_stationGUID.toStdString());
    const auto usable = [](const std::string& guid) {
        // The null GUID is also what the settings return for a missing key, so "never saved" and
        // "saved as none" are treated alike.
        return !guid.empty() && CompareTextNoCase(guid, kNullGUID) != 0;
    };
    const std::string last = TvxIniFile(SettingsPath()).ReadString(kSecMDAudit, kKeyLastStnGUID, kNullGUID);
    if (usable(last))
        return fFindStationByGUID(stations, last);
    const std::string fallback = m_main.DefaultStationGUID().toStdString();
    if (usable(fallback))
        return fFindStationByGUID(stations, fallback);
    return -1;
}

// Returns true once a report was generated, even one without rows. On false (busy, no templates or
// stations, setup cancelled, template not found) the remembered station, template and days stay as
// they were.
bool TfrmAdtMultiDay::ExecRpt()
{
    // Generate() lets events run, so a command can arrive here again in the middle of a walk.
    if (m_generating)
        return false;
    const std::optional<TTemplateArray>& templates = m_main.Templates().Array();
    if (!templates || templates->empty()) {
        fMessageBox(Latin(kMsgNoTemplatesMD), TMsgDlgType::Warning, mbOK, this);
        return false;
    }
    const TGeneralDataSet& stations = m_main.Stations();
    if (stations.Count() == 0) {
        fMessageBox(Latin(kMsgNoStationsConfigured), TMsgDlgType::Information, mbOK, this);
        return false;
    }

    TfrmMDSelectDlg dialog(templates, QDate::currentDate(), this);
    QStringList names;
    // No row is skipped, so an index in the dialog is also the row in the station list. The
    // preselection and the lookup after the dialog both depend on this.
    for (int i = 0; i < stations.Count(); ++i)
        names << FromStd(stations.Row(i).Text(scName));
    dialog.SetStationNames(names);
    const int preselected = PreselectedStation();
    if (preselected >= 0)
        dialog.SetStationIndex(preselected);
    else if (!m_stationName.isEmpty())
        dialog.SelectStationName(m_stationName);
    // Both days are 0 before the first report; the dialog then keeps its own dates.
    if (m_firstDay > 0 || m_lastDay > 0)
        dialog.SetDates(m_firstDay, m_lastDay);
    const std::string lastTemplate = TvxIniFile(SettingsPath()).ReadString(kSecMDAudit, kKeyLastTemplate, "");
    if (!lastTemplate.empty())
        dialog.SelectTemplate(FromStd(lastTemplate));
    if (SetupHook())
        SetupHook()(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const int stationIndex = dialog.StationIndex();
    // With three stations, 0 to 2 pass; -1 and 3 are refused.
    if (stationIndex < 0 || stationIndex >= stations.Count())
        return false;
    // A copy: the station list may change while the walk lets events run.
    const TGeneralDataRecord station = stations.Row(stationIndex);
    const QString templateName = dialog.TemplateName();
    const TDateTime first = dialog.FirstDay();
    const TDateTime last = dialog.LastDay();

    // Comes before the members are set, so a template that cannot be found leaves the window
    // describing its previous report.
    if (!InitTmplt(templateName))
        return false;
    m_stationName = dialog.StationName();
    m_stationGUID = FromStd(station.Text(scGUID));
    m_templateName = templateName;
    m_currentTemplate->setText(Latin(kCurrentTemplatePrefix) + templateName);
    m_firstDay = first;
    m_lastDay = last;
    Generate(station);
    return true;
}

void TfrmAdtMultiDay::Generate(const TGeneralDataRecord& station)
{
    // Set before any event can run. Until it is cleared, ExecRpt(), ChooseDataView() and
    // pLoadMaskItems() return at once and pUpdateStatus() shows no rows.
    m_generating = true;
    m_model.SetWindowName(LogName());
    m_model.SetStationName(m_stationName.toStdString());
    m_model.SetReportDate(m_firstDay);

    // The list shows an empty stand-in with the same columns while the
    // report's model is rebuilt, and the report again afterwards.
    m_standIn = TReportModel(tvx::TReportKind::MultiDay);
    std::string ignored;
    m_standIn.SetCalcFields(m_model.CalcFields(), ignored);
    for (const TReportViewDef& view : m_model.UserViews())
        m_standIn.AddView(view);
    m_standIn.SetActiveView(m_model.ActiveView().Name);
    // The view now points at the member m_standIn, which must stay alive until the view is given
    // m_model again.
    m_view->setReport(&m_standIn);

    auto* status = new TfrmRestructureStatus(this);
    m_status = status;
    status->SetCaption(Latin(kGeneratingMultiDayReport));
    status->SetHeader({});
    status->SetUnit({});
    status->SetProgress(0);
    status->show();
    TMultiDayResult result;
    {
        // Both objects last to the end of this block, so the load events are back before the
        // closing message about missing data.
        TWaitCursor wait;
        const TLoadEventsDetached detached(m_main.Audit());
        // Lets the progress window paint before the first file is loaded.
        QCoreApplication::processEvents();

        // The switches take effect with this generation; the old rows go at once,
        // as the first loaded day would replace them anyway.
        m_model.pClear();
        m_model.SetHideXsRecID(m_hideXsRecID);
        m_model.SetShowUnknown(m_showUnknown);

        TMultiDayCallbacks callbacks;
        callbacks.Progress = [status](const std::string& header, const std::string& unit, int percent) {
            // An empty header means that only the percentage moved: ("", "", 40) sets the bar to
            // 40 and leaves both texts alone. The unit changes only together with a header.
            if (!header.empty()) {
                status->SetHeader(FromStd(header));
                status->SetUnit(FromStd(unit));
            }
            status->SetProgress(percent);
            if (ProgressHook())
                ProgressHook()(*status);
            // User input is handled here too, which is why the walk needs m_generating and its own
            // copy of the station.
            QCoreApplication::processEvents();
        };
        callbacks.Warning = [this](const std::string& text) {
            fMessageBox(FromStd(text), TMsgDlgType::Warning, mbOK, this);
        };
        result = pGenerateMultiDay(m_main.Audit(), m_model, station, m_firstDay, m_lastDay, callbacks);

        // The finishing steps, on every path.
        m_fileInfo.FirstDate = m_firstDay;
        m_fileInfo.SecondDate = m_lastDay;
        m_fileInfo.FileCode = result.FileCode;
        pSaveMDAuditChoice(SettingsPath(), m_stationName.toStdString(), m_stationGUID.toStdString(),
                           m_templateName.toStdString());
        m_view->setReport(&m_model);
            m_view->refresh();
        m_standIn.pClear();
        SyncViewCombo();
        SetReportCaption(FromStd(result.ReportText));
        status->close();
        status->deleteLater();
        ResetSwitcherPanel();
        // Cleared before pUpdateStatus(), which would otherwise leave out the row count.
        m_generating = false;
        pUpdateStatus(Latin(kMsgReportCompleted));
    }
    m_main.UpdateToolbarForActiveChild();
    // Covers two cases: nothing was loaded, or rows were loaded but the filter hides them all,
    // such as 500 rows with 0 displayed.
    if (m_model.Empty() || m_model.pCountDisplayed() == 0)
        fMessageBox(Latin(tvx::kMsgNoMatchingAuditData), TMsgDlgType::Information, mbOK, this);
}

TReportFileInfo TfrmAdtMultiDay::pGetMDReportFileInfo() const
{
    return m_fileInfo;
}

// ---- templates -----------------------------------------------------------------------------

bool TfrmAdtMultiDay::InitTmplt(const QString& name)
{
    // This entry is handled before the lookup, in any letter case, so it works without a template
    // of that name.
    if (name.compare(FromView(kAllDataEntry), Qt::CaseInsensitive) == 0) {
        // All data: the filter opens fully; the active view stays.
        m_view->beginUpdate();
        m_model.SetFilterSets(AllTxnTypes(), AllStatusTypes(), AllChannels());
        m_model.pSetCartFilter(std::string(kAllCartsEntry));
        // Comes after the filter calls, so the flag ends up false whatever they did to it.
        m_model.SetChangedSinceTemplate(false);
        m_view->endUpdate();
    } else {
        const std::optional<TTemplateArray>& array = m_main.Templates().Array();
        // A missing template list counts as "not found". That exit lies before beginUpdate(), so
        // the update calls stay paired.
        const int found = array ? m_main.Audit().FindTmplt(*array, name.toStdString()) : -1;
        if (found < 0) {
            fMessageBox(Latin(kMsgTemplateNotFound) + name + Latin(kMsgTemplateNotFound2), TMsgDlgType::Warning, mbOK,
                        this);
            return false;
        }
        const TTemplateRecord tmplt = (*array)[std::size_t(found)];
        m_view->beginUpdate();
        m_model.pApplyTemplate(&tmplt);
        m_view->endUpdate();
    }
    // The model changed directly, so both lists are brought into line with it.
    SyncViewCombo();
    SyncCartFilterCombo();
    ViewSelected();
    return true;
}

// ---- following changed preferences -------------------------------------------------------

void TfrmAdtMultiDay::pUpdateConfiguration()
{
    FindStationAgain(llNormal, kTagCfgUpd, LogName(), false);
    pLoadMaskCombo();
}

// ---- status ----------------------------------------------------------------------------------

void TfrmAdtMultiDay::pUpdateStatus(const QString& message)
{
    // During a walk the model is only partly filled, so it is reported as having no rows and no
    // count is passed.
    const bool rows = !m_generating && !m_model.Empty();
    ShowStatus(rows ? 1 : 0, message, rows ? std::optional<std::size_t>(m_model.RowCount()) : std::nullopt);
}

// ---- the two lists ------------------------------------------------------------------------------

void TfrmAdtMultiDay::ChooseDataView(const QString& title)
{
    if (m_generating)
        return;
    const std::string name = m_model.ViewNameOfTitle(title.toStdString());
    // A title that belongs to no view is ignored and the active view stays.
    if (name.empty())
        return;
    m_view->setActiveView(name);  // emits viewSelected: status and cart filter list follow
    SyncViewCombo();
}

void TfrmAdtMultiDay::pLoadMaskCombo()
{
    FillMaskCombo(kTagLoadMaskCb, LogName() + kLogMasksLoaded, llNormal);
    // Refilling the list can change the current mask, so its items are loaded into the model
    // again.
    pLoadMaskItems(CurrentMaskName());
}

void TfrmAdtMultiDay::pLoadMaskItems(const QString& name)
{
    // The model is being rebuilt during a walk, so its mask items are left alone; pLoadMaskCombo()
    // still refills the list itself.
    if (m_generating)
        return;
    m_view->beginUpdate();
    m_model.pLoadMaskItems(name.toStdString());
    m_view->endUpdate();
}

void pRegisterMultiDayReportWindow(TfrmMDIMain& main)
{
    pRegisterReportWindow<TfrmAdtMultiDay>(main, TReportKind::MultiDay, kAdtMultiDayName);
}

} // namespace tvx::app

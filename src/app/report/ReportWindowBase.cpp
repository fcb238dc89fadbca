// The parts the two report windows share: creation, the top panel and the
// list, showing, activation and closing, the common menus and the popup with
// their enabled rules, the view and cart filter lists, printing with the
// report's texts, template maintenance and the switcher details of a row.

#include "app/report/ReportWindowBase.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "app/report/DataViewsMenu.h"
#include "app/report/TxnSelect.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/Startup.h"
#include "app/shell/SwSts.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/StandardKeys.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

constexpr const char* kDataViewsSubmenu = "Data Views";

constexpr const char* kStatusRecords = "Records: ";
constexpr const char* kStatusDisplayed = "Displayed: ";

constexpr const char* kUpdConfig = "pUpdateConfiguration";
constexpr const char* kLogOriginalStn = " Original stn: ";
constexpr const char* kLogNoStation = " Unable to locate station: ";
constexpr const char* kLogStnRenamed = " StnName updated to: ";

constexpr const char* kLblDataView = "Data View";
constexpr const char* kLblCartFilters = "Cart Filters";
constexpr const char* kLblTemplates = "Selected Report Template";
constexpr const char* kHintDataView = "Selected Data View";
constexpr const char* kHintCartFilters = "Selected User-Defined Cart Mask";
constexpr const char* kHintTemplates = "Selected Template";

// "What's This?" topics of the window's controls.
constexpr int kHelpDataView = 16019;
constexpr int kHelpCartFilters = 16020;
constexpr int kHelpTemplates = 16021;
constexpr int kHelpReportList = 16023;

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QAction* AddItem(QMenu* menu, const char* name, const char* text)
{
    QAction* action = menu->addAction(Latin(text));
    action->setObjectName(Latin(name));
    return action;
}

TDateTime NowAsDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// ---- creation, showing, activation, closing ----------------------------------------------

TReportWindowBase::TReportWindowBase(TfrmMDIMain& main, tvx::TReportKind kind, const TReportWindowTraits& traits,
                                     const char* objectName, QWidget* parent)
    : QWidget(parent), m_main(main), m_traits(traits), m_model(kind)
{
    setObjectName(Latin(objectName));
    m_model.SetCategories(&m_main.Categories());
    m_txnSelect = new TfrmTxnSelect(this);
}

TReportWindowBase::~TReportWindowBase()
{
    if (m_view != nullptr) {
        // The windows' overrides are gone by now: nothing of the list may call back.
        disconnect(m_view, nullptr, this, nullptr);
        m_view->setReport(nullptr);
    }
}

void TReportWindowBase::ConnectSignals()
{
    connect(m_view, &TOvcDataReportView::viewSelected, this, &TReportWindowBase::ViewSelected);
    connect(m_view, &TOvcDataReportView::busyChanged, this, [this](bool busy) {
        // While the window is busy with its report it keeps its own hourglass.
        if (Busy())
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connect(m_view, &QAbstractItemView::clicked, this, &TReportWindowBase::RowClicked);
    connect(m_main.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub != nullptr && sub->widget() == this)
            Activated();
    });
}

QHBoxLayout* TReportWindowBase::BuildTopPanel()
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(2);

    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("pnlTop"));
    auto* row = new QHBoxLayout(m_top);
    const auto addList = [&](QComboBox*& box, const char* name, const char* label, const char* hint, int topic) {
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(Latin(label), m_top);
        box = new QComboBox(m_top);
        box->setObjectName(Latin(name));
        box->setToolTip(Latin(hint));
        box->setEditable(false);
        box->setMinimumContentsLength(24);
        SetHelpTopic(box, topic);
        caption->setBuddy(box);
        column->addWidget(caption);
        column->addWidget(box);
        row->addLayout(column);
        return caption;
    };
    addList(m_viewCombo, "OvcViewCB", kLblDataView, kHintDataView, kHelpDataView);
    addList(m_masksCombo, "OvcCBMasks", kLblCartFilters, kHintCartFilters, kHelpCartFilters);
    m_templatesLabel = addList(m_templatesCombo, "OvcCBTemplates", kLblTemplates, kHintTemplates, kHelpTemplates);
    return row;
}

void TReportWindowBase::FinishLayout(QHBoxLayout* row, Qt::Alignment productAlignment)
{
    row->addStretch(1);
    m_product = new QLabel(Latin(tvx::kProductName), m_top);
    m_product->setObjectName(QStringLiteral("lblProduct"));
    row->addWidget(m_product, 0, productAlignment);
    m_outer->addWidget(m_top);

    m_view = new TOvcDataReportView(this);
    m_view->setObjectName(Latin(m_traits.ReportListName));
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setReport(&m_model);
    SetHelpTopic(m_view, kHelpReportList);
    m_outer->addWidget(m_view, 1);

    connect(m_viewCombo, &QComboBox::activated, this, [this](int) { ChooseDataView(m_viewCombo->currentText()); });
    connect(m_masksCombo, &QComboBox::activated, this, [this](int) { ChooseCartFilter(m_masksCombo->currentText()); });
}

void TReportWindowBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (TMainStatusBar* bar = m_main.MainStatusBar())
        bar->BindLoadEvents(m_main.Audit());
    const TvxIniFile ini(SettingsPath());
    m_hideXsRecID = ini.ReadBool(kSecAuditReport, kKeyHideXsRecID, false);
    m_showUnknown = ini.ReadBool(kSecAuditReport, kKeyShowUnknown, false);
    m_view->beginUpdate();
    m_model.SetFilterSets(AllTxnTypes(), AllStatusTypes(), AllChannels());
    m_model.SetChangedSinceTemplate(false);
    PrepareFirstShow();
    m_view->endUpdate();
    m_actHideXs->setChecked(m_hideXsRecID);
    m_actShowUnknown->setChecked(m_showUnknown);
    const QList<QScreen*> screens = QGuiApplication::screens();
    m_main.PlaceSwitcherPanel(int(screens.indexOf(screen())));
}

void TReportWindowBase::Activated()
{
    pUpdateStatus(ActivationMessage());
    m_main.UpdateToolbarForActiveChild();
    m_actSwitcherPanel->setChecked(m_main.SwitcherPanelWanted());
    if (QWidget* panel = m_main.SwitcherPanel())
        panel->setVisible(m_main.SwitcherPanelWanted());
}

void TReportWindowBase::closeEvent(QCloseEvent* event)
{
    if (Busy()) {
        // The report finishes first; its progress window keeps the user out meanwhile.
        event->ignore();
        return;
    }
    disconnect(m_view, &TOvcDataReportView::viewSelected, this, &TReportWindowBase::ViewSelected);
    if (TMainStatusBar* bar = m_main.MainStatusBar())
        bar->SetStatusInfo(m_traits.StatusKind, -1, {}, {}, {});
    pLogEvent(m_traits.CloseLogSource, LogName() + m_traits.CloseLogText, llNormal);
    SaveOnClose();
    m_dataViews->SaveStore();
    if (m_main.SaveDisplaySettings() && !m_main.TabbedMDI()) {
        const QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
        const int state = frame->isMinimized() ? 1 : frame->isMaximized() ? 2 : 0;
        TvxIniFile ini(SettingsPath());
        ini.WriteInteger(kSecMDIChild, kKeyFormState, state);
    }
    event->accept();
    // The main window refreshes its toolbar once this window has gone.
    QMetaObject::invokeMethod(&m_main, [main = &m_main] { main->UpdateToolbarForActiveChild(); }, Qt::QueuedConnection);
}

std::string TReportWindowBase::LogName() const
{
    return objectName().toStdString();
}

bool TReportWindowBase::ReportShowsRows() const
{
    return !Busy() && !m_model.Empty() && m_model.pCountDisplayed() > 0;
}

bool TReportWindowBase::RowsSelected() const
{
    return !Busy() && !m_model.Empty() && m_view->selectedCount() > 0;
}

void TReportWindowBase::ResetSwitcherPanel()
{
    if (TfrmSwSts* panel = fSwitcherPanel(m_main))
        panel->ResetSwitcherPanel();
}

// ---- caption, status, configuration ------------------------------------------------------

void TReportWindowBase::SetReportCaption(const QString& caption)
{
    // The main window's prefixes end in a blank already; no second one is added.
    const bool blank = m_captionPrefix.isEmpty() || m_captionPrefix.back().isSpace();
    setWindowTitle(m_captionPrefix + (blank ? QString() : QStringLiteral(" ")) + caption);
}

void TReportWindowBase::ShowStatus(int indicator, const QString& message, std::optional<std::size_t> records)
{
    QString recordsText, shownText;
    if (records) {
        recordsText = Latin(kStatusRecords) + QString::number(qulonglong(*records));
        shownText = Latin(kStatusDisplayed) + QString::number(qulonglong(m_model.pCountDisplayed()));
    }
    if (TMainStatusBar* bar = m_main.MainStatusBar())
        bar->SetStatusInfo(m_traits.StatusKind, indicator, message, recordsText, shownText);
    m_main.UpdateToolbarForActiveChild();
}

std::string TReportWindowBase::UpdateConfigPrefix() const
{
    return LogName() + ":" + kUpdConfig;
}

const TGeneralDataRecord* TReportWindowBase::FindStationAgain(TLogLevel firstLevel, const char* goneSource,
                                                              const std::string& goneStart, bool renameModel)
{
    const std::string prefix = UpdateConfigPrefix();
    const std::string who = m_stationName.toStdString() + " [ " + m_stationGUID.toStdString() + " ]";
    pLogEvent(kReportLogSource, prefix + kLogOriginalStn + who, firstLevel);
    const int index = fFindStationByGUID(m_main.Stations(), m_stationGUID.toStdString());
    if (index < 0) {
        pLogEvent(goneSource, goneStart + kLogNoStation + who, llNormal);
        return nullptr;
    }
    const TGeneralDataRecord& station = m_main.Stations().Row(index);
    const QString name = FromStd(station.Text(scName));
    if (name != m_stationName) {
        m_stationName = name;
        if (renameModel)
            m_model.SetStationName(name.toStdString());
        pLogEvent(kReportLogSource, prefix + kLogStnRenamed + name.toStdString(), llNormal);
    }
    return &station;
}

// ---- menus ------------------------------------------------------------------------------------------

void TReportWindowBase::BuildMenuBar()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(Latin(m_traits.MenuBarName));
    m_menuBar->setNativeMenuBar(false);
    layout()->setMenuBar(m_menuBar);
}

QAction* TReportWindowBase::BuildFileMenu(const std::function<void(QMenu*)>& addOwn)
{
    m_mnuFile = m_menuBar->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    connect(AddItem(m_mnuFile, "mnuNewAuditReport", "New Audit Report in New Window"), &QAction::triggered, &m_main,
            &TfrmMDIMain::NewAuditReport);
    connect(AddItem(m_mnuFile, "mnuNewMDAuditReport", "New Multi-Day Audit Report in New Window"), &QAction::triggered,
            &m_main, &TfrmMDIMain::NewMultiDayAuditReport);
    addOwn(m_mnuFile);
    m_actPrint = AddItem(m_mnuFile, "mnuPrintReport", "Print Report");
    connect(m_actPrint, &QAction::triggered, this, [this] { pPrintReport(); });
    m_actSave = AddItem(m_mnuFile, "mnuSaveReport", "Save Report to File");
    connect(m_actSave, &QAction::triggered, &m_main, &TfrmMDIMain::DoSaveCommand);
    m_mnuFile->addSeparator();
    connect(AddItem(m_mnuFile, "mnuClose", "C&lose"), &QAction::triggered, this, [this] {
        if (QWidget* frame = parentWidget())
            frame->close();
        else
            close();
    });
    QAction* exit = AddItem(m_mnuFile, "mnuExit", "E&xit");
    exit->setShortcut(quitShortcut());
    exit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(exit, &QAction::triggered, &m_main, &QWidget::close);
    connect(m_mnuFile, &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });
    return exit;
}

QAction* TReportWindowBase::BeginEditMenu(bool maintWindowShortcut)
{
    m_mnuEdit = m_menuBar->addMenu(QStringLiteral("Edit"));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    connect(AddItem(m_mnuEdit, "mnuPreferences", "Preferences"), &QAction::triggered, &m_main,
            &TfrmMDIMain::DoPreferences);
    QAction* maint = AddItem(m_mnuEdit, "mnuTemplateMaint", "Report Template Maintenance");
    maint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    if (maintWindowShortcut)
        maint->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(maint, &QAction::triggered, this, [this] { pDoTemplateMaint(); });
    return maint;
}

void TReportWindowBase::AddDataViewsMenu(std::function<void()> viewsChanged)
{
    m_mnuDataViews = m_mnuEdit->addMenu(Latin(kDataViewsSubmenu));
    m_mnuDataViews->setObjectName(QStringLiteral("mnuDataViews"));
    m_dataViews = new TDataViewsMenu(m_mnuDataViews, m_model, *m_view, this, std::move(viewsChanged));
}

void TReportWindowBase::FinishEditMenu(const QList<QAction*>& shortcuts)
{
    m_actCopy = AddItem(m_mnuEdit, "mnuCopyRecords", "Copy Selected Records to Clipboard");
    m_actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addRuleCommand(m_mnuEdit, m_actCopy, [this] { return RowsSelected(); }, [this] { pCopyRecsToClipboard(); });
    // Shortcuts work while the window has the focus, not only with the menu open.
    addActions(QList<QAction*>(shortcuts) << m_actCopy);
}

void TReportWindowBase::BuildViewMenu(const std::function<void(QMenu*)>& addOwn)
{
    m_mnuView = m_menuBar->addMenu(QStringLiteral("&View"));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    addOwn(m_mnuView);
    m_actSwitcherPanel = AddItem(m_mnuView, "mnuSwitcherPanel", "Switcher Status Panel");
    m_actSwitcherPanel->setCheckable(true);
    connect(m_actSwitcherPanel, &QAction::triggered, this, [this](bool on) {
        m_main.SetSwitcherPanelWanted(on);
        if (QWidget* panel = m_main.SwitcherPanel())
            panel->setVisible(on);
    });
    m_actHideXs = AddItem(m_mnuView, "mnuHideXStudioRecID", "Hide XStudio RecID");
    m_actHideXs->setCheckable(true);
    connect(m_actHideXs, &QAction::triggered, this, [this](bool on) { SetHideXStudioRecID(on); });
    m_actShowUnknown = AddItem(m_mnuView, "mnuShowUnknownTypes", "Show Unknown Txn && Status Types");
    m_actShowUnknown->setCheckable(true);
    connect(m_actShowUnknown, &QAction::triggered, this, [this](bool on) { SetShowUnknownTypes(on); });
    m_mnuView->addSeparator();
    m_actShowToolbar = AddItem(m_mnuView, "mnuShowToolbar", "Show Toolbar");
    m_actShowToolbar->setCheckable(true);
    connect(m_actShowToolbar, &QAction::triggered, &m_main, &TfrmMDIMain::setToolbarShown);
    m_actTabbed = AddItem(m_mnuView, "mnuTabbedWindows", "Tabbed Windows");
    m_actTabbed->setCheckable(true);
    connect(m_actTabbed, &QAction::triggered, &m_main, &TfrmMDIMain::SetTabbedMDI);
    connect(m_mnuView, &QMenu::aboutToShow, this, &TReportWindowBase::UpdateViewMenu);
}

void TReportWindowBase::BuildHelpMenu(const std::function<void(QMenu*)>& addOwnTrouble)
{
    m_mnuHelp = m_menuBar->addMenu(QStringLiteral("Help"));
    m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* help = AddItem(m_mnuHelp, "mnuHelpContents", "Help");
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, &m_main, &TfrmMDIMain::showHelpContents);
    connect(AddItem(m_mnuHelp, "mnuWhatsNew", "What's New"), &QAction::triggered, &m_main,
            &TfrmMDIMain::showWhatsNew);
    m_actExtended = AddItem(m_mnuHelp, "mnuExtendedEventLogging", "Extended Event Logging");
    m_actExtended->setCheckable(true);
    connect(m_actExtended, &QAction::triggered, this, [](bool on) { pSetExtendedEventLogging(on); });
    QMenu* trouble = m_mnuHelp->addMenu(QStringLiteral("TroubleShooting"));
    trouble->setObjectName(QStringLiteral("mnuTroubleShooting"));
    m_actViewEventLog = AddItem(trouble, "mnuViewEventLog", "View Application Event Log");
    connect(m_actViewEventLog, &QAction::triggered, &m_main, &TfrmMDIMain::viewEventLog);
    connect(AddItem(trouble, "mnuTroubleShootingHelp", "TroubleShooting Help"), &QAction::triggered, &m_main,
            &TfrmMDIMain::showTroubleShootingHelp);
    addOwnTrouble(trouble);
    connect(AddItem(m_mnuHelp, "mnuResetDisplayDefaults", "Reset Display Defaults"), &QAction::triggered, this,
            &TReportWindowBase::pResetDisplayDefaults);
    m_mnuHelp->addSeparator();
    connect(AddItem(m_mnuHelp, "mnuAbout", "About"), &QAction::triggered, &m_main, &TfrmMDIMain::showAbout);
    connect(m_mnuHelp, &QMenu::aboutToShow, this, [this] { UpdateHelpMenu(); });
}

void TReportWindowBase::BuildPopup(const std::function<void(QMenu*)>& addOwn)
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(Latin(m_traits.PopupName));
    m_popCollapse = AddItem(m_popup, "puCollapseAll", "Collapse All Hours");
    connect(m_popCollapse, &QAction::triggered, m_view, &TOvcDataReportView::collapseAllGroups);
    m_popExpand = AddItem(m_popup, "puExpandAll", "Expand All Hours");
    connect(m_popExpand, &QAction::triggered, m_view, &TOvcDataReportView::expandAllGroups);
    m_popup->addSeparator();
    addOwn(m_popup);
    m_popCopy = AddItem(m_popup, "puCopyRecords", "Copy Selected Records to Clipboard");
    connect(m_popCopy, &QAction::triggered, this, [this] { pCopyRecsToClipboard(); });
    m_popSave = AddItem(m_popup, "puSaveReport", "Save Report to File");
    connect(m_popSave, &QAction::triggered, &m_main, &TfrmMDIMain::DoSaveCommand);
    m_popPrintAll = AddItem(m_popup, "puPrintAll", "Print Audit Report (All)");
    connect(m_popPrintAll, &QAction::triggered, &m_main, &TfrmMDIMain::PrintActive);
    m_popPrintSelected = AddItem(m_popup, "puPrintSelected", "Print Selected Records Only");
    connect(m_popPrintSelected, &QAction::triggered, this, [this] { pPrintSelected(); });
    connect(m_popup, &QMenu::aboutToShow, this, &TReportWindowBase::UpdatePopup);

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

void TReportWindowBase::UpdateFileMenu()
{
    m_actSave->setEnabled(ReportShowsRows());
    m_actPrint->setEnabled(ReportShowsRows());
}

void TReportWindowBase::addRuleCommand(QMenu* menu, QAction* action, std::function<bool()> allowed,
                                       std::function<void()> run)
{
    connect(action, &QAction::triggered, this, [allowed, run] {
        if (allowed())
            run();
    });
    connect(menu, &QMenu::aboutToShow, this, [action, allowed] { action->setEnabled(allowed()); });
    connect(menu, &QMenu::aboutToHide, this, [action] { action->setEnabled(true); });
}

void TReportWindowBase::UpdateViewMenu()
{
    m_actShowToolbar->setChecked(m_main.toolbarShown());
    m_actTabbed->setChecked(m_main.TabbedMDI());
    m_actSwitcherPanel->setChecked(m_main.SwitcherPanelWanted());
}

void TReportWindowBase::UpdateHelpMenu()
{
    m_actExtended->setChecked(fExtendedEventLogging());
}

void TReportWindowBase::UpdatePopup()
{
    m_popPrintAll->setEnabled(ReportShowsRows());
    m_popSave->setEnabled(ReportShowsRows());
    m_popCollapse->setEnabled(m_view->hasGrouping());
    m_popExpand->setEnabled(m_view->hasGrouping());
    m_popPrintSelected->setEnabled(RowsSelected());
    m_popCopy->setEnabled(RowsSelected());
}

// ---- the lists ------------------------------------------------------------------------------------

void TReportWindowBase::LoadViewCombo()
{
    // One place for the view list: the model's views, built-in and user-defined.
    m_viewCombo->clear();
    for (const TReportViewDef& view : m_model.Views())
        m_viewCombo->addItem(FromStd(view.Title), FromStd(view.Name));
    SyncViewCombo();
}

void TReportWindowBase::SyncViewCombo()
{
    m_viewCombo->setCurrentIndex(m_viewCombo->findData(FromStd(m_model.ActiveView().Name)));
}

void TReportWindowBase::FillMaskCombo(const char* logSource, const std::string& logLine, TLogLevel level)
{
    const QString allCarts = FromStd(std::string(kAllCartsEntry));
    const QString remembered = m_masksCombo->currentIndex() >= 0 ? m_masksCombo->currentText() : allCarts;
    m_masksCombo->clear();
    const TGeneralDataSet& categories = m_main.Categories();
    for (int i = 0; i < categories.Count(); ++i)
        m_masksCombo->addItem(FromStd(categories.Row(i).Text(ccName)));
    m_masksCombo->insertItem(0, allCarts);
    m_masksCombo->setCurrentIndex(m_masksCombo->count() < 2 ? 0 : m_masksCombo->findText(remembered));
    pLogEvent(logSource, logLine, level);
}

QString TReportWindowBase::CurrentMaskName() const
{
    return m_masksCombo->currentIndex() >= 0 ? m_masksCombo->currentText() : QString();
}

void TReportWindowBase::SyncCartFilterCombo()
{
    const QString cart = FromStd(m_model.CartFilterName());
    m_masksCombo->setCurrentIndex(cart.isEmpty() ? -1 : m_masksCombo->findText(cart));
    m_masksCombo->setEnabled(m_model.CartFilterEnabled());
}

void TReportWindowBase::ChooseCartFilter(const QString& name)
{
    if (Busy())
        return;
    const int index = m_masksCombo->findText(name);
    m_masksCombo->setCurrentIndex(index);
    // Every view keeps its own sort in the model; the cart filter leaves it as it is.
    m_view->beginUpdate();
    m_model.pSetCartFilter(index >= 0 ? name.toStdString() : std::string());
    if (!m_traits.KeepsChangedMark)
        m_model.SetChangedSinceTemplate(false);
    m_view->endUpdate();
    pUpdateStatus();
}

QStringList TReportWindowBase::CartFilterNames() const
{
    QStringList names;
    for (int i = 0; i < m_masksCombo->count(); ++i)
        names << m_masksCombo->itemText(i);
    return names;
}

void TReportWindowBase::ViewSelected()
{
    pUpdateStatus();
    m_masksCombo->setEnabled(m_model.CartFilterEnabled());
}

// ---- printing, templates, display defaults ----------------------------------------------------------

TReportPrintInfo TReportWindowBase::CommonPrintInfo() const
{
    TReportPrintInfo info;
    info.StationName = m_stationName.toStdString();
    info.ViewTitle = m_model.ActiveView().Title;
    info.SortCaption = m_model.SortCaption();
    info.TxnTypes = m_model.Filter().TxnTypes;
    info.Statuses = m_model.Filter().StatusTypes;
    info.Channels = m_model.Filter().Channels;
    info.CartFilterName = m_model.CartFilterName();
    info.Now = NowAsDateTime();
    return info;
}

void TReportWindowBase::AskCustomTitle(TReportPrintInfo& info, bool multiDay)
{
    if (fIsBuiltInView(m_model.ActiveView().Name, multiDay))
        return;
    bool ok = false;
    const QString title = QInputDialog::getText(this, Latin(kPrintTitleCaption), Latin(kPrintTitlePrompt),
                                                QLineEdit::Normal, Latin(kPrintTitleDefault), &ok);
    if (ok) {
        info.HasCustomTitle = true;
        info.CustomTitle = title.toStdString();
    }
}

bool TReportWindowBase::PrintWithTexts(const TReportPrintInfo& info, int statusIndicator)
{
    TReportPrintCallbacks callbacks;
    callbacks.Header = [&info](int line, int) { return fPrintHeaderTexts(info, line); };
    callbacks.Footer = [&info](int line, int page) { return fPrintFooterTexts(info, line, page); };
    callbacks.PagePrinted = [this, statusIndicator](int page) {
        if (TMainStatusBar* bar = m_main.MainStatusBar())
            bar->SetStatusInfo(m_traits.StatusKind, statusIndicator, QString::fromStdString(fPrintingPageText(page)),
                               bar->panelText(TMainStatusBar::pnlRecords), bar->panelText(TMainStatusBar::pnlDisplayed));
    };
    return fPrintReportView(*m_view, m_printOptions, callbacks, this);
}

TReportTemplateSettings TReportWindowBase::TemplateSettings(const QString& currentTemplate) const
{
    TReportTemplateSettings settings = fReportTemplateSettings(m_model, CartFilterNames(), currentTemplate);
    settings.WindowName = objectName();
    return settings;
}

void TReportWindowBase::RunTemplateMaint(const QString& currentTemplate)
{
    TfrmMDIMain* main = &m_main;
    app::pDoTemplateMaint(this, m_main.Templates(), m_txnSelect, TemplateSettings(currentTemplate),
                          [main] { main->BroadcastTemplateChange(); });
}

void TReportWindowBase::pResetDisplayDefaults()
{
    TvxIniFile ini(SettingsPath());
    for (const TReportViewDef& view : m_model.Views())
        ini.EraseSection(m_traits.ColumnsSection + view.Name);
    m_main.ResetDisplayDefaults();
}

// ---- switcher details of a clicked row ---------------------------------------------------------

void TReportWindowBase::RowClicked(const QModelIndex&)
{
    if (Busy())
        return;
    const long position = m_view->currentPosition();
    if (position < 0)
        return;
    const std::vector<uint32_t>& order = m_model.DisplayOrder();
    if (std::size_t(position) >= order.size())
        return;
    const uint32_t row = order[std::size_t(position)];
    const auto state = fSwitcherRowFromMessage(FromStd(m_model.FieldText(row, rfAction)),
                                               FromStd(m_model.FieldText(row, rfAgency)));
    if (!state)
        return;
    if (TfrmSwSts* panel = fSwitcherPanel(m_main))
        panel->ShowSwitcherRow(state->RowIndex, state->Bits);
}

} // namespace tvx::app

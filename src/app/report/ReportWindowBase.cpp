// The parts the two report windows share: creation, the top panel and the
// list, showing, activation and closing, the common menus and the popup with
// their enabled rules, the view and cart filter lists, printing with the
// report's texts, template maintenance and the switcher details of a row.

#include "app/report/ReportWindowBase.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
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
#include <QScrollBar>
#include <QHeaderView>
#include <QCoreApplication>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/report/DataViewsMenu.h"
#include "app/report/SummaryPanel.h"
#include "app/report/TransactionFilterDialog.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/Startup.h"
#include "app/shell/SwitcherStatusPanel.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/StandardKeys.h"
#include "core/report/ReportPrintTexts.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

constexpr const char* kDataViewsSubmenu = "Data Views";

// The two count panels of the status bar: the records of the report, and those the current filters
// let through.
constexpr const char* kStatusRecords = "Records: ";
constexpr const char* kStatusDisplayed = "Displayed: ";

constexpr const char* kUpdConfig = "pUpdateConfiguration";
constexpr const char* kLogOriginalStation = " Original stn: ";
constexpr const char* kLogNoStation = " Unable to locate station: ";
constexpr const char* kLogStationRenamed = " StnName updated to: ";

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

// Where the summary panel's splitter stands: the report list's share of the
// height in thousandths; the list keeps at least a third.
constexpr const char* kSecSummaryPanel = "Summary Panel";
constexpr const char* kKeyListShare = "ListShare";
// A third of 1000 rounded up. It bounds the share both when the user drags the splitter and when a
// stored share is read back.
constexpr int kMinListShare = 334;

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QAction* addItem(QMenu* menu, const char* name, const char* text)
{
    QAction* action = menu->addAction(latin(text));
    action->setObjectName(latin(name));
    return action;
}

// The clock is read once and then split, so date and time belong to the same moment even around
// midnight.
DateTime nowAsDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return encodeDate(d.year(), d.month(), d.day()) + encodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// ---- creation, showing, activation, closing ----------------------------------------------

ReportWindowBase::ReportWindowBase(MainWindow& main, tvx::ReportKind kind, const ReportWindowTraits& traits,
                                     const char* objectName, QWidget* parent)
    : QWidget(parent), m_main(main), m_traits(traits), m_model(kind)
{
    // The object name is more than a label: logName() starts the window's log lines with it, and
    // templateSettings passes it on as the window name.
    setObjectName(latin(objectName));
    m_model.setCategories(&m_main.categories());
    // One filter dialog serves the window for its whole life; template maintenance is handed the
    // same one.
    m_txnSelect = new TransactionFilterDialog(this);
}

ReportWindowBase::~ReportWindowBase()
{
    if (m_view != nullptr) {
        // The windows' overrides are gone by now: nothing of the list may call back.
        disconnect(m_view, nullptr, this, nullptr);
        // The list is a child widget and is deleted by QWidget's destructor, which runs after the
        // member m_model is gone. It must let go of the model here, or it would be left pointing
        // at a destroyed object.
        m_view->setReport(nullptr);
    }
}

void ReportWindowBase::connectSignals()
{
    // Needs the list made in finishLayout, so this is called after the layout is complete.
    connect(m_view, &ReportView::viewSelected, this, &ReportWindowBase::viewSelected);
    connect(m_view, &ReportView::busyChanged, this, [this](bool viewBusy) {
        // While the window is busy with its report it keeps its own hourglass.
        if (busy())
            return;
        // Override cursors form a stack in Qt, so each cursor set when the list becomes busy needs
        // its own restore when the list is done.
        if (viewBusy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connect(m_view, &QAbstractItemView::clicked, this, &ReportWindowBase::rowClicked);
    // The MDI area reports the activation of any of its windows, and a null pointer when none is
    // active, so the handler first checks that the frame holds this very widget.
    connect(m_main.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub != nullptr && sub->widget() == this)
            activated();
    });
}

// First step of the layout. It creates the outer layout and the top panel and returns the panel's
// row, to which the caller may add its own controls before passing it to finishLayout.
// buildMenuBar also relies on the layout made here.
QHBoxLayout* ReportWindowBase::buildTopPanel()
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(2);

    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("pnlTop"));
    auto* row = new QHBoxLayout(m_top);
    // Makes one captioned list and stores it through the reference to the member pointer. The
    // caption is returned so that a caller can keep it, as is done for the template list only.
    const auto addList = [&](QComboBox*& box, const char* name, const char* label, const char* hint, int topic) {
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(latin(label), m_top);
        box = new QComboBox(m_top);
        box->setObjectName(latin(name));
        box->setToolTip(latin(hint));
        box->setEditable(false);
        box->setMinimumContentsLength(24);
        setHelpTopic(box, topic);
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

// Second step of the layout, using m_outer and m_top from buildTopPanel. It creates the list,
// which the data views menu, the popup and connectSignals all need, so it has to run before them.
void ReportWindowBase::finishLayout(QHBoxLayout* row, Qt::Alignment productAlignment)
{
    row->addStretch(1);
    m_product = new QLabel(latin(tvx::kProductName), m_top);
    m_product->setObjectName(QStringLiteral("lblProduct"));
    row->addWidget(m_product, 0, productAlignment);
    m_outer->addWidget(m_top);

    // The list, and under it the summary panel while it is asked for.
    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("SummarySplitter"));
    // Neither part can be dragged down to nothing, so hiding the summary is left to
    // setSummaryShown.
    m_split->setChildrenCollapsible(false);
    m_view = new ReportView(m_split);
    m_view->setObjectName(latin(m_traits.ReportListName));
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setReport(&m_model);
    setHelpTopic(m_view, kHelpReportList);
    m_summary = new SummaryPanel(m_split);
    m_summary->hide();
    m_split->setStretchFactor(0, 2);
    m_split->setStretchFactor(1, 3);
    m_outer->addWidget(m_split, 1);
    connect(m_summary, &SummaryPanel::rowsRequested, this, &ReportWindowBase::showRowsInList);
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_split->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // A total of zero would make the division below fail, and a hidden summary has no share
        // worth remembering.
        if (total <= 0 || !m_summary->isVisible())
            return;
        // The share is in thousandths. With heights of 200 and 800 it is 200, which is raised to
        // 334, and the parts are set back to 334 and 666. The second part is found by subtraction,
        // so rounding never loses a pixel. The share is stored after the limit was applied.
        int share = sizes.value(0) * 1000 / total;
        if (share < kMinListShare) {
            share = kMinListShare;
            m_split->setSizes({total * share / 1000, total - total * share / 1000});
        }
        IniFile(settingsPath()).writeInteger(kSecSummaryPanel, kKeyListShare, share);
    });
    // A refill, a filter or a cart filter resets the list: the summary follows once things settle.
    connect(m_view, &ReportView::rowsReset, this, [this] {
        // Several resets in a row lead to one refresh: the first sets the flag and queues the
        // work, and later ones return until it has run. The flag is cleared before refreshSummary,
        // so a reset during the refresh queues another. The timer is bound to this window and dies
        // with it.
        if (!summaryShown() || m_summaryPending)
            return;
        m_summaryPending = true;
        QTimer::singleShot(0, this, [this] {
            m_summaryPending = false;
            refreshSummary();
        });
    });

    // The activated signal comes only from a choice by the user. Filling or syncing the lists in
    // code therefore does not call these handlers.
    connect(m_viewCombo, &QComboBox::activated, this, [this](int) { chooseDataView(m_viewCombo->currentText()); });
    connect(m_masksCombo, &QComboBox::activated, this, [this](int) { chooseCartFilter(m_masksCombo->currentText()); });
}

void ReportWindowBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt also sends show events when a window comes back from being hidden, but the set-up below
    // must run just once, or it would reset the user's filters.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (MainStatusBar* bar = m_main.mainStatusBar())
        bar->bindLoadEvents(m_main.audit());
    const IniFile ini(settingsPath());
    m_hideXsRecID = ini.readBool(kSecAuditReport, kKeyHideXsRecID, false);
    m_showUnknown = ini.readBool(kSecAuditReport, kKeyShowUnknown, false);
    // Until endUpdate the list holds back, so the open filter sets and whatever prepareFirstShow
    // does are taken up together. The changed mark is cleared after the filter sets, because these
    // are starting values and not the user's doing.
    m_view->beginUpdate();
    m_model.setFilterSets(allTransactionTypes(), allStatusTypes(), allChannels());
    m_model.setChangedSinceTemplate(false);
    prepareFirstShow();
    m_view->endUpdate();
    // setChecked does not emit triggered, so showing the stored settings in the menu does not run
    // the commands behind them.
    m_actHideXs->setChecked(m_hideXsRecID);
    m_actShowUnknown->setChecked(m_showUnknown);
    const QList<QScreen*> screens = QGuiApplication::screens();
    m_main.placeSwitcherPanel(int(screens.indexOf(screen())));
}

void ReportWindowBase::activated()
{
    // Status bar, toolbar and switcher panel are shared by all report windows, so the one that
    // becomes active has to put its own state there. The panel may not exist yet; then only the
    // check mark is set.
    updateStatus(activationMessage());
    m_main.updateToolbarForActiveChild();
    m_actSwitcherPanel->setChecked(m_main.switcherPanelWanted());
    if (QWidget* panel = m_main.switcherPanel())
        panel->setVisible(m_main.switcherPanelWanted());
}

void ReportWindowBase::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, and nothing below has been touched by then.
    if (busy()) {
        // The report finishes first; its progress window keeps the user out meanwhile.
        event->ignore();
        return;
    }
    // Disconnected first, so that a view change during the rest of the closing cannot write to the
    // status bar after it was cleared.
    disconnect(m_view, &ReportView::viewSelected, this, &ReportWindowBase::viewSelected);
    if (MainStatusBar* bar = m_main.mainStatusBar())
        bar->setStatusInfo(m_traits.StatusKind, -1, {}, {}, {});
    logEvent(m_traits.CloseLogSource, logName() + m_traits.CloseLogText, llNormal);
    saveOnClose();
    // No failure pointer is passed: a store that cannot be written is logged, but no message box
    // holds up the closing.
    m_dataViews->saveStore();
    // The window state is kept only when display settings are to be saved and windows are not
    // shown as tabs. It is read from the parent frame, since the frame is what gets minimized or
    // maximized: 0 is normal, 1 minimized, 2 maximized.
    if (m_main.saveDisplaySettings() && !m_main.tabbedMDI()) {
        const QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
        const int state = frame->isMinimized() ? 1 : frame->isMaximized() ? 2 : 0;
        IniFile ini(settingsPath());
        ini.writeInteger(kSecMDIChild, kKeyFormState, state);
    }
    event->accept();
    // The main window refreshes its toolbar once this window has gone.
    QMetaObject::invokeMethod(&m_main, [main = &m_main] { main->updateToolbarForActiveChild(); }, Qt::QueuedConnection);
}

std::string ReportWindowBase::logName() const
{
    return objectName().toStdString();
}

// The common rule for saving and printing the whole report. A report can hold records and still
// show none, when the filters let nothing through.
bool ReportWindowBase::reportShowsRows() const
{
    return !busy() && !m_model.empty() && m_model.countDisplayed() > 0;
}

bool ReportWindowBase::rowsSelected() const
{
    return !busy() && !m_model.empty() && m_view->selectedCount() > 0;
}

void ReportWindowBase::resetSwitcherPanel()
{
    if (SwitcherStatusPanel* panel = findSwitcherPanel(m_main))
        panel->resetSwitcherPanel();
}

// ---- caption, status, configuration ------------------------------------------------------

void ReportWindowBase::setReportCaption(const QString& caption)
{
    // The main window's prefixes end in a blank already; no second one is added.
    const bool blank = m_captionPrefix.isEmpty() || m_captionPrefix.back().isSpace();
    setWindowTitle(m_captionPrefix + (blank ? QString() : QStringLiteral(" ")) + caption);
}

// Without a record count both count panels are emptied. With one, the total comes from the caller
// and the displayed count from the model. The toolbar is refreshed as well, so commands that
// depend on the report follow each status change.
void ReportWindowBase::showStatus(int indicator, const QString& message, std::optional<std::size_t> records)
{
    QString recordsText, shownText;
    if (records) {
        recordsText = latin(kStatusRecords) + QString::number(qulonglong(*records));
        shownText = latin(kStatusDisplayed) + QString::number(qulonglong(m_model.countDisplayed()));
    }
    if (MainStatusBar* bar = m_main.mainStatusBar())
        bar->setStatusInfo(m_traits.StatusKind, indicator, message, recordsText, shownText);
    m_main.updateToolbarForActiveChild();
}

std::string ReportWindowBase::updateConfigPrefix() const
{
    return logName() + ":" + kUpdConfig;
}

// Looks the station up by its GUID, so that it is found again after being renamed. The two gone
// arguments set the source and the start of the log line for a missing station, and firstLevel
// applies to the first line only. The pointer returned leads into the main window's station list,
// which keeps ownership; null means the station is no longer there.
const GeneralDataRecord* ReportWindowBase::findStationAgain(LogLevel firstLevel, const char* goneSource,
                                                              const std::string& goneStart, bool renameModel)
{
    const std::string prefix = updateConfigPrefix();
    // Built from the old name, so both this line and the one for a missing station show what the
    // window was using until now.
    const std::string who = m_stationName.toStdString() + " [ " + m_stationGUID.toStdString() + " ]";
    logEvent(kReportLogSource, prefix + kLogOriginalStation + who, firstLevel);
    const int index = findStationByGUID(m_main.stations(), m_stationGUID.toStdString());
    if (index < 0) {
        logEvent(goneSource, goneStart + kLogNoStation + who, llNormal);
        return nullptr;
    }
    const GeneralDataRecord& station = m_main.stations().row(index);
    const QString name = fromStd(station.text(scName));
    if (name != m_stationName) {
        m_stationName = name;
        if (renameModel)
            m_model.setStationName(name.toStdString());
        logEvent(kReportLogSource, prefix + kLogStationRenamed + name.toStdString(), llNormal);
    }
    return &station;
}

// ---- menus ------------------------------------------------------------------------------------------

void ReportWindowBase::buildMenuBar()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(latin(m_traits.MenuBarName));
    m_menuBar->setNativeMenuBar(false);
    // The menu bar sits in the window's own layout, so buildTopPanel must have created that layout
    // before.
    layout()->setMenuBar(m_menuBar);
}

QAction* ReportWindowBase::buildFileMenu(const std::function<void(QMenu*)>& addOwn)
{
    m_mnuFile = m_menuBar->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    connect(addItem(m_mnuFile, "mnuNewAuditReport", "New Audit Report in New Window"), &QAction::triggered, &m_main,
            &MainWindow::newAuditReport);
    connect(addItem(m_mnuFile, "mnuNewMDAuditReport", "New Multi-Day Audit Report in New Window"), &QAction::triggered,
            &m_main, &MainWindow::newMultiDayAuditReport);
    // The same command as the main window's, enabled with it.
    m_mnuFile->addAction(m_main.findAiredItemsAction());
    // The window's own items go in at this point, above Print and Save.
    addOwn(m_mnuFile);
    m_actPrint = addItem(m_mnuFile, "mnuPrintReport", "Print Report");
    connect(m_actPrint, &QAction::triggered, this, [this] { printCompleteReport(); });
    m_actSave = addItem(m_mnuFile, "mnuSaveReport", "Save Report to File");
    // Saving runs through the main window's command, which the popup uses as well, so both menus
    // take the same path.
    connect(m_actSave, &QAction::triggered, &m_main, &MainWindow::doSaveCommand);
    m_mnuFile->addSeparator();
    connect(addItem(m_mnuFile, "mnuClose", "C&lose"), &QAction::triggered, this, [this] {
        // Closing the MDI frame asks this widget in turn, so closeEvent still decides whether the
        // window may go while a report is running. Without a frame the widget is closed directly.
        if (QWidget* frame = parentWidget())
            frame->close();
        else
            close();
    });
    QAction* exit = addItem(m_mnuFile, "mnuExit", "E&xit");
    exit->setShortcut(quitShortcut());
    exit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(exit, &QAction::triggered, &m_main, &QWidget::close);
    connect(m_mnuFile, &QMenu::aboutToShow, this, [this] { updateFileMenu(); });
    // Returned so that the caller can pass it to finishEditMenu, which attaches the shortcuts to
    // the window.
    return exit;
}

QAction* ReportWindowBase::beginEditMenu(bool maintWindowShortcut)
{
    m_mnuEdit = m_menuBar->addMenu(QStringLiteral("Edit"));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    connect(addItem(m_mnuEdit, "mnuPreferences", "Preferences"), &QAction::triggered, &m_main,
            &MainWindow::doPreferences);
    QAction* maint = addItem(m_mnuEdit, "mnuTemplateMaint", "Report Template Maintenance");
    maint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Restricts Ctrl+M to this widget and its children when the caller asks for it; otherwise it
    // applies to the whole top-level window.
    if (maintWindowShortcut)
        maint->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(maint, &QAction::triggered, this, [this] { doTemplateMaint(); });
    return maint;
}

void ReportWindowBase::addDataViewsMenu(std::function<void()> viewsChanged)
{
    m_mnuDataViews = m_mnuEdit->addMenu(latin(kDataViewsSubmenu));
    m_mnuDataViews->setObjectName(QStringLiteral("mnuDataViews"));
    // The list is passed by reference, so m_view must exist by now. The object made here belongs
    // to the submenu.
    m_dataViews = new DataViewsMenu(m_mnuDataViews, m_model, *m_view, this, std::move(viewsChanged));
}

void ReportWindowBase::finishEditMenu(const QList<QAction*>& shortcuts)
{
    m_actCopy = addItem(m_mnuEdit, "mnuCopyRecords", "Copy Selected Records to Clipboard");
    m_actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addRuleCommand(m_mnuEdit, m_actCopy, [this] { return rowsSelected(); }, [this] { copyRecordsToClipboard(); });
    // Shortcuts work while the window has the focus, not only with the menu open.
    addActions(QList<QAction*>(shortcuts) << m_actCopy);
}

// Adds the window's own items first and the shared ones after them. The check marks of the shared
// items that other windows can change as well are set anew each time the menu opens, in
// updateViewMenu.
void ReportWindowBase::buildViewMenu(const std::function<void(QMenu*)>& addOwn)
{
    m_mnuView = m_menuBar->addMenu(QStringLiteral("&View"));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    addOwn(m_mnuView);
    m_actSummary = addItem(m_mnuView, "ViewSummaryItem", "Summary");
    m_actSummary->setCheckable(true);
    connect(m_actSummary, &QAction::triggered, this, &ReportWindowBase::setSummaryShown);
    m_actSwitcherPanel = addItem(m_mnuView, "mnuSwitcherPanel", "Switcher Status Panel");
    m_actSwitcherPanel->setCheckable(true);
    connect(m_actSwitcherPanel, &QAction::triggered, this, [this](bool on) {
        m_main.setSwitcherPanelWanted(on);
        if (QWidget* panel = m_main.switcherPanel())
            panel->setVisible(on);
    });
    m_actHideXs = addItem(m_mnuView, "mnuHideXStudioRecID", "Hide XStudio RecID");
    m_actHideXs->setCheckable(true);
    connect(m_actHideXs, &QAction::triggered, this, [this](bool on) { setHideXStudioRecID(on); });
    // A doubled ampersand shows as a single one; a lone one would mark a keyboard mnemonic.
    m_actShowUnknown = addItem(m_mnuView, "mnuShowUnknownTypes", "Show Unknown Txn && Status Types");
    m_actShowUnknown->setCheckable(true);
    connect(m_actShowUnknown, &QAction::triggered, this, [this](bool on) { setShowUnknownTypes(on); });
    m_mnuView->addSeparator();
    m_actShowToolbar = addItem(m_mnuView, "mnuShowToolbar", "Show Toolbar");
    m_actShowToolbar->setCheckable(true);
    connect(m_actShowToolbar, &QAction::triggered, &m_main, &MainWindow::setToolbarShown);
    m_actTabbed = addItem(m_mnuView, "mnuTabbedWindows", "Tabbed Windows");
    m_actTabbed->setCheckable(true);
    connect(m_actTabbed, &QAction::triggered, &m_main, &MainWindow::setTabbedMDI);
    connect(m_mnuView, &QMenu::aboutToShow, this, &ReportWindowBase::updateViewMenu);
}

void ReportWindowBase::buildHelpMenu(const std::function<void(QMenu*)>& addOwnTrouble)
{
    m_mnuHelp = m_menuBar->addMenu(QStringLiteral("Help"));
    m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* help = addItem(m_mnuHelp, "mnuHelpContents", "Help");
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, &m_main, &MainWindow::showHelpContents);
    connect(addItem(m_mnuHelp, "mnuWhatsNew", "What's New"), &QAction::triggered, &m_main,
            &MainWindow::showWhatsNew);
    m_actExtended = addItem(m_mnuHelp, "mnuExtendedEventLogging", "Extended Event Logging");
    m_actExtended->setCheckable(true);
    // The setting belongs to the program and not to this window, so the lambda captures nothing,
    // and updateHelpMenu reads the value back each time the menu opens.
    connect(m_actExtended, &QAction::triggered, this, [](bool on) { setExtendedEventLogging(on); });
    QMenu* trouble = m_mnuHelp->addMenu(QStringLiteral("TroubleShooting"));
    trouble->setObjectName(QStringLiteral("mnuTroubleShooting"));
    m_actViewEventLog = addItem(trouble, "mnuViewEventLog", "View Application Event Log");
    connect(m_actViewEventLog, &QAction::triggered, &m_main, &MainWindow::viewEventLog);
    connect(addItem(trouble, "mnuTroubleShootingHelp", "TroubleShooting Help"), &QAction::triggered, &m_main,
            &MainWindow::showTroubleShootingHelp);
    addOwnTrouble(trouble);
    connect(addItem(m_mnuHelp, "mnuResetDisplayDefaults", "Reset Display Defaults"), &QAction::triggered, this,
            &ReportWindowBase::resetDisplayDefaults);
    m_mnuHelp->addSeparator();
    connect(addItem(m_mnuHelp, "mnuAbout", "About"), &QAction::triggered, &m_main, &MainWindow::showAbout);
    connect(m_mnuHelp, &QMenu::aboutToShow, this, [this] { updateHelpMenu(); });
}

void ReportWindowBase::buildPopup(const std::function<void(QMenu*)>& addOwn)
{
    // The popup has actions of its own instead of sharing those of the menu bar. They carry no
    // shortcuts, so Ctrl+C still belongs to one action, and updatePopup can disable them without
    // touching the others.
    m_popup = new QMenu(this);
    m_popup->setObjectName(latin(m_traits.PopupName));
    m_popCollapse = addItem(m_popup, "puCollapseAll", "Collapse All Hours");
    connect(m_popCollapse, &QAction::triggered, m_view, &ReportView::collapseAllGroups);
    m_popExpand = addItem(m_popup, "puExpandAll", "Expand All Hours");
    connect(m_popExpand, &QAction::triggered, m_view, &ReportView::expandAllGroups);
    m_popup->addSeparator();
    addOwn(m_popup);
    m_popCopy = addItem(m_popup, "puCopyRecords", "Copy Selected Records to Clipboard");
    connect(m_popCopy, &QAction::triggered, this, [this] { copyRecordsToClipboard(); });
    m_popSave = addItem(m_popup, "puSaveReport", "Save Report to File");
    connect(m_popSave, &QAction::triggered, &m_main, &MainWindow::doSaveCommand);
    m_popPrintAll = addItem(m_popup, "puPrintAll", "Print Audit Report (All)");
    connect(m_popPrintAll, &QAction::triggered, &m_main, &MainWindow::printActive);
    m_popPrintSelected = addItem(m_popup, "puPrintSelected", "Print Selected Records Only");
    connect(m_popPrintSelected, &QAction::triggered, this, [this] { printSelected(); });
    connect(m_popup, &QMenu::aboutToShow, this, &ReportWindowBase::updatePopup);

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is relative to the viewport, so it is mapped from
    // there and not from the list widget, whose origin lies above the header.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

void ReportWindowBase::updateFileMenu()
{
    m_actSave->setEnabled(reportShowsRows());
    m_actPrint->setEnabled(reportShowsRows());
}

// Reports a finished save in the status bar. A multi-day save comes here once per daily file, with
// DailyIndex counting from 1 to DailyCount; a single file has a DailyCount of 0.
void ReportWindowBase::showSaved(const ReportSaveCall& call)
{
    const QFileInfo file(call.FileName);
    if (call.DailyCount > 0) {
        // The first file of a series starts the count anew. Only files that exist on disk are
        // counted, and the message waits for the last one: with three days of which one left no
        // file, it says that 2 daily files were saved.
        if (call.DailyIndex == 1)
            m_dailyFilesSaved = 0;
        if (file.exists())
            ++m_dailyFilesSaved;
        if (call.DailyIndex < call.DailyCount)
            return;
        // The last two texts go into one arg() call and are replaced in a single step, so a
        // percent sign followed by a digit in the folder name is not taken for a place marker.
        updateStatus(QStringLiteral("Saved %1 daily %2 to %3")
                         .arg(m_dailyFilesSaved)
                         .arg(m_dailyFilesSaved == 1 ? QStringLiteral("file") : QStringLiteral("files"),
                              QDir::toNativeSeparators(file.absolutePath())));
        return;
    }
    const std::size_t rows = ReportViewRowSource(m_model).rowCount();
    updateStatus(QStringLiteral("Saved %1 %2 to %3")
                     .arg(rows)
                     .arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
                          QDir::toNativeSeparators(file.absoluteFilePath())));
}

void ReportWindowBase::fitToColumns()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Only a normal MDI window can be resized here. Maximized, minimized and tabbed or frameless
    // ones skip to the fitting of the columns at the end.
    if (sub != nullptr && sub->mdiArea() != nullptr && !sub->isMaximized() && !sub->isMinimized()) {
        QMdiArea* area = sub->mdiArea();
        // The list's columns, its frame and scroll bar, and what the window
        // has around the list (frame, margins, the panels beside it).
        const QScrollBar* scroll = m_view->verticalScrollBar();
        // With columns of 900, a frame of 1 on either side and a scroll bar of 17, the list needs
        // 919. If the window is 40 wider than its list, needed becomes 959.
        const int list = m_view->header()->length() + 2 * m_view->frameWidth() + (scroll ? scroll->sizeHint().width() : 0);
        const int needed = list + (sub->width() - m_view->width());
        // The space from the window's left edge to the right edge of the MDI area. At x = 20 in an
        // area 800 wide this is 780, which is 179 short of 959.
        int room = area->viewport()->width() - sub->x();
        QWidget* main = area->window();
        if (needed > room && main != nullptr && !main->isMaximized() && !main->isFullScreen()) {
            // The main window grows toward the edges of its screen, no further.
            const QScreen* screen = main->screen();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            if (available.isValid()) {
                QRect frame = main->frameGeometry();
                // Grows by what is missing, but never beyond the width of the screen. The result
                // is zero or negative when the main window fills the screen already, and then
                // nothing is moved.
                const int grow = std::min(needed - room, available.width() - frame.width());
                if (grow > 0) {
                    // The right edge moves out first and stops at the edge of the screen; the left
                    // edge gives way for the rest. A frame from 100 to 1099 growing by 179 ends at
                    // 1278 and keeps its left edge at 100. On a screen that ends at 1199 the left
                    // edge moves to 1199 - 1000 - 179 + 1 = 21. The + 1 is there because
                    // QRect::right() is the last pixel inside.
                    const int right = std::min(frame.right() + grow, available.right());
                    const int left = std::max(available.left(), right - frame.width() - grow + 1);
                    main->move(left, frame.top());
                    main->resize(main->width() + grow, main->height());
                    // Lets the MDI area take on its new size; without this the room measured next
                    // would still be the old one.
                    QCoreApplication::processEvents();
                    room = area->viewport()->width() - sub->x();
                }
            }
        }
        if (needed > sub->width()) {
            // The window is only ever widened, and no further than the room there is. A window
            // that is already wide enough keeps its size.
            const int width = std::min(needed, room);
            if (width > sub->width())
                sub->resize(width, sub->height());
        }
        QCoreApplication::processEvents();
    }
    // What still does not fit is taken from the long free-text columns.
    m_view->fitColumnsToWidth(m_view->viewport()->width());
}

QString ReportWindowBase::printCompleteText() const
{
    // An empty printer name means that the pages went to a PDF file, so the text names that file
    // with its full path; otherwise it names the printer.
    const int pages = m_printOptions.PagesPrinted;
    const QString count = QStringLiteral("%1 %2").arg(pages).arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
    const QString where = m_printOptions.PrinterName.isEmpty()
        ? QStringLiteral("written to %1").arg(QDir::toNativeSeparators(QFileInfo(m_printOptions.PdfFileName).absoluteFilePath()))
        : QStringLiteral("sent to %1").arg(m_printOptions.PrinterName);
    return latin(kMsgPrintComplete) + QLatin1Char(' ') + count + QLatin1Char(' ') + where;
}

// Ties a command to a rule in two ways: the menu item is greyed while the menu is open, and the
// rule is tested again at the moment the command is triggered.
void ReportWindowBase::addRuleCommand(QMenu* menu, QAction* action, std::function<bool()> allowed,
                                       std::function<void()> run)
{
    connect(action, &QAction::triggered, this, [allowed, run] {
        if (allowed())
            run();
    });
    connect(menu, &QMenu::aboutToShow, this, [action, allowed] { action->setEnabled(allowed()); });
    // Qt does not fire the shortcut of a disabled action. The action is therefore enabled again
    // when the menu closes, or a shortcut would stay dead after the report had changed, until the
    // menu was opened once more.
    connect(menu, &QMenu::aboutToHide, this, [action] { action->setEnabled(true); });
}

void ReportWindowBase::updateViewMenu()
{
    // These states can be changed from outside this window's menu, so they are read anew whenever
    // the menu opens.
    m_actShowToolbar->setChecked(m_main.toolbarShown());
    m_actTabbed->setChecked(m_main.tabbedMDI());
    m_actSwitcherPanel->setChecked(m_main.switcherPanelWanted());
    m_actSummary->setChecked(summaryShown());
}

void ReportWindowBase::updateHelpMenu()
{
    m_actExtended->setChecked(extendedEventLogging());
}

void ReportWindowBase::updatePopup()
{
    m_popPrintAll->setEnabled(reportShowsRows());
    m_popSave->setEnabled(reportShowsRows());
    m_popCollapse->setEnabled(m_view->hasGrouping());
    m_popExpand->setEnabled(m_view->hasGrouping());
    m_popPrintSelected->setEnabled(rowsSelected());
    m_popCopy->setEnabled(rowsSelected());
}

// ---- the lists ------------------------------------------------------------------------------------

void ReportWindowBase::loadViewCombo()
{
    // One place for the view list: the model's views, built-in and user-defined.
    m_viewCombo->clear();
    // Each entry shows the title and carries the view's internal name as its data. Lookups go by
    // the name, so they do not depend on what the user called the view.
    for (const ReportViewDef& view : m_model.views())
        m_viewCombo->addItem(fromStd(view.Title), fromStd(view.Name));
    syncViewCombo();
}

void ReportWindowBase::syncViewCombo()
{
    // If the name is not in the list, findData gives -1 and the list shows no selection.
    m_viewCombo->setCurrentIndex(m_viewCombo->findData(fromStd(m_model.activeView().Name)));
}

void ReportWindowBase::fillMaskCombo(const char* logSource, const std::string& logLine, LogLevel level)
{
    const QString allCarts = fromStd(std::string(kAllCartsEntry));
    // Remembered by text and not by index, since categories may have been added or removed by the
    // time the list is filled again. With nothing selected, the entry for all carts is taken.
    const QString remembered = m_masksCombo->currentIndex() >= 0 ? m_masksCombo->currentText() : allCarts;
    m_masksCombo->clear();
    const GeneralDataSet& categories = m_main.categories();
    for (int i = 0; i < categories.count(); ++i)
        m_masksCombo->addItem(fromStd(categories.row(i).text(ccName)));
    m_masksCombo->insertItem(0, allCarts);
    // With no categories the entry for all carts is the only one and is selected. Otherwise the
    // remembered text is looked for; if its category is gone, the index is -1 and nothing is
    // selected.
    m_masksCombo->setCurrentIndex(m_masksCombo->count() < 2 ? 0 : m_masksCombo->findText(remembered));
    logEvent(logSource, logLine, level);
}

QString ReportWindowBase::currentMaskName() const
{
    return m_masksCombo->currentIndex() >= 0 ? m_masksCombo->currentText() : QString();
}

void ReportWindowBase::syncCartFilterCombo()
{
    const QString cart = fromStd(m_model.cartFilterName());
    // Only brings the list in line with the model and changes no filter. An empty filter name in
    // the model shows as no selection.
    m_masksCombo->setCurrentIndex(cart.isEmpty() ? -1 : m_masksCombo->findText(cart));
    m_masksCombo->setEnabled(m_model.cartFilterEnabled());
}

void ReportWindowBase::chooseCartFilter(const QString& name)
{
    if (busy())
        return;
    // The name may also come from a caller other than the list itself, so the list is set to
    // match. A name that is not in the list clears the selection, and the model then gets an empty
    // filter name.
    const int index = m_masksCombo->findText(name);
    m_masksCombo->setCurrentIndex(index);
    // Every view keeps its own sort in the model; the cart filter leaves it as it is.
    m_view->beginUpdate();
    m_model.setCartFilter(index >= 0 ? name.toStdString() : std::string());
    // Depending on the window's traits, choosing a cart filter either leaves the changed mark as
    // it is or clears it.
    if (!m_traits.KeepsChangedMark)
        m_model.setChangedSinceTemplate(false);
    m_view->endUpdate();
    updateStatus();
}

QStringList ReportWindowBase::cartFilterNames() const
{
    QStringList names;
    for (int i = 0; i < m_masksCombo->count(); ++i)
        names << m_masksCombo->itemText(i);
    return names;
}

void ReportWindowBase::viewSelected()
{
    updateStatus();
    // Whether a cart filter can be used depends on the view, so the list is enabled or disabled
    // with every view change.
    m_masksCombo->setEnabled(m_model.cartFilterEnabled());
}

// ---- printing, templates, display defaults ----------------------------------------------------------

ReportPrintInfo ReportWindowBase::commonPrintInfo() const
{
    ReportPrintInfo info;
    info.StationName = m_stationName.toStdString();
    info.ViewTitle = m_model.activeView().Title;
    info.SortCaption = m_model.sortCaption();
    info.TransactionTypes = m_model.filter().TransactionTypes;
    info.Statuses = m_model.filter().StatusTypes;
    info.Channels = m_model.filter().Channels;
    info.CartFilterName = m_model.cartFilterName();
    info.Now = nowAsDateTime();
    return info;
}

void ReportWindowBase::askCustomTitle(ReportPrintInfo& info, bool multiDay)
{
    // Built-in views print under their own titles, so only user-defined ones lead to the question.
    // Cancelling it leaves info unchanged and does not stop the printing.
    if (isBuiltInViewName(m_model.activeView().Name, multiDay))
        return;
    bool ok = false;
    const QString title = QInputDialog::getText(this, latin(kPrintTitleCaption), latin(kPrintTitlePrompt),
                                                QLineEdit::Normal, latin(kPrintTitleDefault), &ok);
    if (ok) {
        info.HasCustomTitle = true;
        info.CustomTitle = title.toStdString();
    }
}

bool ReportWindowBase::printWithTexts(const ReportPrintInfo& info, int statusIndicator)
{
    ReportPrintCallbacks callbacks;
    // The view and sort printed are those active while the pages are drawn
    // (the print dialog may choose another view than the list shows).
    callbacks.Header = [this, &info](int line, int, int) {
        ReportPrintInfo printed = info;
        printed.ViewTitle = m_model.activeView().Title;
        printed.SortCaption = m_model.sortCaption();
        return printHeaderTexts(printed, line);
    };
    callbacks.Footer = [&info](int line, int page, int pageCount) { return printFooterTexts(info, line, page, pageCount); };
    // The status bar call sets all its panels at once, so the current record counts are read and
    // handed back, which keeps them in place while the page number changes.
    callbacks.PagePrinted = [this, statusIndicator](int page) {
        if (MainStatusBar* bar = m_main.mainStatusBar())
            bar->setStatusInfo(m_traits.StatusKind, statusIndicator, QString::fromStdString(printingPageText(page)),
                               bar->panelText(MainStatusBar::pnlRecords), bar->panelText(MainStatusBar::pnlDisplayed));
    };
    return printReportWithDialog(*m_view, m_printOptions, callbacks, this, print::reportPdfInfo(info));
}

ReportTemplateSettings ReportWindowBase::templateSettings(const QString& currentTemplate) const
{
    ReportTemplateSettings settings = reportTemplateSettings(m_model, cartFilterNames(), currentTemplate);
    settings.WindowName = objectName();
    return settings;
}

void ReportWindowBase::runTemplateMaint(const QString& currentTemplate)
{
    MainWindow* main = &m_main;
    // The callback holds the main window and not this one, so it does not depend on how long this
    // window lives.
    app::doTemplateMaint(this, m_main.templates(), m_txnSelect, templateSettings(currentTemplate),
                          [main] { main->broadcastTemplateChange(); });
}

void ReportWindowBase::resetDisplayDefaults()
{
    IniFile ini(settingsPath());
    // Column settings are stored in one section per view, named by the traits' prefix and the
    // view's internal name. The sections of all views in the model are erased, user-defined ones
    // included, before the main window resets its own defaults.
    for (const ReportViewDef& view : m_model.views())
        ini.eraseSection(m_traits.ColumnsSection + view.Name);
    m_main.resetDisplayDefaults();
}

// ---- switcher details of a clicked row ---------------------------------------------------------

// ---- summary ---------------------------------------------------------------------------------

bool ReportWindowBase::summaryShown() const
{
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the whole window is not on screen, and the summary would then count as switched off.
    return m_summary != nullptr && !m_summary->isHidden();
}

void ReportWindowBase::setSummaryShown(bool shown)
{
    if (m_summary == nullptr)
        return;
    // The panel has to be visible before the refresh, because refreshSummary returns at once while
    // it is hidden.
    m_summary->setVisible(shown);
    if (m_actSummary)
        m_actSummary->setChecked(shown);
    if (shown) {
        refreshSummary();
        // The list keeps the share the user last gave it, and never less than a third.
        const int share = std::clamp(IniFile(settingsPath()).readInteger(kSecSummaryPanel, kKeyListShare, 400),
                                     kMinListShare, 1000 - kMinListShare);
        const int height = m_split->height();
        m_split->setSizes({height * share / 1000, height - height * share / 1000});
    }
    m_main.updateToolbarForActiveChild();
}

QString ReportWindowBase::summaryTitle() const
{
    return QStringLiteral("%1  -  %2 rows").arg(windowTitle()).arg(m_model.countDisplayed());
}

void ReportWindowBase::refreshSummary()
{
    // Costs nothing while the panel is hidden, so callers need not check first. While the window
    // is busy the summary keeps its last contents.
    if (!summaryShown() || busy())
        return;
    if (m_model.empty()) {
        // An empty report clears the panel, so that figures of an earlier report do not stay in
        // view.
        m_summary->clearSummary();
        return;
    }
    m_summary->showSummary(m_model, m_main.categories(), summarizeReport(m_model, m_main.categories(), summaryRange()),
                           summaryTitle());
}

// Selects the rows behind a figure of the summary. The numbers passed in are rows of the model,
// while the list is addressed by position, so they are translated through the display order.
void ReportWindowBase::showRowsInList(const std::vector<uint32_t>& rows)
{
    if (rows.empty() || busy())
        return;
    // One mark per model row lets a single pass over the display order find the positions, in list
    // order. With rows 2 and 4 wanted and a display order of 4, 0, 2 the positions are 0 and 2.
    // Numbers beyond the model are skipped, and rows hidden by a filter have no position.
    std::vector<bool> wanted(m_model.rowCount(), false);
    for (const uint32_t r : rows)
        if (r < wanted.size())
            wanted[r] = true;
    std::vector<std::size_t> positions;
    const std::vector<uint32_t>& order = m_model.displayOrder();
    for (std::size_t p = 0; p < order.size(); ++p)
        if (wanted[order[p]])
            positions.push_back(p);
    if (positions.empty())
        return;
    // The first match becomes the current row before the selection is made, because moving the
    // current item in a Qt view can replace the selection.
    m_view->setCurrentPosition(long(positions.front()));
    m_view->selectPositions(positions);
    m_view->setFocus();
}

void ReportWindowBase::rowClicked(const QModelIndex&)
{
    if (busy())
        return;
    // The list gives a position in its display order, and -1 or less means that no row is current.
    // The bounds test below guards against a position outside the order.
    const long position = m_view->currentPosition();
    if (position < 0)
        return;
    const std::vector<uint32_t>& order = m_model.displayOrder();
    if (std::size_t(position) >= order.size())
        return;
    const uint32_t row = order[std::size_t(position)];
    // The row's action and agency texts are tried as a switcher message. Most of the work is done
    // there: rows that are no such message give no state, and the panel keeps what it shows.
    const auto state = switcherRowFromMessage(fromStd(m_model.fieldText(row, rfAction)),
                                               fromStd(m_model.fieldText(row, rfAgency)));
    if (!state)
        return;
    if (SwitcherStatusPanel* panel = findSwitcherPanel(m_main))
        panel->showSwitcherRow(state->RowIndex, state->Bits);
}

} // namespace tvx::app

/*
 * Runs the application's main window: it starts settings, logging, templates and stations, hosts
 * the report windows in an MDI area and routes menu and toolbar commands to the active one. Report
 * windows are reached only through ReportWindowInterface, and their creation, the preferences
 * dialog, the switcher panel and saving come from callables that may be empty. Activating another
 * child swaps the menus in the menu bar, sets the toolbar from the report's state and renews the
 * caption, and these steps also run by hand where that state changes without an activation. The
 * settings file is the shared store: it is read at start and after preferences, and the display
 * part is written back when the window closes. Construction order matters, because actions must
 * exist before the menus and toolbar that show them, and teardown ends with the log.
 */
#include "app/shell/MainWindow.h"

#include <QAction>
#include <QIcon>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <QToolBar>
#include <QWhatsThis>

#include "app/eventlog/EventLogViewer.h"
#include "app/settings/PasswordDialog.h"
#include "app/shell/AboutBox.h"
#include "app/widgets/CommandIcons.h"
#include "app/shell/BusyWindow.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/Placement.h"
#include "app/shell/SplashScreen.h"
#include "app/shell/MainStatusBar.h"
#include "app/shell/SystemInfo.h"
#include "app/shell/Startup.h"
#include "app/shell/ToolbarState.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/StandardKeys.h"
#include "core/engine/AuditEngine.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Password.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

// Menu and command texts.
constexpr const char* kMnuFile = "&File";
constexpr const char* kMnuEdit = "Edit";
constexpr const char* kMnuView = "View";
constexpr const char* kMnuWindows = "&Windows";
constexpr const char* kMnuHelp = "Help";
constexpr const char* kMnuTroubleShooting = "TroubleShooting";
constexpr const char* kCmdNewAuditReport = "New Audit Report";
constexpr const char* kCmdNewMultiDayAuditReport = "New Multi-Day Audit Report";
constexpr const char* kHintNewAuditReport = "New Audit Report (new window)";
constexpr const char* kHintNewMultiDayAuditReport = "New Multi-Day Audit Report (new window)";
constexpr const char* kCmdFindAiredItems = "Find Aired Items";
constexpr const char* kHintFindAiredItems = "Find Aired Items (where and when a cart, customer or agency aired)";
constexpr const char* kCmdOpen = "Open";
constexpr const char* kCmdSummary = "Summary";
constexpr const char* kHintSummary = "Summary: the report at a glance";
constexpr const char* kCmdFollowLive = "Follow Live";
constexpr const char* kHintFollowLive = "Follow Live: show records as the automation writes them";
constexpr const char* kCmdPrint = "Print";
constexpr const char* kCmdSave = "Save";
constexpr const char* kCmdSaveTemplate = "Save Settings as Template";
constexpr const char* kCmdExit = "E&xit";
constexpr const char* kCmdPreferences = "Preferences";
constexpr const char* kCmdShowToolbar = "Show Toolbar";
constexpr const char* kCmdTabbed = "Tabbed Windows";
constexpr const char* kCmdCascade = "&Cascade";
constexpr const char* kCmdArrange = "&Arrange";
constexpr const char* kCmdMinimizeAll = "&Minimize All";
constexpr const char* kCmdTileHorizontally = "Tile &Horizontally";
constexpr const char* kCmdTileVertically = "&Tile Vertically";
constexpr const char* kCmdContents = "&Contents";
constexpr const char* kCmdWhatsNew = "What's New";
constexpr const char* kCmdExtended = "Extended Event Logging";
constexpr const char* kCmdViewEventLog = "View Application Event Log";
constexpr const char* kCmdTroubleShootingHelp = "TroubleShooting Help";
constexpr const char* kCmdResetDisplay = "Reset Display Defaults";
constexpr const char* kCmdAbout = "About";
constexpr const char* kCmdWhatsThis = "What's This?";
constexpr const char* kHintWhatsThis = "Invoke \"What's This?\" help";
constexpr const char* kCaptionSeparator = " - ";

// A null widget gives null, so callers can pass activeReportWindow() straight in and test only the
// result. The cast goes sideways from QWidget to the interface, which is why it has to be dynamic.
ReportWindowInterface* asReport(QWidget* widget)
{
    return dynamic_cast<ReportWindowInterface*>(widget);
}

// The parent owns the action. The object name is an identifier separate from the visible text, so
// a text can change without disturbing code that looks an action up by name.
QAction* makeAction(QObject* parent, const char* name, const char* text)
{
    auto* action = new QAction(QString::fromLatin1(text), parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The tool tip shows at the toolbar button, while the status tip appears in the status bar's
// message panel as the pointer passes over the menu entry or button.
void setHint(QAction* action, const char* hint)
{
    action->setToolTip(QString::fromLatin1(hint));
    action->setStatusTip(QString::fromLatin1(hint));
}

// Keeps context help off for the life of a modal step, on every path.
class ContextHelpOff final {
public:
    // A What's This mode already running is left first, because clearing the flag only stops
    // ActionWhatsThis from starting a new one.
    explicit ContextHelpOff(bool& flag) : m_flag(flag)
    {
        QWhatsThis::leaveWhatsThisMode();
        m_flag = false;
    }
    // Sets the flag to true instead of restoring its earlier value, so these guards must not be
    // nested: the end of an inner one would turn context help on while the outer step is still
    // running.
    ~ContextHelpOff() { m_flag = true; }
    ContextHelpOff(const ContextHelpOff&) = delete;
    ContextHelpOff& operator=(const ContextHelpOff&) = delete;

private:
    // A reference to the window's own flag, so the guard has to end before the window does. Its
    // uses here are locals inside member functions.
    bool& m_flag;
};

} // namespace

// A null engine is replaced by a new one, so m_audit is set from here on and the template database
// below can be given its raw pointer.
MainWindow::MainWindow(std::unique_ptr<tvx::AuditEngine> audit, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      m_audit(audit ? std::move(audit) : std::make_unique<tvx::AuditEngine>()),
      m_arguments(arguments)
{
    setObjectName(QStringLiteral("frmMDIMain"));
    setWindowTitle(QString::fromLatin1(kMainCaption));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setDocumentMode(true);
    setCentralWidget(m_mdiArea);

    // The status bar holds its panel hints and shows the hint of the panel
    // under the pointer.
    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);

    // The order is fixed: the menus and the toolbar add actions made by createActions, and
    // setTabbedMDI and setNoReportState further down use those actions, the toolbar and the status
    // bar.
    createActions();
    createMenus();
    createToolbar();

    m_helpFile = QString::fromStdString(programFolder()) + QLatin1Char('/') + QString::fromLatin1(kHelpFileName);
    // A damaged settings file is kept aside and read as far as it is valid;
    // the user is told once the event loop runs.
    const std::string settingsDamage = repairDamagedSettingsFile(settingsPath());
    // Opened only after the repair step, so that the values read below come from the file as the
    // repair left it.
    const IniFile ini(settingsPath());

    setExtendedEventLogging(false);
    setLogDetailLevel(llNormal);

    // Goes through the setter so that the view mode, the check mark in the View menu and the
    // caption agree from the start.
    setTabbedMDI(ini.readBool(kSecMDIMainUI, kKeyTabbedMDI, false));

    // The level is worked out from the value just set, before the loop touches extended logging,
    // and is applied after the loop. The level the switches ask for therefore stands whatever
    // setExtendedEventLogging does to it.
    const int levelAfterSwitches = logLevelAfterSwitches(logDetailLevel(), m_arguments);
    // Starts at 1 because entry 0 of the argument list is, by convention, the program itself.
    for (int i = 1; i < m_arguments.size(); ++i)
        if (isDebugSwitch(m_arguments.at(i)))
            setExtendedEventLogging(true);
    setLogDetailLevel(levelAfterSwitches);

    // The log opens only after the switches have been read, since it is handed the extended
    // logging setting as it stands at this moment.
    startEventLog(programFolder() + "/" + kEventLogFileName,
                   ini.readInteger(kSecGeneral, kKeyEventLogMaxSize, kDefEventLogMaxSize), extendedEventLogging());

    logStartupReport();

    // A settings write that fails is told once (the core logs it); the box
    // waits for the event loop, as writes happen in the middle of commands.
    setSettingsWriteFailureHandler([this](const std::string& message) {
        // With this window as the context object, Qt drops a box still waiting in the queue if the
        // window has been destroyed by then.
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(message)] { messageBox(text, MessageType::Warning, mbOK, this); },
            Qt::QueuedConnection);
    });

    if (!settingsDamage.empty())
        QMetaObject::invokeMethod(
            this,
            [this, text = QString::fromStdString(settingsDamage)] { messageBox(text, MessageType::Warning, mbOK, this); },
            Qt::QueuedConnection);

    // The database keeps company with the engine through a raw pointer, so the engine must outlive
    // it; the destructor resets the two in that order.
    m_templates = std::make_unique<TemplateDatabase>(templateFilePath(programFolder()), m_audit.get());
    loadTemplateArray(*m_templates);

    setNoReportState();
    assignHelpContexts();

    m_switcherPanelWanted = ini.readBool(kSecMDIMainUI, kKeyStatusPanel, false);
    m_defaultStationGUID = QString::fromStdString(ini.readString(kGeneralSection, kDefaultStationGUIDKey, kNullGUID));
    m_defaultStationName = QString::fromStdString(ini.readString(kGeneralSection, kDefaultStationKey, kUnknownStationName));

    // setNoReportState clears the status bar only when the toolbar state asks for it; this call
    // gives the bar its empty start in every case.
    m_statusBar->setStatusInfo(skNoReport, -1, {}, {}, {});

    loadCategories();
    loadStations();

    // Connected last, so an activation can only run these steps on a window whose menus, toolbar
    // and settings are complete. The menus do not depend on the caption or toolbar, but the three
    // belong together: leaving one out would show the previous report's state.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        mergeChildMenus();
        updateToolbarForActiveChild();
        updateCaption();
    });
}

MainWindow::~MainWindow()
{
    // The handler installed by the constructor captures this window, so it is taken out before
    // anything is torn down; a settings write failing later would otherwise call into a destroyed
    // object.
    setSettingsWriteFailureHandler(nullptr);
    delete m_splash;
    delete m_busy;
    delete m_switcherPanel;
    // The report windows go first, so that their closing lines still reach the log.
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    // Deleting skips the close event, so a report cannot refuse at this point. The list is a copy,
    // which lets the area's own list shrink while the loop runs.
    for (QMdiSubWindow* child : children)
        delete child;
    // The templates were built on the engine's pointer and therefore go before it. The log is
    // stopped at the very end, after the last object that could still write to it.
    m_templates.reset();
    m_audit.reset();
    m_categories.clear();
    m_stations.clear();
    stopEventLog();
}

// The destructor deletes the splash screen set here, so it must have been created with new.
void MainWindow::setSplash(SplashScreen* splash)
{
    m_splash = splash;
}

// ---- creation --------------------------------------------------------------

void MainWindow::createActions()
{
    // The checkable actions below are connected to triggered, which Qt emits when the user
    // activates an action but not on setChecked. The code can therefore bring a check mark in line
    // with the real state without calling the command again.
    QStyle* st = style();
    m_actNewAuditReport = makeAction(this, "ActionNewAuditReport", kCmdNewAuditReport);
    m_actNewAuditReport->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    setHint(m_actNewAuditReport, kHintNewAuditReport);
    connect(m_actNewAuditReport, &QAction::triggered, this, &MainWindow::newAuditReport);

    m_actNewMultiDayAuditReport = makeAction(this, "ActionNewMultiDayAuditReport", kCmdNewMultiDayAuditReport);
    m_actNewMultiDayAuditReport->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    setHint(m_actNewMultiDayAuditReport, kHintNewMultiDayAuditReport);
    connect(m_actNewMultiDayAuditReport, &QAction::triggered, this, &MainWindow::newMultiDayAuditReport);

    m_actFindAiredItems = makeAction(this, "ActionFindAiredItems", kCmdFindAiredItems);
    m_actFindAiredItems->setIcon(findCommandIcon());
    setHint(m_actFindAiredItems, kHintFindAiredItems);
    // Stays disabled until setFindAiredItemsCommand supplies a command to run.
    m_actFindAiredItems->setEnabled(false);
    connect(m_actFindAiredItems, &QAction::triggered, this, &MainWindow::findAiredItems);

    m_actOpen = makeAction(this, "ActionOpenLogorAdt", kCmdOpen);
    m_actOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    connect(m_actOpen, &QAction::triggered, this, &MainWindow::openOrGenerate);

    m_actPrint = makeAction(this, "ActionPrintLogOrAudit", kCmdPrint);
    m_actPrint->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(m_actPrint, &QAction::triggered, this, &MainWindow::printActive);

    m_actSave = makeAction(this, "ActionSaveLogOrAdt", kCmdSave);
    m_actSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_actSave, &QAction::triggered, this, &MainWindow::doSaveCommand);

    m_actSaveTemplate = makeAction(this, "ActionSaveTemplate", kCmdSaveTemplate);
    m_actSaveTemplate->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    connect(m_actSaveTemplate, &QAction::triggered, this, &MainWindow::saveTemplateActive);

    m_actSummary = makeAction(this, "ActionSummary", kCmdSummary);
    m_actSummary->setIcon(summaryCommandIcon());
    m_actSummary->setCheckable(true);
    setHint(m_actSummary, kHintSummary);
    connect(m_actSummary, &QAction::triggered, this, &MainWindow::toggleSummaryActive);

    m_actFollowLive = makeAction(this, "ActionFollowLive", kCmdFollowLive);
    m_actFollowLive->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    m_actFollowLive->setCheckable(true);
    setHint(m_actFollowLive, kHintFollowLive);
    connect(m_actFollowLive, &QAction::triggered, this, &MainWindow::toggleFollowLiveActive);

    m_actWhatsThis = makeAction(this, "ActionWhatsThis", kCmdWhatsThis);
    m_actWhatsThis->setIcon(st->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    setHint(m_actWhatsThis, kHintWhatsThis);
    // The flag is tested at the moment of the click, so the action does nothing while a
    // ContextHelpOff guard is alive.
    connect(m_actWhatsThis, &QAction::triggered, this, [this] {
        if (m_contextHelpEnabled)
            QWhatsThis::enterWhatsThisMode();
    });

    m_actHelp = makeAction(this, "ActionHelp", kMnuHelp);
    m_actHelp->setIcon(st->standardIcon(QStyle::SP_DialogHelpButton));
    connect(m_actHelp, &QAction::triggered, this, &MainWindow::showHelpContents);

    m_actExit = makeAction(this, "mnuExit", kCmdExit);
    m_actExit->setShortcut(quitShortcut());
    // Leaves by way of closeEvent, so Exit asks the report windows and saves the display settings
    // just like the window's close button.
    connect(m_actExit, &QAction::triggered, this, &QWidget::close);

    m_actPreferences = makeAction(this, "mnuPreferences", kCmdPreferences);
    connect(m_actPreferences, &QAction::triggered, this, &MainWindow::doPreferences);

    m_actShowToolbar = makeAction(this, "mnuShowToolbar", kCmdShowToolbar);
    m_actShowToolbar->setCheckable(true);
    m_actShowToolbar->setChecked(true);
    connect(m_actShowToolbar, &QAction::triggered, this, &MainWindow::setToolbarShown);

    m_actTabbed = makeAction(this, "mnuTabbedWindows", kCmdTabbed);
    m_actTabbed->setCheckable(true);
    connect(m_actTabbed, &QAction::triggered, this, &MainWindow::setTabbedMDI);

    m_actExtended = makeAction(this, "mnuExtendedEventLogging", kCmdExtended);
    m_actExtended->setCheckable(true);
    connect(m_actExtended, &QAction::triggered, this, [](bool on) { setExtendedEventLogging(on); });
}

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));

    m_mnuFile = bar->addMenu(QString::fromLatin1(kMnuFile));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuFile->addAction(m_actNewAuditReport);
    m_mnuFile->addAction(m_actNewMultiDayAuditReport);
    m_mnuFile->addAction(m_actFindAiredItems);
    m_mnuFile->addSeparator();
    m_mnuFile->addAction(m_actExit);

    m_mnuEdit = bar->addMenu(QString::fromLatin1(kMnuEdit));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    m_mnuEdit->addAction(m_actPreferences);

    m_mnuView = bar->addMenu(QString::fromLatin1(kMnuView));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    m_mnuView->addAction(m_actShowToolbar);
    m_mnuView->addAction(m_actTabbed);
    // The toolbar can also be hidden without this action, for example from the context menu
    // QMainWindow offers, so the mark is refreshed each time the menu opens. isHidden is used
    // because it reports an explicit hide, whereas isVisible is also false while the main window
    // itself is not shown.
    connect(m_mnuView, &QMenu::aboutToShow, this, [this] { m_actShowToolbar->setChecked(!m_toolbar->isHidden()); });

    m_mnuWindows = bar->addMenu(QString::fromLatin1(kMnuWindows));
    m_mnuWindows->setObjectName(QStringLiteral("mnuWindows"));
    QAction* cascade = m_mnuWindows->addAction(QString::fromLatin1(kCmdCascade), this, &MainWindow::cascadeWindows);
    cascade->setObjectName(QStringLiteral("mnuCascade"));
    QAction* arrange = m_mnuWindows->addAction(QString::fromLatin1(kCmdArrange), this, &MainWindow::arrangeMinimized);
    arrange->setObjectName(QStringLiteral("mnuArrange"));
    QAction* minimize = m_mnuWindows->addAction(QString::fromLatin1(kCmdMinimizeAll), this, &MainWindow::minimizeAll);
    minimize->setObjectName(QStringLiteral("mnuMinimizeAll"));
    QAction* tileH = m_mnuWindows->addAction(QString::fromLatin1(kCmdTileHorizontally), this,
                                             [this] { tileWindows(Qt::Horizontal); });
    tileH->setObjectName(QStringLiteral("mnuTileHorizontally"));
    QAction* tileV = m_mnuWindows->addAction(QString::fromLatin1(kCmdTileVertically), this,
                                             [this] { tileWindows(Qt::Vertical); });
    tileV->setObjectName(QStringLiteral("mnuTileVertically"));
    // Marks where the list of open windows begins. refreshWindowsMenu deletes what follows it, so
    // a fixed command added to this menu has to go before the separator.
    m_windowListSeparator = m_mnuWindows->addSeparator();
    connect(m_mnuWindows, &QMenu::aboutToShow, this, &MainWindow::refreshWindowsMenu);

    m_mnuHelp = bar->addMenu(QString::fromLatin1(kMnuHelp));
    m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = m_mnuHelp->addAction(QString::fromLatin1(kCmdContents), this, &MainWindow::showHelpContents);
    contents->setObjectName(QStringLiteral("mnuContents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    QAction* whatsNew = m_mnuHelp->addAction(QString::fromLatin1(kCmdWhatsNew), this, &MainWindow::showWhatsNew);
    whatsNew->setObjectName(QStringLiteral("mnuWhatsNew"));
    m_mnuHelp->addAction(m_actExtended);
    QMenu* trouble = m_mnuHelp->addMenu(QString::fromLatin1(kMnuTroubleShooting));
    trouble->setObjectName(QStringLiteral("mnuTroubleShooting"));
    QAction* viewLog = trouble->addAction(QString::fromLatin1(kCmdViewEventLog), this, &MainWindow::viewEventLog);
    viewLog->setObjectName(QStringLiteral("mnuViewEventLog"));
    QAction* troubleHelp = trouble->addAction(QString::fromLatin1(kCmdTroubleShootingHelp), this,
                                              &MainWindow::showTroubleShootingHelp);
    troubleHelp->setObjectName(QStringLiteral("mnuTroubleShootingHelp"));
    QAction* reset = m_mnuHelp->addAction(QString::fromLatin1(kCmdResetDisplay), this, &MainWindow::resetDisplayDefaults);
    reset->setObjectName(QStringLiteral("mnuResetDisplayDefaults"));
    m_mnuHelp->addSeparator();
    QAction* about = m_mnuHelp->addAction(QString::fromLatin1(kCmdAbout), this, &MainWindow::showAbout);
    about->setObjectName(QStringLiteral("mnuAbout"));
    // The setting can change without this action, as a start switch does in the constructor, so
    // the mark is read anew when the menu opens.
    connect(m_mnuHelp, &QMenu::aboutToShow, this, [this] { m_actExtended->setChecked(extendedEventLogging()); });
}

// ---- commands the report windows share ------------------------------------------

void MainWindow::showHelpContents()
{
    showHelpTopic(this, kHelpContents);
}

void MainWindow::showWhatsNew()
{
    showHelpTopic(this, kTopicWhatsNew);
}

void MainWindow::showTroubleShootingHelp()
{
    showHelpTopic(this, kTopicTroubleShooting);
}

void MainWindow::viewEventLog()
{
    // This path has to stay the same as the one given to startEventLog in the constructor, or the
    // viewer would open a different file from the one being written.
    viewLogFile(this, QString::fromStdString(programFolder()) + QLatin1Char('/') + QString::fromLatin1(kEventLogFileName),
                 true);
}

void MainWindow::showAbout()
{
    // Lives to the end of the function and so covers the whole time the box is open.
    ContextHelpOff off(m_contextHelpEnabled);
    ApplicationFacts facts;
    facts.Stations = m_stations.count();
    // The template array can be null; the count then keeps the default of ApplicationFacts.
    if (m_templates->array())
        facts.Templates = int(m_templates->array()->size());
    facts.CartCategories = m_categories.count();
    facts.OpenWindows = int(m_mdiArea->subWindowList().size());
    showAboutBox(this, facts);
}

bool MainWindow::toolbarShown() const
{
    // Reads the check mark and not the toolbar. The two are brought together by setToolbarShown
    // and whenever the View menu opens.
    return m_actShowToolbar->isChecked();
}

void MainWindow::setToolbarShown(bool shown)
{
    // When the action itself calls this slot, Qt has already flipped the mark and the line changes
    // nothing; it is needed for callers that use the method directly.
    m_actShowToolbar->setChecked(shown);
    m_toolbar->setVisible(shown);
}

void MainWindow::createToolbar()
{
    m_toolbar = addToolBar(QString::fromLatin1(kToolbarCaption));
    // QMainWindow::saveState identifies toolbars by object name, so a changed name would no longer
    // match a saved layout.
    m_toolbar->setObjectName(QStringLiteral("abcTBMain"));
    m_toolbar->addAction(m_actNewAuditReport);
    m_toolbar->addAction(m_actNewMultiDayAuditReport);
    m_toolbar->addAction(m_actFindAiredItems);
    m_actSepOpen = m_toolbar->addSeparator();
    // applyToolbarState receives the toolbar's whole action list, separators included, so this
    // separator carries a name like the commands around it.
    m_actSepOpen->setObjectName(QStringLiteral("SeparatorOpen"));
    m_toolbar->addAction(m_actOpen);
    m_toolbar->addAction(m_actPrint);
    m_toolbar->addAction(m_actSave);
    m_toolbar->addAction(m_actSaveTemplate);
    m_toolbar->addAction(m_actSummary);
    m_toolbar->addAction(m_actFollowLive);
    m_toolbar->addAction(m_actWhatsThis);
    m_toolbar->addAction(m_actHelp);
}

void MainWindow::assignHelpContexts()
{
    setHelpTopic(m_statusBar, kTopicStatusBar);
    setHelpTopic(m_actNewAuditReport, kTopicNewAuditReport);
    setHelpTopic(m_actNewMultiDayAuditReport, kTopicNewMultiDayAuditReport);
    setHelpTopic(m_actOpen, kTopicOpen);
    setHelpTopic(m_actPrint, kTopicPrint);
    setHelpTopic(m_actSave, kTopicSave);
    setHelpTopic(m_actSaveTemplate, kTopicSaveTemplate);
}

void MainWindow::loadCategories()
{
    // Called again after preferences, on a list that is already filled, so the load has to leave
    // m_categories matching the settings file and not add to old entries.
    loadCategoryInfo(m_categories, settingsPath(), kCartMasksSection, false);
    if (m_categories.count() > 0)
        m_categories.sort(ccName, GeneralSortRule::CharCodeNoCase);
}

void MainWindow::loadStations()
{
    loadStationsInfo(m_stations, settingsPath(), kStationsSection, false);
}

// ---- closing ---------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Each report window gets a close event and may refuse it. One that refuses is still in the
    // list afterwards, and then the main window stays open too, although other reports may already
    // have closed.
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // Turned off by resetDisplayDefaults; without this test, closing would write back the very
    // sections that the reset has just erased.
    if (m_saveDisplaySettings) {
        const std::string settings = settingsPath();
        saveMainPlacement(*this, settings);
        IniFile ini(settings);
        ini.writeBool(kSecMDIMainUI, kKeyShowToolBar, !m_toolbar->isHidden());
        ini.writeBool(kSecMDIMainUI, kKeyTabbedMDI, tabbedMDI());
        ini.writeBool(kSecMDIMainUI, kKeyStatusPanel, m_switcherPanelWanted);
        // Without a panel there is no position to save, and the values already in the file are
        // left as they are.
        if (m_switcherPanel) {
            const QList<QScreen*> screens = QGuiApplication::screens();
            const int monitor = m_switcherPlacement.MonitorNum;
            // Positions are stored relative to their monitor. On a monitor whose left edge is at
            // 1920, a panel at x = 2000 is saved as 80, and placeSwitcherPanel adds the edge again
            // when it reads the value. If the monitor number no longer fits the screen list, the
            // origin is (0, 0) and the position is saved unchanged.
            const QPoint origin = monitor >= 0 && monitor < screens.size() ? screens.at(monitor)->geometry().topLeft() : QPoint();
            ini.writeInteger(kSecMDIMainUI, kKeyStatusMonitorNum, monitor);
            ini.writeInteger(kSecMDIMainUI, kKeyStatusLeft, m_switcherPlacement.Pos.x() - origin.x());
            ini.writeInteger(kSecMDIMainUI, kKeyStatusTop, m_switcherPlacement.Pos.y() - origin.y());
        }
    }
    event->accept();
}

// ---- view ------------------------------------------------------------------

bool MainWindow::tabbedMDI() const
{
    return m_mdiArea->viewMode() == QMdiArea::TabbedView;
}

void MainWindow::setTabbedMDI(bool on)
{
    // Also called with values read from the settings, so the action's mark is set here and not
    // left to the click. The caption follows because only tabbed mode adds the current window's
    // title to it.
    m_mdiArea->setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    m_actTabbed->setChecked(on);
    updateCaption();
}

void MainWindow::updateCaption()
{
    QString caption = QString::fromLatin1(kMainCaption);
    // In tabbed mode the children have no title bars of their own, so the main caption carries the
    // current one's title.
    if (tabbedMDI())
        if (QMdiSubWindow* current = m_mdiArea->currentSubWindow())
            caption += QString::fromLatin1(kCaptionSeparator) + current->windowTitle();
    setWindowTitle(caption);
}

void MainWindow::refreshWindowsMenu()
{
    // Rebuilds the window list on each opening of the menu, so titles, numbers and the current
    // mark need no upkeep in between.
    const QList<QAction*> actions = m_mnuWindows->actions();
    bool afterSeparator = false;
    for (QAction* action : actions) {
        // Tested before the separator check below, so that the separator itself survives: with the
        // entries separator, 1, 2 the first only sets the flag, and 1 and 2 are removed.
        if (afterSeparator) {
            m_mnuWindows->removeAction(action);
            // Deleted through the event loop, since an entry may still be in the middle of
            // delivering its own signal.
            action->deleteLater();
        }
        if (action == m_windowListSeparator)
            afterSeparator = true;
    }
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    m_windowListSeparator->setVisible(!children.isEmpty());
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    for (int i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children.at(i);
        // The second window, titled "Report", becomes "&2 Report", with 2 as its access key. The
        // number is filled in before the title, so a percent sign in a title is not taken for a
        // placeholder.
        QAction* item = m_mnuWindows->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(child->windowTitle()));
        item->setObjectName(QStringLiteral("mnuWindowItem%1").arg(i + 1));
        item->setCheckable(true);
        item->setChecked(child == current);
        // The window can be destroyed between the opening of the menu and the click; the QPointer
        // is null then and the entry does nothing.
        connect(item, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(child)] {
            if (sub)
                m_mdiArea->setActiveSubWindow(sub);
        });
    }
}

void MainWindow::arrangeMinimized()
{
    // Lays the minimised windows in rows from the bottom left corner, filling each row to the
    // right and starting further rows above it.
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom();
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    for (QMdiSubWindow* child : children) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        // The test for x > 0 keeps a window wider than the whole area in the first column instead
        // of leaving an empty row below it. The new row moves up by the height of the window that
        // wraps.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. In an area 600 high
        // bottom is 599, so a window 30 high is put at 570 and fills rows 570 to 599; the next row
        // starts from y = 569 and lands at 540.
        child->move(x, y - size.height() + 1);
        x += size.width();
    }
}

void MainWindow::minimizeAll()
{
    // A maximised window would take the area again as soon as another one
    // is minimised: every window goes back to its normal size first.
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    for (QMdiSubWindow* child : children)
        if (child->isMaximized())
            child->showNormal();
    for (QMdiSubWindow* child : children)
        child->showMinimized();
    arrangeMinimized();
}

QList<QMdiSubWindow*> MainWindow::openWindows() const
{
    // Minimised and hidden windows are left out, so cascading and tiling neither restore them nor
    // keep room for them. Maximised ones are included, and the callers set those back to normal
    // first.
    QList<QMdiSubWindow*> windows;
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    for (QMdiSubWindow* child : children)
        if (!child->isMinimized() && !child->isHidden())
            windows << child;
    return windows;
}

void MainWindow::cascadeWindows()
{
    const QList<QMdiSubWindow*> windows = openWindows();
    if (windows.isEmpty())
        return;
    // Every window the same size, each one a title bar lower and to the right
    // of the one before, the last one still whole inside the area.
    const QRect area = m_mdiArea->viewport()->rect();
    const int step = std::max(20, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()));
    const int n = int(windows.size());
    // With an area of 1000 by 700, a step of 30 and 4 windows, the size is 910 by 610. With 20
    // windows the full steps would leave only 430 by 130, so the lower limit of two thirds applies
    // and gives 666 by 466.
    const QSize size(std::max(area.width() - step * (n - 1), area.width() * 2 / 3),
                     std::max(area.height() - step * (n - 1), area.height() * 2 / 3));
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = windows.at(i);
        if (child->isMaximized())
            child->showNormal();
        // The offset is the full step or an even share of the free space, whichever is smaller.
        // For 20 windows 466 high in an area of 700, the second is lowered by min(30, 234 / 19) =
        // 12 and the last by 234, so it ends exactly at 700. A single window is handled apart
        // because n - 1 would be a division by zero.
        const int offset = n > 1 ? std::min(step * i, (area.height() - size.height()) * i / (n - 1)) : 0;
        const int offsetX = n > 1 ? std::min(step * i, (area.width() - size.width()) * i / (n - 1)) : 0;
        child->setGeometry(QRect(QPoint(offsetX, offset), size));
        // Raising in list order puts each window above the one before it, so the title bars of the
        // earlier ones stay in view; the last one, now on top, is then activated.
        child->raise();
    }
    m_mdiArea->setActiveSubWindow(windows.last());
}

void MainWindow::tileWindows(Qt::Orientation orientation)
{
    const QList<QMdiSubWindow*> windows = openWindows();
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    // Each edge is computed from the full length, so the pixels left over by the division are
    // spread and neighbours meet without a gap. A height of 100 for 3 windows gives tops at 0, 33
    // and 66 and heights of 33, 33 and 34.
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = windows.at(i);
        if (child->isMaximized())
            child->showNormal();
        // Horizontal tiling stacks the windows one above the other, vertical side by side.
        const QRect r = orientation == Qt::Horizontal
                            ? QRect(0, area.height() * i / n, area.width(), area.height() * (i + 1) / n - area.height() * i / n)
                            : QRect(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n, area.height());
        child->setGeometry(r);
    }
}

// ---- report windows ----------------------------------------------------------

QList<QWidget*> MainWindow::reportWindows() const
{
    QList<QWidget*> reports;
    // Creation order is part of the result: broadcastTemplateChange and doPreferences walk the
    // list backwards to reach the newest window first.
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children)
        if (child->widget() && asReport(child->widget()))
            reports << child->widget();
    return reports;
}

QWidget* MainWindow::activeReportWindow() const
{
    // currentSubWindow is used because it still names the report while another top-level window,
    // such as a dialog, has the focus; activeSubWindow would give null then.
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    return current && current->widget() && asReport(current->widget()) ? current->widget() : nullptr;
}

// Replaces an earlier factory of the same kind. An empty one is allowed and makes the matching New
// command do nothing.
void MainWindow::setReportWindowFactory(ReportKind kind, ReportWindowFactory factory)
{
    (kind == ReportKind::SingleDay ? m_singleDayFactory : m_multiDayFactory) = std::move(factory);
}

void MainWindow::newAuditReport()
{
    newReportWindow(ReportKind::SingleDay);
}

void MainWindow::newMultiDayAuditReport()
{
    newReportWindow(ReportKind::MultiDay);
}

void MainWindow::setFindAiredItemsCommand(FindAiredItemsCommand command)
{
    m_findAiredItems = std::move(command);
    // Passing an empty command disables the action again. findAiredItems tests as well, since
    // calling an empty std::function throws.
    m_actFindAiredItems->setEnabled(static_cast<bool>(m_findAiredItems));
}

void MainWindow::findAiredItems()
{
    if (m_findAiredItems)
        m_findAiredItems(*this);
}

void MainWindow::newReportWindow(ReportKind kind)
{
    const ReportWindowFactory& factory = kind == ReportKind::SingleDay ? m_singleDayFactory : m_multiDayFactory;
    if (!factory)
        return;
    // The factory may return null to say that no window is wanted; nothing is added then.
    if (QWidget* report = factory(*this))
        addReportWindow(report);
}

QMdiSubWindow* MainWindow::addReportWindow(QWidget* report)
{
    // Wraps the report in a subwindow, shows it, and only then starts the report, which may end
    // with nothing opened. The result is the subwindow, or null if the widget is not a report or
    // the report stayed empty.
    ReportWindowInterface* iface = asReport(report);
    if (!iface)
        return nullptr;
    // Must be asked before addSubWindow, after which the list is no longer empty.
    const bool first = m_mdiArea->subWindowList().isEmpty();
    const bool singleDay = iface->reportKind() == ReportKind::SingleDay;
    // A name set by the factory is kept. Otherwise both kinds draw on one counter, so the number
    // alone tells generated names apart in the log.
    if (report->objectName().isEmpty())
        report->setObjectName(QStringLiteral("%1_%2")
                                  .arg(QString::fromLatin1(singleDay ? kAuditReportWindowName : kMultiDayWindowName))
                                  .arg(++m_reportCounter));
    // Both the report and the subwindow around it are deleted on closing, so pointers to either
    // are not to be used afterwards.
    report->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(report);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(report, &QWidget::windowTitleChanged, this, &MainWindow::updateCaption);
    // A minimised window shows only the start of its title: the report puts
    // what tells it apart first there.
    const auto minimizedTitle = [sub, report, iface] {
        const QString shortTitle = sub->isMinimized() ? iface->minimizedCaption() : QString();
        const QString wanted = shortTitle.isEmpty() ? report->windowTitle() : shortTitle;
        if (sub->windowTitle() != wanted)
            sub->setWindowTitle(wanted);
    };
    connect(sub, &QMdiSubWindow::windowStateChanged, this, minimizedTitle);
    // Queued, so the title is chosen after the change that raised the signal has been dealt with.
    // With sub as the context, Qt drops the waiting call once sub is gone, which the captured
    // pointers depend on.
    connect(report, &QWidget::windowTitleChanged, sub, minimizedTitle, Qt::QueuedConnection);

    // The report's own menus are shown in the main menu bar while it is active.
    if (QMenuBar* own = report->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        own->hide();

    const QString prefix = QString::fromLatin1(singleDay ? kPrefixSingleDay : kPrefixMultiDay);
    report->setWindowTitle(prefix);
    iface->setCaptionPrefix(prefix);

    // The window's normal place comes first, so that a window opened
    // minimised or maximised is restored to a useful size inside the area.
    int visible = 0;
    for (QMdiSubWindow* other : m_mdiArea->subWindowList())
        if (other != sub && other->isVisible())
            ++visible;
    // Takes the number of other visible windows, this one not counted, so the helper can place the
    // new window with regard to those already there.
    sub->setGeometry(newReportWindowGeometry(m_mdiArea->viewport()->size(), visible));
    // The saved state counts only for the first window in an empty area: 1 opens it minimised, 2
    // maximised, and another value or a missing key gives the normal size. Later windows open
    // normally.
    const int state = first ? IniFile(settingsPath()).readInteger(kSecMDIChild, kKeyFormState, 0) : 0;
    if (state == 1)
        sub->showMinimized();
    else if (state == 2)
        sub->showMaximized();
    else
        sub->show();

    // Lets the window appear before startReport, which may take long or ask the user something.
    QCoreApplication::processEvents();
    logEvent(kProductTag, report->objectName().toStdString() + kMsgCreated, llNormal);
    iface->startReport();
    QCoreApplication::processEvents();
    // Asked only after the events that startReport left in the queue have been handled.
    if (!iface->holdsReport()) {
        // Nothing was opened (cancelled, no stations, no file): an empty
        // window would only stand in the way.
        sub->close();
        QCoreApplication::processEvents();
        updateToolbarForActiveChild();
        return nullptr;
    }
    // A maximised or minimised window keeps its size; fitting it to the columns would work against
    // that state.
    if (!sub->isMaximized() && !sub->isMinimized())
        iface->fitToColumns();
    // The activation came when the window was shown, before the report had its records. The
    // toolbar is set once more so that commands depending on hasRowsToShow match what is loaded
    // now.
    updateToolbarForActiveChild();
    return sub;
}

void MainWindow::broadcastTemplateChange()
{
    const QList<QWidget*> reports = reportWindows();
    for (auto it = reports.crbegin(); it != reports.crend(); ++it) {
        ReportWindowInterface* report = asReport(*it);
        // Multi-day reports are passed over; only single-day ones have their template list
        // reloaded.
        if (report->reportKind() != ReportKind::SingleDay)
            continue;
        logEvent(kTagUpdTplt, (*it)->objectName().toStdString() + kMsgUpdTplt, llDebug);
        report->loadTemplateCombo();
    }
}

void MainWindow::placeSwitcherPanel(int monitor)
{
    // The panel is made on the first call that finds a factory, and a factory returning null is
    // asked again next time. This method only works out m_switcherPlacement; it does not move the
    // panel.
    if (!m_switcherPanel && m_switcherPanelFactory) {
        m_switcherPanel = m_switcherPanelFactory(*this);
        m_switcherPlacement = SwitcherPanelPlacement{};
        if (m_switcherPanel)
            m_switcherPlacement.Pos = m_switcherPanel->pos();
    }
    // With two or more reports open the placement stands as it is, so opening another report does
    // not shift the panel.
    if (reportWindows().size() > 1)
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const IniFile ini(settingsPath());
    // The monitor is chosen in this order: the saved one, the one passed in, the primary screen,
    // and finally the first. Each step runs only if the one before gave a negative index.
    int target = validMonitorIndex(ini.readInteger(kSecMDIMainUI, kKeyStatusMonitorNum, -1), int(screens.size()));
    if (target < 0)
        target = validMonitorIndex(monitor, int(screens.size()));
    if (target < 0)
        target = int(screens.indexOf(QGuiApplication::primaryScreen()));
    if (target < 0)
        target = 0;
    const QRect area = screens.at(target)->geometry();
    m_switcherPlacement.MonitorNum = target;
    const int width = m_switcherPanel ? m_switcherPanel->frameGeometry().width() : 0;
    if (!ini.valueExists(kSecMDIMainUI, kKeyStatusLeft) && !ini.valueExists(kSecMDIMainUI, kKeyStatusTop) &&
        m_mdiArea->isVisible()) {
        // Never placed by the user: the top right corner of the report
        // area, clear of the menus and the toolbar.
        constexpr int kMargin = 8;
        const QPoint corner = m_mdiArea->viewport()->mapToGlobal(QPoint(m_mdiArea->viewport()->width(), 0));
        // Made relative to the monitor because the reads below add its origin again. With a
        // monitor starting at x = 1920, a report area ending at 3800 and a panel 200 wide, this
        // gives 3800 - 200 - 8 - 1920 = 1672, which becomes 3592 on the desktop.
        m_switcherPlacement.Pos = QPoint(corner.x() - width - kMargin, corner.y() + kMargin) - area.topLeft();
    }
    // The placement held so far serves as the default, so each coordinate missing from the file
    // falls back to it separately.
    int left = ini.readInteger(kSecMDIMainUI, kKeyStatusLeft, m_switcherPlacement.Pos.x()) + area.left();
    const int top = ini.readInteger(kSecMDIMainUI, kKeyStatusTop, m_switcherPlacement.Pos.y()) + area.top();
    // Pulls back a panel that would reach past the monitor's right edge, for instance when a
    // position was saved with a wider screen. On a monitor from 1920 to 3840, a panel 200 wide at
    // 3700 moves to 3640.
    if (left + width >= area.left() + area.width())
        left = area.left() + area.width() - width;
    m_switcherPlacement.Pos = QPoint(left, top);
}

// The active report window's menus take the place of the main window's own
// File, Edit, View and Help menus; the Windows menu stays, before the report's
// last (Help) menu. With no report window active the main menus come back.
void MainWindow::mergeChildMenus()
{
    QMenuBar* bar = menuBar();
    QWidget* report = activeReportWindow();
    // Only a menu bar that is a direct child of the report counts; one deeper inside, in some
    // embedded widget, is not merged.
    QMenuBar* own = report ? report->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    QList<QAction*> wanted;
    if (own) {
        own->hide();
        wanted = own->actions();
        // Menus File, View and Help become File, View, Windows and Help. An empty menu bar is
        // treated apart, because size - 1 would be a position of -1.
        wanted.insert(wanted.isEmpty() ? 0 : wanted.size() - 1, m_mnuWindows->menuAction());
    } else {
        for (QMenu* menu : {m_mnuFile, m_mnuEdit, m_mnuView, m_mnuWindows, m_mnuHelp})
            wanted << menu->menuAction();
    }
    // Activation signals also come when the same report becomes active again; an unchanged bar is
    // left alone and not rebuilt.
    if (bar->actions() == wanted)
        return;
    const QList<QAction*> shown = bar->actions();
    for (QAction* action : shown)
        bar->removeAction(action);
    bar->addActions(wanted);
}

void MainWindow::updateToolbarForActiveChild()
{
    // Also called by hand after a report has loaded or closed, because those changes need not come
    // with an activation.
    ReportWindowInterface* report = asReport(activeReportWindow());
    if (!report) {
        setNoReportState();
        return;
    }
    ActiveChild child;
    child.kind = report->reportKind() == ReportKind::SingleDay ? ActiveChildKind::SingleDay : ActiveChildKind::MultiDay;
    child.hasRecords = report->hasRowsToShow();
    applyToolbarState(m_toolbar->actions(), toolbarStateFor(child));
    // Set after applyToolbarState, which works on the whole toolbar, so that these two actions end
    // up following the report itself. The setChecked calls do not emit triggered and so do not
    // toggle the report.
    m_actSummary->setEnabled(true);
    m_actSummary->setChecked(report->summaryShown());
    m_actFollowLive->setEnabled(report->canFollowLive());
    m_actFollowLive->setChecked(report->followingLive());
}

void MainWindow::setNoReportState()
{
    // A default ActiveChild stands for no report. Since the constructor calls this too, it may
    // rely only on the toolbar, the actions and the status bar.
    const ToolbarState state = toolbarStateFor(ActiveChild{});
    applyToolbarState(m_toolbar->actions(), state);
    m_actSummary->setEnabled(false);
    m_actSummary->setChecked(false);
    m_actFollowLive->setEnabled(false);
    m_actFollowLive->setChecked(false);
    if (state.clearStatusAndHidePanel) {
        // Only hides the panel. m_switcherPanelWanted is left as it is, so the setting saved on
        // closing is not changed by the last report going away.
        if (m_switcherPanel)
            m_switcherPanel->hide();
        m_statusBar->setStatusInfo(skNoReport, -1, {}, {}, {});
    }
}

// ---- toolbar commands -----------------------------------------------------------

void MainWindow::openOrGenerate()
{
    if (ReportWindowInterface* report = asReport(activeReportWindow()))
        report->openOrGenerate();
}

void MainWindow::printActive()
{
    ReportWindowInterface* report = asReport(activeReportWindow());
    if (!report)
        return;
    // Made only once a report is known to exist, and kept until printReport returns, dialogs
    // included.
    ContextHelpOff off(m_contextHelpEnabled);
    report->printReport();
}

void MainWindow::saveTemplateActive()
{
    ReportWindowInterface* report = asReport(activeReportWindow());
    // The type is checked here as well as by the toolbar state, so the command has no effect on a
    // multi-day report however it is started.
    if (report && report->reportKind() == ReportKind::SingleDay)
        report->saveSettingsToTemplate();
}

void MainWindow::toggleSummaryActive(bool shown)
{
    // Qt has flipped the action's mark before this slot runs, so without a report to show a
    // summary the mark has to be taken back.
    if (ReportWindowInterface* report = asReport(activeReportWindow()))
        report->setSummaryShown(shown);
    else
        m_actSummary->setChecked(false);
}

void MainWindow::toggleFollowLiveActive(bool on)
{
    ReportWindowInterface* report = asReport(activeReportWindow());
    if (report)
        report->setFollowLive(on);
    // The mark is read back from the report and not taken from the click: if the report does not
    // start following, the button springs back.
    m_actFollowLive->setChecked(report != nullptr && report->followingLive());
}

void MainWindow::doSaveCommand()
{
    if (m_saveCommand)
        m_saveCommand(*this);
}

// ---- preferences and display defaults ----------------------------------------------

void MainWindow::doPreferences()
{
    const IniFile ini(settingsPath());
    // With protection switched on, the password is checked before anything else happens;
    // cancelling or a wrong entry ends the command with nothing changed.
    if (ini.readBool(kSecGeneral, kKeySecEnb, false)) {
        PasswordDialog dialog(this);
        logEvent(kTagDoPrefs, kMsgPasswordDisplayed, llDebug);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // A missing or empty stored password means the built-in default is in force.
        const std::string stored = ini.readString(kSecGeneral, kKeySecPassword, "");
        // A null pointer, and not an empty string, tells the check to use the built-in default.
        if (!checkPreferencesPassword(dialog.password().toStdString(), stored.empty() ? nullptr : &stored)) {
            messageBox(QString::fromLatin1(kMsgInvalidPassword), MessageType::Warning, mbOK, this);
            return;
        }
    }
    if (!m_preferencesDialog)
        return;

    // repaint draws at once, without waiting for the event loop, so the area the password box
    // covered is redrawn before the next modal step begins.
    repaint();
    bool applied = false;
    {
        ContextHelpOff off(m_contextHelpEnabled);
        applied = m_preferencesDialog(*this);
        // Both lists are reloaded whether or not the dialog was applied, so they match the
        // settings file in either case.
        loadCategories();
        loadStations();
        if (applied) {
            logEvent(kProductTag, kMsgPrefsUpdated, llNormal);
            // Opened after the dialog in place of the earlier ini object, so that the defaults
            // below are the newly saved ones.
            const IniFile fresh(settingsPath());
            m_defaultStationGUID = QString::fromStdString(fresh.readString(kGeneralSection, kDefaultStationGUIDKey, kNullGUID));
            m_defaultStationName =
                QString::fromStdString(fresh.readString(kGeneralSection, kDefaultStationKey, kUnknownStationName));
            // The reports come last, when the station and category lists and the defaults are
            // already renewed; a report that asks the main window for them while updating gets the
            // new values.
            const QList<QWidget*> reports = reportWindows();
            for (auto it = reports.crbegin(); it != reports.crend(); ++it) {
                logEvent(kTagMDIDoPrefs, (*it)->objectName().toStdString() + kMsgUpdPrefs, llDebug);
                asReport(*it)->updateConfiguration();
            }
        }
    }
}

void MainWindow::resetDisplayDefaults()
{
    IniFile ini(settingsPath());
    // Erasing the sections makes the next start fall back to the default given with each read. The
    // windows now on screen are not changed.
    ini.eraseSection(kSecMDIMainUI);
    ini.eraseSection(kSecMDIChild);
    // Keeps closeEvent from writing the present layout over the reset.
    m_saveDisplaySettings = false;
    logEvent(kTagDispReset, kMsgDispReset, llNormal);
    messageBox(QString::fromLatin1(kMsgDispResetInfo), MessageType::Information, mbOK, this);
}

} // namespace tvx::app

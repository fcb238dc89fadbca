/*
 * Runs the main window, which hosts report windows in an MDI area and gives them shared menus, a
 * toolbar, a status bar and settings. Reports are reached through the TMDIReportWindow interface,
 * while factories and callbacks supply the reports, the switcher panel and the preferences dialog.
 * When another child becomes active, its menus are merged in and the toolbar and caption follow.
 * Display state is read from the settings file at the start and written back in closeEvent. The
 * constructor starts the event log once the command line switches are known, and the destructor
 * stops it last.
 */
#include "app/shell/MDIMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QWhatsThis>

#include "app/eventlog/LogView.h"
#include "app/settings/PwdDlg.h"
#include "app/shell/AboutBox.h"
#include "app/shell/Busy.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/Placement.h"
#include "app/shell/Splash.h"
#include "app/shell/StatusBar.h"
#include "app/shell/SystemInfo.h"
#include "app/shell/Startup.h"
#include "app/shell/ToolbarState.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/StandardKeys.h"
#include "core/engine/CCCAudit.h"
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
constexpr const char* kCmdNewAdtRpt = "New Audit Report";
constexpr const char* kCmdNewMDAdtRpt = "New Multi-Day Audit Report";
constexpr const char* kHintNewAdtRpt = "New Audit Report (new window)";
constexpr const char* kHintNewMDAdtRpt = "New Multi-Day Audit Report (new window)";
constexpr const char* kCmdOpen = "Open";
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
// Stems for the object names that AddReportWindow gives to reports that come without one; the
// running number is added there.
constexpr const char* kNameSingleDay = "frmAuditRV";
constexpr const char* kNameMultiDay = "frmAdtMultiDay";

// A cross-cast from the widget to the report interface. It gives null for a null pointer and for a
// widget that is not a report, so callers can test the result alone.
TMDIReportWindow* AsReport(QWidget* widget)
{
    return dynamic_cast<TMDIReportWindow*>(widget);
}

// The parent owns the action. The object name is what findChild and style sheets can find it by,
// so it should stay stable when the visible text changes.
QAction* MakeAction(QObject* parent, const char* name, const char* text)
{
    auto* action = new QAction(QString::fromLatin1(text), parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void SetHint(QAction* action, const char* hint)
{
    action->setToolTip(QString::fromLatin1(hint));
    action->setStatusTip(QString::fromLatin1(hint));
}

// Keeps context help off for the life of a modal step, on every path.
class TContextHelpOff final {
public:
    // Leaves a running "What's This?" mode at once, then blocks new ones through the flag that the
    // ActionWhatsThis handler checks.
    explicit TContextHelpOff(bool& flag) : m_flag(flag)
    {
        QWhatsThis::leaveWhatsThisMode();
        m_flag = false;
    }
    // Sets the flag to true and not to its former value. Two of these objects must therefore not
    // be nested on the same flag, or the inner one would end the ban too early.
    ~TContextHelpOff() { m_flag = true; }
    TContextHelpOff(const TContextHelpOff&) = delete;
    TContextHelpOff& operator=(const TContextHelpOff&) = delete;

private:
    bool& m_flag;
};

} // namespace

// Takes over the engine it is given and makes its own when audit is null, so m_audit is set from
// here until the destructor resets it.
TfrmMDIMain::TfrmMDIMain(std::unique_ptr<tvx::TvxCCCAudit> audit, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      m_audit(audit ? std::move(audit) : std::make_unique<tvx::TvxCCCAudit>()),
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
    m_statusBar = new TMainStatusBar(this);
    setStatusBar(m_statusBar);

    // Actions come first, because menus and toolbar only place the ones already made. The Windows
    // menu also connects straight to m_mdiArea, which must exist by now.
    CreateActions();
    CreateMenus();
    CreateToolbar();

    m_helpFile = QString::fromStdString(ProgramFolder()) + QLatin1Char('/') + QString::fromLatin1(kHelpFileName);
    const TvxIniFile ini(SettingsPath());

    // Both logging settings live outside this window, so they are put to known values before the
    // switches are read.
    pSetExtendedEventLogging(false);
    pSetLogDetailLevel(llNormal);

    // Needs m_mdiArea and m_actTabbed, since it sets the view mode, the check mark and the caption
    // together.
    SetTabbedMDI(ini.ReadBool(kSecMDIMainUI, kKeyTabbedMDI, false));

    // The level is worked out from the normal level before the loop and put in force after it, so
    // it is the value that stands once extended logging has been switched on. The loop starts at 1
    // because argument 0 is the program itself.
    const int levelAfterSwitches = fLevelAfterSwitches(fLogDetailLevel(), m_arguments);
    for (int i = 1; i < m_arguments.size(); ++i)
        if (fIsDebugSwitch(m_arguments.at(i)))
            pSetExtendedEventLogging(true);
    pSetLogDetailLevel(levelAfterSwitches);

    // Must follow the switches, because the log is started with the extended flag as it stands
    // now.
    pStartEventLog(ProgramFolder() + "/" + kEventLogFileName,
                   ini.ReadInteger(kSecGeneral, kKeyEventLogMaxSize, kDefEventLogMaxSize), fExtendedEventLogging());

    LogStartupReport();

    // A settings write that fails is told once (the core logs it); the box
    // waits for the event loop, as writes happen in the middle of commands.
    SetSettingsWriteFailureHandler([this](const std::string& message) {
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(message)] { fMessageBox(text, TMsgDlgType::Warning, mbOK, this); },
            Qt::QueuedConnection);
    });

    // The template database is handed a bare pointer to the engine, so the engine has to outlive
    // it; the destructor resets the two in that order.
    m_templates = std::make_unique<TTemplateDatabase>(TemplateFilePath(ProgramFolder()), m_audit.get());
    pLoadTemplateArray(*m_templates);

    // Puts toolbar and status bar in the state for no open report. Both must have been created
    // before this.
    SetNoReportState();
    AssignHelpContexts();

    m_switcherPanelWanted = ini.ReadBool(kSecMDIMainUI, kKeyStsPanel, false);
    // A settings file without a default station gives the null GUID and the placeholder name, not
    // empty strings.
    m_defaultStationGUID = QString::fromStdString(ini.ReadString(kGeneralSection, kDefaultStationGUIDKey, kNullGUID));
    m_defaultStationName = QString::fromStdString(ini.ReadString(kGeneralSection, kDefaultStationKey, kUnknownStationName));

    m_statusBar->SetStatusInfo(skNoReport, -1, {}, {}, {});

    LoadCategories();
    LoadStations();

    // Qt also sends this signal with a null window when the last child is deactivated. The
    // handlers ignore the argument and ask the area for its current window, so that case brings
    // the main menus back.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        MergeChildMenus();
        UpdateToolbarForActiveChild();
        UpdateCaption();
    });
}

TfrmMDIMain::~TfrmMDIMain()
{
    // Cleared first, so a settings write that fails during the teardown cannot call into a window
    // that is going away.
    SetSettingsWriteFailureHandler(nullptr);
    delete m_splash;
    delete m_busy;
    delete m_switcherPanel;
    // The report windows go first, so that their closing lines still reach the log.
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    for (QMdiSubWindow* child : children)
        delete child;
    // Templates go before the engine they were given a pointer to. The log is stopped at the very
    // end, so the steps above can still write to it.
    m_templates.reset();
    m_audit.reset();
    m_categories.Clear();
    m_stations.Clear();
    pStopEventLog();
}

void TfrmMDIMain::SetSplash(TfrmGenericSplash* splash)
{
    // The destructor deletes the splash set here.
    m_splash = splash;
}

// ---- creation --------------------------------------------------------------

void TfrmMDIMain::CreateActions()
{
    QStyle* st = style();
    m_actNewAdtRpt = MakeAction(this, "ActionNewAdtRpt", kCmdNewAdtRpt);
    m_actNewAdtRpt->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    SetHint(m_actNewAdtRpt, kHintNewAdtRpt);
    connect(m_actNewAdtRpt, &QAction::triggered, this, &TfrmMDIMain::NewAuditReport);

    m_actNewMDAdtRpt = MakeAction(this, "ActionNewMDAdtRpt", kCmdNewMDAdtRpt);
    m_actNewMDAdtRpt->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    SetHint(m_actNewMDAdtRpt, kHintNewMDAdtRpt);
    connect(m_actNewMDAdtRpt, &QAction::triggered, this, &TfrmMDIMain::NewMultiDayAuditReport);

    m_actOpen = MakeAction(this, "ActionOpenLogorAdt", kCmdOpen);
    m_actOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    connect(m_actOpen, &QAction::triggered, this, &TfrmMDIMain::OpenOrGenerate);

    m_actPrint = MakeAction(this, "ActionPrintLogOrAudit", kCmdPrint);
    m_actPrint->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(m_actPrint, &QAction::triggered, this, &TfrmMDIMain::PrintActive);

    m_actSave = MakeAction(this, "ActionSaveLogOrAdt", kCmdSave);
    m_actSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_actSave, &QAction::triggered, this, &TfrmMDIMain::DoSaveCommand);

    m_actSaveTemplate = MakeAction(this, "ActionSaveTemplate", kCmdSaveTemplate);
    m_actSaveTemplate->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    connect(m_actSaveTemplate, &QAction::triggered, this, &TfrmMDIMain::SaveTemplateActive);

    m_actWhatsThis = MakeAction(this, "ActionWhatsThis", kCmdWhatsThis);
    m_actWhatsThis->setIcon(st->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    SetHint(m_actWhatsThis, kHintWhatsThis);
    connect(m_actWhatsThis, &QAction::triggered, this, [this] {
        // The flag is false while a TContextHelpOff object lives, and the command then does
        // nothing.
        if (m_contextHelpEnabled)
            QWhatsThis::enterWhatsThisMode();
    });

    m_actHelp = MakeAction(this, "ActionHelp", kMnuHelp);
    m_actHelp->setIcon(st->standardIcon(QStyle::SP_DialogHelpButton));
    connect(m_actHelp, &QAction::triggered, this, &TfrmMDIMain::showHelpContents);

    m_actExit = MakeAction(this, "mnuExit", kCmdExit);
    m_actExit->setShortcut(quitShortcut());
    // Goes through close(), so leaving by the menu passes closeEvent, with its checks and saved
    // settings, like the window's own close button.
    connect(m_actExit, &QAction::triggered, this, &QWidget::close);

    m_actPreferences = MakeAction(this, "mnuPreferences", kCmdPreferences);
    connect(m_actPreferences, &QAction::triggered, this, &TfrmMDIMain::DoPreferences);

    m_actShowToolbar = MakeAction(this, "mnuShowToolbar", kCmdShowToolbar);
    m_actShowToolbar->setCheckable(true);
    m_actShowToolbar->setChecked(true);
    // Connected to triggered, which only a user's action sends. The setChecked call inside
    // setToolbarShown sends toggled but not triggered, so the slot does not call itself; the same
    // holds for the tabbed view below.
    connect(m_actShowToolbar, &QAction::triggered, this, &TfrmMDIMain::setToolbarShown);

    m_actTabbed = MakeAction(this, "mnuTabbedWindows", kCmdTabbed);
    m_actTabbed->setCheckable(true);
    connect(m_actTabbed, &QAction::triggered, this, &TfrmMDIMain::SetTabbedMDI);

    m_actExtended = MakeAction(this, "mnuExtendedEventLogging", kCmdExtended);
    m_actExtended->setCheckable(true);
    connect(m_actExtended, &QAction::triggered, this, [](bool on) { pSetExtendedEventLogging(on); });
}

void TfrmMDIMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));

    m_mnuFile = bar->addMenu(QString::fromLatin1(kMnuFile));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuFile->addAction(m_actNewAdtRpt);
    m_mnuFile->addAction(m_actNewMDAdtRpt);
    m_mnuFile->addSeparator();
    m_mnuFile->addAction(m_actExit);

    m_mnuEdit = bar->addMenu(QString::fromLatin1(kMnuEdit));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    m_mnuEdit->addAction(m_actPreferences);

    m_mnuView = bar->addMenu(QString::fromLatin1(kMnuView));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    m_mnuView->addAction(m_actShowToolbar);
    m_mnuView->addAction(m_actTabbed);
    // The toolbar can also be hidden from Qt's own context menu, which does not touch this action,
    // so the check mark is read afresh each time the menu opens.
    connect(m_mnuView, &QMenu::aboutToShow, this, [this] { m_actShowToolbar->setChecked(!m_toolbar->isHidden()); });

    m_mnuWindows = bar->addMenu(QString::fromLatin1(kMnuWindows));
    m_mnuWindows->setObjectName(QStringLiteral("mnuWindows"));
    QAction* cascade = m_mnuWindows->addAction(QString::fromLatin1(kCmdCascade), m_mdiArea, &QMdiArea::cascadeSubWindows);
    cascade->setObjectName(QStringLiteral("mnuCascade"));
    QAction* arrange = m_mnuWindows->addAction(QString::fromLatin1(kCmdArrange), this, &TfrmMDIMain::ArrangeMinimized);
    arrange->setObjectName(QStringLiteral("mnuArrange"));
    QAction* minimize = m_mnuWindows->addAction(QString::fromLatin1(kCmdMinimizeAll), this, [this] {
        // Minimizes over a copy of the child list, so changes in the area during the loop do not
        // disturb it.
        const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
        for (QMdiSubWindow* child : children)
            child->showMinimized();
    });
    minimize->setObjectName(QStringLiteral("mnuMinimizeAll"));
    QAction* tileH = m_mnuWindows->addAction(QString::fromLatin1(kCmdTileHorizontally), this,
                                             [this] { TileWindows(Qt::Horizontal); });
    tileH->setObjectName(QStringLiteral("mnuTileHorizontally"));
    QAction* tileV = m_mnuWindows->addAction(QString::fromLatin1(kCmdTileVertically), this,
                                             [this] { TileWindows(Qt::Vertical); });
    tileV->setObjectName(QStringLiteral("mnuTileVertically"));
    // Marks where the list of open windows begins. RefreshWindowsMenu throws away what stands
    // after it, so fixed commands must be added above this line.
    m_windowListSeparator = m_mnuWindows->addSeparator();
    connect(m_mnuWindows, &QMenu::aboutToShow, this, &TfrmMDIMain::RefreshWindowsMenu);

    m_mnuHelp = bar->addMenu(QString::fromLatin1(kMnuHelp));
    m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = m_mnuHelp->addAction(QString::fromLatin1(kCmdContents), this, &TfrmMDIMain::showHelpContents);
    contents->setObjectName(QStringLiteral("mnuContents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    QAction* whatsNew = m_mnuHelp->addAction(QString::fromLatin1(kCmdWhatsNew), this, &TfrmMDIMain::showWhatsNew);
    whatsNew->setObjectName(QStringLiteral("mnuWhatsNew"));
    m_mnuHelp->addAction(m_actExtended);
    QMenu* trouble = m_mnuHelp->addMenu(QString::fromLatin1(kMnuTroubleShooting));
    trouble->setObjectName(QStringLiteral("mnuTroubleShooting"));
    QAction* viewLog = trouble->addAction(QString::fromLatin1(kCmdViewEventLog), this, &TfrmMDIMain::viewEventLog);
    viewLog->setObjectName(QStringLiteral("mnuViewEventLog"));
    QAction* troubleHelp = trouble->addAction(QString::fromLatin1(kCmdTroubleShootingHelp), this,
                                              &TfrmMDIMain::showTroubleShootingHelp);
    troubleHelp->setObjectName(QStringLiteral("mnuTroubleShootingHelp"));
    QAction* reset = m_mnuHelp->addAction(QString::fromLatin1(kCmdResetDisplay), this, &TfrmMDIMain::ResetDisplayDefaults);
    reset->setObjectName(QStringLiteral("mnuResetDisplayDefaults"));
    m_mnuHelp->addSeparator();
    QAction* about = m_mnuHelp->addAction(QString::fromLatin1(kCmdAbout), this, &TfrmMDIMain::showAbout);
    about->setObjectName(QStringLiteral("mnuAbout"));
    // Extended logging may have been switched on from the command line without this action, so the
    // mark is taken from the logging state whenever the menu opens.
    connect(m_mnuHelp, &QMenu::aboutToShow, this, [this] { m_actExtended->setChecked(fExtendedEventLogging()); });
}

// ---- commands the report windows share ------------------------------------------

void TfrmMDIMain::showHelpContents()
{
    ShowHelpTopic(this, kHelpContents);
}

void TfrmMDIMain::showWhatsNew()
{
    ShowHelpTopic(this, kTopicWhatsNew);
}

void TfrmMDIMain::showTroubleShootingHelp()
{
    ShowHelpTopic(this, kTopicTroubleShooting);
}

void TfrmMDIMain::viewEventLog()
{
    pViewLogFile(this, QString::fromStdString(ProgramFolder()) + QLatin1Char('/') + QString::fromLatin1(kEventLogFileName),
                 true);
}

void TfrmMDIMain::showAbout()
{
    // Keeps "What's This?" off until the about box returns.
    TContextHelpOff off(m_contextHelpEnabled);
    TApplicationFacts facts;
    facts.Stations = m_stations.Count();
    // The template array may be null; the count then keeps the value TApplicationFacts starts
    // with.
    if (m_templates->Array())
        facts.Templates = int(m_templates->Array()->size());
    facts.CartCategories = m_categories.Count();
    facts.OpenWindows = int(m_mdiArea->subWindowList().size());
    ShowAboutBox(this, facts);
}

bool TfrmMDIMain::toolbarShown() const
{
    // Answers from the check mark, not from the toolbar. The mark is brought in line by
    // setToolbarShown and whenever the View menu opens.
    return m_actShowToolbar->isChecked();
}

void TfrmMDIMain::setToolbarShown(bool shown)
{
    m_actShowToolbar->setChecked(shown);
    m_toolbar->setVisible(shown);
}

void TfrmMDIMain::CreateToolbar()
{
    m_toolbar = addToolBar(QString::fromLatin1(kToolbarCaption));
    // QMainWindow's saveState and restoreState tell toolbars apart by object name, so the name
    // should not change.
    m_toolbar->setObjectName(QStringLiteral("abcTBMain"));
    m_toolbar->addAction(m_actNewAdtRpt);
    m_toolbar->addAction(m_actNewMDAdtRpt);
    // The separator is kept and named like a command, since pApplyToolbarState is handed the
    // toolbar's whole action list, separators included.
    m_actSepOpen = m_toolbar->addSeparator();
    m_actSepOpen->setObjectName(QStringLiteral("SeparatorOpen"));
    m_toolbar->addAction(m_actOpen);
    m_toolbar->addAction(m_actPrint);
    m_toolbar->addAction(m_actSave);
    m_toolbar->addAction(m_actSaveTemplate);
    m_toolbar->addAction(m_actWhatsThis);
    m_toolbar->addAction(m_actHelp);
}

// Runs after the actions and the status bar have been made, because setting a topic copies the
// help text into the object at once.
void TfrmMDIMain::AssignHelpContexts()
{
    SetHelpTopic(m_statusBar, kTopicStatusBar);
    SetHelpTopic(m_actNewAdtRpt, kTopicNewAdtRpt);
    SetHelpTopic(m_actNewMDAdtRpt, kTopicNewMDAdtRpt);
    SetHelpTopic(m_actOpen, kTopicOpen);
    SetHelpTopic(m_actPrint, kTopicPrint);
    SetHelpTopic(m_actSave, kTopicSave);
    SetHelpTopic(m_actSaveTemplate, kTopicSaveTemplate);
}

void TfrmMDIMain::LoadCategories()
{
    pLoadCategoryInfo(m_categories, SettingsPath(), kCartMasksSection, false);
    // Categories are put in name order without regard to case. The stations below get no sort here
    // and keep the order in which they were loaded.
    if (m_categories.Count() > 0)
        m_categories.Sort(ccName, TGeneralSortRule::CharCodeNoCase);
}

void TfrmMDIMain::LoadStations()
{
    pLoadStationsInfo(m_stations, SettingsPath(), kStationsSection, false);
}

// ---- closing ---------------------------------------------------------------

void TfrmMDIMain::closeEvent(QCloseEvent* event)
{
    // Each report gets the chance to refuse. One that stays open is still in the list, and the
    // main window then stays open too, with nothing saved.
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // False once ResetDisplayDefaults has run; writing here would bring back the very values that
    // were erased.
    if (m_saveDisplaySettings) {
        const std::string settings = SettingsPath();
        pSaveMainPlacement(*this, settings);
        TvxIniFile ini(settings);
        // Uses isHidden, which tells whether the toolbar itself was hidden, whereas isVisible
        // would also depend on the main window being shown.
        ini.WriteBool(kSecMDIMainUI, kKeyShowToolBar, !m_toolbar->isHidden());
        ini.WriteBool(kSecMDIMainUI, kKeyTabbedMDI, TabbedMDI());
        ini.WriteBool(kSecMDIMainUI, kKeyStsPanel, m_switcherPanelWanted);
        // Without a panel in this run the stored position is left as it was.
        if (m_switcherPanel) {
            const QList<QScreen*> screens = QGuiApplication::screens();
            const int monitor = m_switcherPlacement.MonitorNum;
            // The position is saved relative to its monitor. With a monitor that starts at x =
            // 1920, a panel at x = 2000 is stored as 80, and PlaceSwitcherPanel adds the monitor's
            // left edge again. A monitor number out of range gives the origin 0,0.
            const QPoint origin = monitor >= 0 && monitor < screens.size() ? screens.at(monitor)->geometry().topLeft() : QPoint();
            ini.WriteInteger(kSecMDIMainUI, kKeyStsMonitorNum, monitor);
            ini.WriteInteger(kSecMDIMainUI, kKeyStsLeft, m_switcherPlacement.Pos.x() - origin.x());
            ini.WriteInteger(kSecMDIMainUI, kKeyStsTop, m_switcherPlacement.Pos.y() - origin.y());
        }
    }
    event->accept();
}

// ---- view ------------------------------------------------------------------

bool TfrmMDIMain::TabbedMDI() const
{
    return m_mdiArea->viewMode() == QMdiArea::TabbedView;
}

// Keeps view mode, check mark and caption in step, so the mode should be changed here and not on
// the area directly.
void TfrmMDIMain::SetTabbedMDI(bool on)
{
    m_mdiArea->setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    m_actTabbed->setChecked(on);
    UpdateCaption();
}

void TfrmMDIMain::UpdateCaption()
{
    QString caption = QString::fromLatin1(kMainCaption);
    // Only the tabbed view adds the current child's title, after " - ". With no current child the
    // plain caption is left.
    if (TabbedMDI())
        if (QMdiSubWindow* current = m_mdiArea->currentSubWindow())
            caption += QString::fromLatin1(kCaptionSeparator) + current->windowTitle();
    setWindowTitle(caption);
}

// Rebuilds the list of open windows each time the Windows menu opens, so titles and the checked
// entry are current without tracking every change.
void TfrmMDIMain::RefreshWindowsMenu()
{
    const QList<QAction*> actions = m_mnuWindows->actions();
    bool afterSeparator = false;
    for (QAction* action : actions) {
        // Tested before the flag is set, so the separator itself survives and only the entries
        // after it go.
        if (afterSeparator) {
            m_mnuWindows->removeAction(action);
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
        // The first nine windows get their digit as the menu key; from the tenth on the marked key
        // is the first digit, 1. The title is put in last, so a "%1" inside it is not replaced.
        QAction* item = m_mnuWindows->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(child->windowTitle()));
        item->setObjectName(QStringLiteral("mnuWindowItem%1").arg(i + 1));
        item->setCheckable(true);
        item->setChecked(child == current);
        // The guarded pointer turns null if the window is gone by the time the entry is chosen,
        // and the click then does nothing.
        connect(item, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(child)] {
            if (sub)
                m_mdiArea->setActiveSubWindow(sub);
        });
    }
}

// Lines up the minimized children from the bottom left, filling a row before starting another
// above it.
void TfrmMDIMain::ArrangeMinimized()
{
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom();
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    for (QMdiSubWindow* child : children) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        // Starts a new row when the next window would pass the right edge. The x > 0 test keeps a
        // window wider than the whole area in the current row instead of moving up without end.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        // QRect::bottom() is the last row inside the area, hence the + 1. In an area 400 high y is
        // 399, so a window 30 high gets its top at 370 and ends exactly at the edge; the next row
        // up starts at 340.
        child->move(x, y - size.height() + 1);
        x += size.width();
    }
}

void TfrmMDIMain::TileWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    // Minimized and hidden children take no share of the area. With none left the function
    // returns, which also keeps the divisions by n away from zero.
    for (QMdiSubWindow* child : children)
        if (!child->isMinimized() && !child->isHidden())
            windows << child;
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = windows.at(i);
        // A maximized child is set back to normal first, so that it can take the geometry of its
        // tile.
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

QList<QWidget*> TfrmMDIMain::ReportWindows() const
{
    // Lists reports in the order they were created, whatever their stacking. The loops in
    // BroadcastTemplateChange and DoPreferences walk it backwards to reach the newest first.
    QList<QWidget*> reports;
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children)
        if (child->widget() && AsReport(child->widget()))
            reports << child->widget();
    return reports;
}

QWidget* TfrmMDIMain::ActiveReportWindow() const
{
    // Uses currentSubWindow, which still names the child when the program itself is not the active
    // one, unlike activeSubWindow. The result is null when there is no child or the child is not a
    // report.
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    return current && current->widget() && AsReport(current->widget()) ? current->widget() : nullptr;
}

void TfrmMDIMain::SetReportWindowFactory(TReportKind kind, TReportFactory factory)
{
    (kind == TReportKind::SingleDay ? m_singleDayFactory : m_multiDayFactory) = std::move(factory);
}

void TfrmMDIMain::NewAuditReport()
{
    NewReportWindow(TReportKind::SingleDay);
}

void TfrmMDIMain::NewMultiDayAuditReport()
{
    NewReportWindow(TReportKind::MultiDay);
}

void TfrmMDIMain::NewReportWindow(TReportKind kind)
{
    // A kind without a factory opens nothing, and so does a factory that returns null.
    const TReportFactory& factory = kind == TReportKind::SingleDay ? m_singleDayFactory : m_multiDayFactory;
    if (!factory)
        return;
    if (QWidget* report = factory(*this))
        AddReportWindow(report);
}

QMdiSubWindow* TfrmMDIMain::AddReportWindow(QWidget* report)
{
    // A widget that is not a report is not added, and null is returned before any of its
    // attributes are changed.
    TMDIReportWindow* iface = AsReport(report);
    if (!iface)
        return nullptr;
    // Has to be read before addSubWindow, after which the list would no longer be empty.
    const bool first = m_mdiArea->subWindowList().isEmpty();
    const bool singleDay = iface->ReportKind() == TReportKind::SingleDay;
    // Both kinds share one counter, so the numbers never repeat: a single-day report followed by a
    // multi-day one gives frmAuditRV_1 and frmAdtMultiDay_2. A report that brings its own name
    // does not use up a number.
    if (report->objectName().isEmpty())
        report->setObjectName(QStringLiteral("%1_%2")
                                  .arg(QString::fromLatin1(singleDay ? kNameSingleDay : kNameMultiDay))
                                  .arg(++m_reportCounter));
    report->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(report);
    // Set on the wrapper as well as on the report, so that closing leaves neither of them behind.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Connected before the title is set below, so that change already reaches the main caption.
    connect(report, &QWidget::windowTitleChanged, this, &TfrmMDIMain::UpdateCaption);

    // The report's own menus are shown in the main menu bar while it is active.
    if (QMenuBar* own = report->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        own->hide();

    const QString prefix = QString::fromLatin1(singleDay ? kPrefixSingleDay : kPrefixMultiDay);
    report->setWindowTitle(prefix);
    iface->SetCaptionPrefix(prefix);

    // Only the first window in an empty area follows the stored state, 1 for minimized and 2 for
    // maximized. Later windows, and other values, open at normal size.
    const int state = first ? TvxIniFile(SettingsPath()).ReadInteger(kSecMDIChild, kKeyFormState, 0) : 0;
    if (state == 1)
        sub->showMinimized();
    else if (state == 2)
        sub->showMaximized();
    else {
        sub->show();
        // A new window takes most of the area it opens in, leaving the
        // windows behind it in sight.
        sub->resize(m_mdiArea->viewport()->size() * 9 / 10);
    }

    // Lets the new window appear and be activated before StartReport begins its work.
    QCoreApplication::processEvents();
    pLogEvent(kProductTag, report->objectName().toStdString() + kMsgCreated, llNormal);
    iface->StartReport();
    QCoreApplication::processEvents();
    // The update on activation came before StartReport, so HasRowsToShow is asked again now that
    // the report has run.
    UpdateToolbarForActiveChild();
    return sub;
}

void TfrmMDIMain::BroadcastTemplateChange()
{
    // Tells the open single-day reports to read the template list again, newest first. Multi-day
    // reports are passed over.
    const QList<QWidget*> reports = ReportWindows();
    for (auto it = reports.crbegin(); it != reports.crend(); ++it) {
        TMDIReportWindow* report = AsReport(*it);
        if (report->ReportKind() != TReportKind::SingleDay)
            continue;
        pLogEvent(kTagUpdTplt, (*it)->objectName().toStdString() + kMsgUpdTplt, llDebug);
        report->pLoadTemplateCombo();
    }
}

// Creates the panel at the first call, if a factory is set, and works out where it belongs. It
// only fills m_switcherPlacement and does not move the panel itself.
void TfrmMDIMain::PlaceSwitcherPanel(int monitor)
{
    if (!m_switcherPanel && m_switcherPanelFactory) {
        m_switcherPanel = m_switcherPanelFactory(*this);
        m_switcherPlacement = TSwitcherPanelPlacement{};
        if (m_switcherPanel)
            m_switcherPlacement.Pos = m_switcherPanel->pos();
    }
    // With more than one report open the placement stays as it is, so a further report does not
    // undo it.
    if (ReportWindows().size() > 1)
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const TvxIniFile ini(SettingsPath());
    // The monitor is chosen in steps: the stored one, then the one passed in, then the primary
    // one, then the first. A stored number can be out of range after a monitor was unplugged,
    // which is why it is checked against the present count.
    int target = fValidMonitorIndex(ini.ReadInteger(kSecMDIMainUI, kKeyStsMonitorNum, -1), int(screens.size()));
    if (target < 0)
        target = fValidMonitorIndex(monitor, int(screens.size()));
    if (target < 0)
        target = int(screens.indexOf(QGuiApplication::primaryScreen()));
    if (target < 0)
        target = 0;
    const QRect area = screens.at(target)->geometry();
    m_switcherPlacement.MonitorNum = target;
    int left = ini.ReadInteger(kSecMDIMainUI, kKeyStsLeft, m_switcherPlacement.Pos.x()) + area.left();
    const int top = ini.ReadInteger(kSecMDIMainUI, kKeyStsTop, m_switcherPlacement.Pos.y()) + area.top();
    const int width = m_switcherPanel ? m_switcherPanel->frameGeometry().width() : 0;
    // Keeps the right edge on the monitor. On one that spans 0 to 1920, a panel 300 wide stored at
    // 1700 would reach 2000, so it moves to 1620.
    if (left + width >= area.left() + area.width())
        left = area.left() + area.width() - width;
    m_switcherPlacement.Pos = QPoint(left, top);
}

// The active report window's menus take the place of the main window's own
// File, Edit, View and Help menus; the Windows menu stays, before the report's
// last (Help) menu. With no report window active the main menus come back.
void TfrmMDIMain::MergeChildMenus()
{
    QMenuBar* bar = menuBar();
    QWidget* report = ActiveReportWindow();
    QMenuBar* own = report ? report->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    QList<QAction*> wanted;
    if (own) {
        own->hide();
        wanted = own->actions();
        // The Windows menu goes in just before the last entry: File, Edit, Help becomes File,
        // Edit, Windows, Help. An empty report menu bar gets it as its only entry.
        wanted.insert(wanted.isEmpty() ? 0 : wanted.size() - 1, m_mnuWindows->menuAction());
    } else {
        for (QMenu* menu : {m_mnuFile, m_mnuEdit, m_mnuView, m_mnuWindows, m_mnuHelp})
            wanted << menu->menuAction();
    }
    // The same actions in the same order leave the bar alone, which saves a rebuild when
    // activation brings no change.
    if (bar->actions() == wanted)
        return;
    const QList<QAction*> shown = bar->actions();
    for (QAction* action : shown)
        bar->removeAction(action);
    bar->addActions(wanted);
}

void TfrmMDIMain::UpdateToolbarForActiveChild()
{
    // Gives null both with no child and with a child that is not a report; either way the toolbar
    // falls back to the state without a report.
    TMDIReportWindow* report = AsReport(ActiveReportWindow());
    if (!report) {
        SetNoReportState();
        return;
    }
    TActiveChild child;
    child.kind = report->ReportKind() == TReportKind::SingleDay ? TActiveChildKind::SingleDay : TActiveChildKind::MultiDay;
    child.hasRecords = report->HasRowsToShow();
    pApplyToolbarState(m_toolbar->actions(), fToolbarStateFor(child));
}

void TfrmMDIMain::SetNoReportState()
{
    // A default TActiveChild stands for no active report. fToolbarStateFor also decides whether
    // the status line is cleared and the switcher panel hidden.
    const TToolbarState state = fToolbarStateFor(TActiveChild{});
    pApplyToolbarState(m_toolbar->actions(), state);
    if (state.clearStatusAndHidePanel) {
        if (m_switcherPanel)
            m_switcherPanel->hide();
        m_statusBar->SetStatusInfo(skNoReport, -1, {}, {}, {});
    }
}

// ---- toolbar commands -----------------------------------------------------------

void TfrmMDIMain::OpenOrGenerate()
{
    // Hands the command to the active report and does nothing without one.
    if (TMDIReportWindow* report = AsReport(ActiveReportWindow()))
        report->OpenOrGenerate();
}

void TfrmMDIMain::PrintActive()
{
    TMDIReportWindow* report = AsReport(ActiveReportWindow());
    if (!report)
        return;
    // Holds context help off until PrintReport returns, also if it leaves by an exception.
    TContextHelpOff off(m_contextHelpEnabled);
    report->PrintReport();
}

void TfrmMDIMain::SaveTemplateActive()
{
    TMDIReportWindow* report = AsReport(ActiveReportWindow());
    // Checks the kind again because the command can be called without regard to the toolbar's
    // state; multi-day reports ignore it.
    if (report && report->ReportKind() == TReportKind::SingleDay)
        report->SaveSettingsToTemplate();
}

void TfrmMDIMain::DoSaveCommand()
{
    // Unlike Open and Print, saving goes to a callback that is given the main window and must find
    // the active report itself. An empty callback makes the command do nothing.
    if (m_saveCommand)
        m_saveCommand(*this);
}

// ---- preferences and display defaults ----------------------------------------------

void TfrmMDIMain::DoPreferences()
{
    const TvxIniFile ini(SettingsPath());
    // The password is asked for only when this setting is on. Cancelling the dialog or a wrong
    // password ends the command before the preferences open.
    if (ini.ReadBool(kSecGeneral, kKeySecEnb, false)) {
        TfrmPwdDX dialog(this);
        pLogEvent(kTagDoPrefs, kMsgPwdDisplayed, llDebug);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // A missing or empty stored password means the built-in default is in force.
        const std::string stored = ini.ReadString(kSecGeneral, kKeySecPwd, "");
        // Null tells the check to use the default, so an empty stored value must not be passed on
        // as a string; it would otherwise be compared as a password of its own.
        if (!fCheckPreferencesPassword(dialog.Password().toStdString(), stored.empty() ? nullptr : &stored)) {
            fMessageBox(QString::fromLatin1(kMsgInvalidPassword), TMsgDlgType::Warning, mbOK, this);
            return;
        }
    }
    if (!m_preferencesDialog)
        return;

    repaint();
    bool applied = false;
    {
        TContextHelpOff off(m_contextHelpEnabled);
        applied = m_preferencesDialog(*this);
        // Both lists are read again even when the dialog was not applied. They must be current
        // before the reports update below, since those can read them from this window.
        LoadCategories();
        LoadStations();
        if (applied) {
            pLogEvent(kProductTag, kMsgPrefsUpdated, llNormal);
            // Opened anew because the reader at the top dates from before the dialog ran.
            const TvxIniFile fresh(SettingsPath());
            m_defaultStationGUID = QString::fromStdString(fresh.ReadString(kGeneralSection, kDefaultStationGUIDKey, kNullGUID));
            m_defaultStationName =
                QString::fromStdString(fresh.ReadString(kGeneralSection, kDefaultStationKey, kUnknownStationName));
            // Here every report is told, whatever its kind, from the newest back to the oldest.
            const QList<QWidget*> reports = ReportWindows();
            for (auto it = reports.crbegin(); it != reports.crend(); ++it) {
                pLogEvent(kTagMDIDoPrefs, (*it)->objectName().toStdString() + kMsgUpdPrefs, llDebug);
                AsReport(*it)->pUpdateConfiguration();
            }
        }
    }
}

void TfrmMDIMain::ResetDisplayDefaults()
{
    TvxIniFile ini(SettingsPath());
    // Erases the stored placement, toolbar, view and child state, while the windows on the screen
    // stay as they are. The defaults show at the next start.
    ini.EraseSection(kSecMDIMainUI);
    ini.EraseSection(kSecMDIChild);
    // Stays false for the rest of this run, so closeEvent does not write the present layout back
    // into the erased sections.
    m_saveDisplaySettings = false;
    pLogEvent(kTagDispReset, kMsgDispReset, llNormal);
    fMessageBox(QString::fromLatin1(kMsgDispResetInfo), TMsgDlgType::Information, mbOK, this);
}

} // namespace tvx::app

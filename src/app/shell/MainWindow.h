#pragma once
// The main window: owns the process-wide lists (template database, station
// list, cart category list) and the audit data component, starts and stops
// the event log, runs the start-up conversions, hosts the report windows as
// MDI children and routes the toolbar commands to the active one.
//
// Start-up: the constructor does the creation steps (settings, command line,
// event log, start-up report, reference data); the first showing restores the
// placement and converts old cart masks; a queued call then removes the
// splash and converts old station entries, after which startupFinished() is
// emitted.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/engine/Templates.h"
#include "core/settings/GeneralDataSet.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace tvx { class AuditEngine; }

namespace tvx::app {

// The instance names of the report windows: every event log line of a window
// starts with its name ("frmAuditRV", "frmAdtMultiDay", then "_2", "_3", ...
// for further windows), so they keep the names the logs have always shown.
inline constexpr const char* kAuditReportWindowName = "frmAuditRV";
inline constexpr const char* kMultiDayWindowName = "frmAdtMultiDay";

class SplashScreen;
class BusyWindow;
class MainStatusBar;

enum class ReportKind { SingleDay, MultiDay };

// What the main window asks of a report window. A report window is a QWidget
// that also derives from this class and is added with addReportWindow (or made
// by a factory, see SetReportWindowFactory); the main window finds it behind
// each MDI sub-window with dynamic_cast. Its QObject name is its instance name
// in log lines.
class ReportWindowInterface {
public:
    virtual ~ReportWindowInterface() = default;

    virtual ReportKind reportKind() const = 0;
    // The caption prefix ("Adt Rpt: " or "Multi-Day Adt Rpt: "); the window
    // puts its station and date behind it.
    virtual void setCaptionPrefix(const QString& prefix) = 0;
    // Runs once the window is in place: a single-day window opens its audit
    // file (station and date selection), a multi-day window runs its setup and
    // generation.
    virtual void startReport() = 0;
    // The toolbar's open command: "Open Audit File", or the multi-day generation.
    virtual void openOrGenerate() = 0;
    // The toolbar's print command: the complete report; false on failure.
    virtual bool printReport() = 0;
    // The toolbar's save-template command (single-day windows).
    virtual void saveSettingsToTemplate() {}
    // Whether the report has rows to show; print and save are enabled only then.
    virtual bool hasRowsToShow() const = 0;
    // Whether the window holds a report (an audit file opened, or a range
    // generated, even one without rows). A new window that holds none after
    // its start (the user cancelled, or there was nothing to open) is closed.
    virtual bool holdsReport() const { return true; }
    // The template database changed: reload the template list.
    virtual void loadTemplateCombo() {}
    // Preferences were applied: re-read the configuration.
    virtual void updateConfiguration() {}
    // The day at a glance under the report list: shown or hidden.
    virtual void setSummaryShown(bool) {}
    virtual bool summaryShown() const { return false; }
    // Follow Live: rows written to the report's audit file appear as they
    // come (single-day windows that hold a day).
    virtual bool canFollowLive() const { return false; }
    virtual void setFollowLive(bool) {}
    virtual bool followingLive() const { return false; }
    // The title of the window while minimised, where only its first words
    // show: what tells windows apart (the day) first. Empty: the caption.
    virtual QString minimizedCaption() const { return {}; }
    // A new window's first report: the window (within the main window's
    // screen) and its columns sized so that every column of the view shows.
    virtual void fitToColumns() {}
};

// Where the switcher status panel goes, worked out by PlaceSwitcherPanel and
// used by the panel at its first showing; the panel keeps it up to date when
// it is moved or hidden.
struct SwitcherPanelPlacement {
    int MonitorNum = -1;
    QPoint Pos;
    bool FirstShow = true;
};

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    using ReportWindowFactory = std::function<QWidget*(MainWindow& main)>;
    // Runs the preferences dialog modally; true when changes were applied.
    using PreferencesDialogRunner = std::function<bool(MainWindow& main)>;
    using SaveCommandHandler = std::function<void(MainWindow& main)>;
    using SwitcherPanelFactory = std::function<QWidget*(MainWindow& main)>;
    using FindAiredItemsCommand = std::function<void(MainWindow& main)>;

    // arguments: the command line, the program first. audit: the process-wide
    // audit data component; the window frees it when it is destroyed.
    MainWindow(std::unique_ptr<tvx::AuditEngine> audit, const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The splash to remove after start-up; the window deletes it.
    void setSplash(SplashScreen* splash);

    // Process-wide lists and state.
    tvx::AuditEngine& audit() { return *m_audit; }
    TemplateDatabase& templates() { return *m_templates; }
    GeneralDataSet& stations() { return m_stations; }
    GeneralDataSet& categories() { return m_categories; }
    const QString& defaultStationGUID() const { return m_defaultStationGUID; }
    const QString& defaultStationName() const { return m_defaultStationName; }
    bool switcherPanelWanted() const { return m_switcherPanelWanted; }
    void setSwitcherPanelWanted(bool wanted) { m_switcherPanelWanted = wanted; }
    bool saveDisplaySettings() const { return m_saveDisplaySettings; }
    bool tabbedMDI() const;
    bool contextHelpEnabled() const { return m_contextHelpEnabled; }
    bool startupComplete() const { return m_startupComplete; }

    QMdiArea* mdiArea() const { return m_mdiArea; }
    MainStatusBar* mainStatusBar() const { return m_statusBar; }
    QWidget* switcherPanel() const { return m_switcherPanel; }
    SwitcherPanelPlacement& switcherPanelPlacement() { return m_switcherPlacement; }

    // The report windows in creation order, and the active one (null when none).
    QList<QWidget*> reportWindows() const;
    QWidget* activeReportWindow() const;

    // Hooks filled in by the windows and dialogs that come with their own issues.
    void setReportWindowFactory(ReportKind kind, ReportWindowFactory factory);
    void setPreferencesDialog(PreferencesDialogRunner dialog) { m_preferencesDialog = std::move(dialog); }
    void setSaveCommand(SaveCommandHandler command) { m_saveCommand = std::move(command); }
    void setSwitcherPanelFactory(SwitcherPanelFactory factory) { m_switcherPanelFactory = std::move(factory); }
    // The "Find Aired Items" command (File menu and toolbar); disabled until set.
    void setFindAiredItemsCommand(FindAiredItemsCommand command);

    // Adds a report window as a child (the new-report steps): window state of
    // the first child from "MDIChild"/"FormState", caption prefix, the
    // ": Created." line, then StartReport and the toolbar refresh.
    QMdiSubWindow* addReportWindow(QWidget* report);

    // Services for the report windows.
    void broadcastTemplateChange();
    void placeSwitcherPanel(int monitor);
    void updateToolbarForActiveChild();
    // No report window active: toolbar, hidden switcher panel, cleared status bar.
    void setNoReportState();

public slots:
    // The Help menu's commands, which the report windows' own Help menus run too.
    void showHelpContents();
    void showWhatsNew();
    void showTroubleShootingHelp();
    void viewEventLog();
    void showAbout();
    bool toolbarShown() const;
    void setToolbarShown(bool shown);
    // The toolbar's print command: prints the active report window's report.
    void printActive();
    void newAuditReport();
    void newMultiDayAuditReport();
    void findAiredItems();
    void doPreferences();
    void doSaveCommand();
    void resetDisplayDefaults();
    void setTabbedMDI(bool on);

signals:
    void startupFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

public:
    void setVisible(bool visible) override;
    // The Find Aired Items command, also offered in the report windows' File menus.
    QAction* findAiredItemsAction() const { return m_actFindAiredItems; }

private:
    void createActions();
    void createMenus();
    void createToolbar();
    void assignHelpContexts();
    void logStartupReport();
    void loadCategories();
    void loadStations();
    void firstShow();
    void convertOldCartMasks();
    void deferredStartup();
    void newReportWindow(ReportKind kind);
    void openOrGenerate();
    void saveTemplateActive();
    void toggleSummaryActive(bool shown);
    void toggleFollowLiveActive(bool on);
    void refreshWindowsMenu();
    void arrangeMinimized();
    void minimizeAll();
    // The child windows shown neither minimised nor hidden, in the area's order.
    QList<QMdiSubWindow*> openWindows() const;
    void cascadeWindows();
    void tileWindows(Qt::Orientation orientation);
    void updateCaption();
    void mergeChildMenus();
    BusyWindow& busyWindow();
    void closeBusy();

    std::unique_ptr<tvx::AuditEngine> m_audit;
    std::unique_ptr<TemplateDatabase> m_templates;
    GeneralDataSet m_stations;
    GeneralDataSet m_categories;
    QStringList m_arguments;
    QString m_helpFile;
    QString m_defaultStationGUID;
    QString m_defaultStationName;
    bool m_switcherPanelWanted = false;
    bool m_saveDisplaySettings = true;
    bool m_contextHelpEnabled = true;
    bool m_shownOnce = false;
    bool m_startupComplete = false;

    QMdiArea* m_mdiArea = nullptr;
    MainStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolbar = nullptr;
    QPointer<SplashScreen> m_splash;
    QPointer<BusyWindow> m_busy;
    QPointer<QWidget> m_switcherPanel;
    SwitcherPanelPlacement m_switcherPlacement;

    ReportWindowFactory m_singleDayFactory;
    ReportWindowFactory m_multiDayFactory;
    PreferencesDialogRunner m_preferencesDialog;
    SaveCommandHandler m_saveCommand;
    SwitcherPanelFactory m_switcherPanelFactory;
    FindAiredItemsCommand m_findAiredItems;
    QAction* m_actFindAiredItems = nullptr;
    int m_reportCounter = 0;

    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuEdit = nullptr;
    QMenu* m_mnuView = nullptr;
    QMenu* m_mnuWindows = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QAction* m_actNewAuditReport = nullptr;
    QAction* m_actSummary = nullptr;
    QAction* m_actFollowLive = nullptr;
    QAction* m_actNewMultiDayAuditReport = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actSaveTemplate = nullptr;
    QAction* m_actSepOpen = nullptr;
    QAction* m_actWhatsThis = nullptr;
    QAction* m_actHelp = nullptr;
    QAction* m_actExit = nullptr;
    QAction* m_actPreferences = nullptr;
    QAction* m_actShowToolbar = nullptr;
    QAction* m_actTabbed = nullptr;
    QAction* m_actExtended = nullptr;
    QAction* m_windowListSeparator = nullptr;
};

} // namespace tvx::app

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

namespace tvx { class TvxCCCAudit; }

namespace tvx::app {

class TfrmGenericSplash;
class TfrmdxBusy;
class TMainStatusBar;

enum class TReportKind { SingleDay, MultiDay };

// What the main window asks of a report window. A report window is a QWidget
// that also derives from this class and is added with AddReportWindow (or made
// by a factory, see SetReportWindowFactory); the main window finds it behind
// each MDI sub-window with dynamic_cast. Its QObject name is its instance name
// in log lines.
class TMDIReportWindow {
public:
    virtual ~TMDIReportWindow() = default;

    virtual TReportKind ReportKind() const = 0;
    // The caption prefix ("Adt Rpt: " or "Multi-Day Adt Rpt: "); the window
    // puts its station and date behind it.
    virtual void SetCaptionPrefix(const QString& prefix) = 0;
    // Runs once the window is in place: a single-day window opens its audit
    // file (station and date selection), a multi-day window runs its setup and
    // generation.
    virtual void StartReport() = 0;
    // The toolbar's open command: "Open Audit File", or the multi-day generation.
    virtual void OpenOrGenerate() = 0;
    // The toolbar's print command: the complete report; false on failure.
    virtual bool PrintReport() = 0;
    // The toolbar's save-template command (single-day windows).
    virtual void SaveSettingsToTemplate() {}
    // Whether the report has rows to show; print and save are enabled only then.
    virtual bool HasRowsToShow() const = 0;
    // The template database changed: reload the template list.
    virtual void pLoadTemplateCombo() {}
    // Preferences were applied: re-read the configuration.
    virtual void pUpdateConfiguration() {}
};

// Where the switcher status panel goes, worked out by PlaceSwitcherPanel and
// used by the panel at its first showing; the panel keeps it up to date when
// it is moved or hidden.
struct TSwitcherPanelPlacement {
    int MonitorNum = -1;
    QPoint Pos;
    bool FirstShow = true;
};

class TfrmMDIMain final : public QMainWindow {
    Q_OBJECT
public:
    using TReportFactory = std::function<QWidget*(TfrmMDIMain& main)>;
    // Runs the preferences dialog modally; true when changes were applied.
    using TPreferencesDialog = std::function<bool(TfrmMDIMain& main)>;
    using TSaveCommand = std::function<void(TfrmMDIMain& main)>;
    using TSwitcherPanelFactory = std::function<QWidget*(TfrmMDIMain& main)>;

    // arguments: the command line, the program first. audit: the process-wide
    // audit data component; the window frees it when it is destroyed.
    TfrmMDIMain(std::unique_ptr<tvx::TvxCCCAudit> audit, const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmMDIMain() override;

    // The splash to remove after start-up; the window deletes it.
    void SetSplash(TfrmGenericSplash* splash);

    // Process-wide lists and state.
    tvx::TvxCCCAudit& Audit() { return *m_audit; }
    TTemplateDatabase& Templates() { return *m_templates; }
    TGeneralDataSet& Stations() { return m_stations; }
    TGeneralDataSet& Categories() { return m_categories; }
    const QString& DefaultStationGUID() const { return m_defaultStationGUID; }
    const QString& DefaultStationName() const { return m_defaultStationName; }
    bool SwitcherPanelWanted() const { return m_switcherPanelWanted; }
    void SetSwitcherPanelWanted(bool wanted) { m_switcherPanelWanted = wanted; }
    bool SaveDisplaySettings() const { return m_saveDisplaySettings; }
    bool TabbedMDI() const;
    bool ContextHelpEnabled() const { return m_contextHelpEnabled; }
    bool StartupComplete() const { return m_startupComplete; }

    QMdiArea* MdiArea() const { return m_mdiArea; }
    TMainStatusBar* MainStatusBar() const { return m_statusBar; }
    QWidget* SwitcherPanel() const { return m_switcherPanel; }
    TSwitcherPanelPlacement& SwitcherPanelPlacement() { return m_switcherPlacement; }

    // The report windows in creation order, and the active one (null when none).
    QList<QWidget*> ReportWindows() const;
    QWidget* ActiveReportWindow() const;

    // Hooks filled in by the windows and dialogs that come with their own issues.
    void SetReportWindowFactory(TReportKind kind, TReportFactory factory);
    void SetPreferencesDialog(TPreferencesDialog dialog) { m_preferencesDialog = std::move(dialog); }
    void SetSaveCommand(TSaveCommand command) { m_saveCommand = std::move(command); }
    void SetSwitcherPanelFactory(TSwitcherPanelFactory factory) { m_switcherPanelFactory = std::move(factory); }

    // Adds a report window as a child (the new-report steps): window state of
    // the first child from "MDIChild"/"FormState", caption prefix, the
    // ": Created." line, then StartReport and the toolbar refresh.
    QMdiSubWindow* AddReportWindow(QWidget* report);

    // Services for the report windows.
    void BroadcastTemplateChange();
    void PlaceSwitcherPanel(int monitor);
    void UpdateToolbarForActiveChild();
    // No report window active: toolbar, hidden switcher panel, cleared status bar.
    void SetNoReportState();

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
    void PrintActive();
    void NewAuditReport();
    void NewMultiDayAuditReport();
    void DoPreferences();
    void DoSaveCommand();
    void ResetDisplayDefaults();
    void SetTabbedMDI(bool on);

signals:
    void startupFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

public:
    void setVisible(bool visible) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void AssignHelpContexts();
    void LogStartupReport();
    void LoadCategories();
    void LoadStations();
    void FirstShow();
    void ConvertOldCartMasks();
    void DeferredStartup();
    void NewReportWindow(TReportKind kind);
    void OpenOrGenerate();
    void SaveTemplateActive();
    void RefreshWindowsMenu();
    void ArrangeMinimized();
    void TileWindows(Qt::Orientation orientation);
    void UpdateCaption();
    void MergeChildMenus();
    TfrmdxBusy& Busy();
    void CloseBusy();

    std::unique_ptr<tvx::TvxCCCAudit> m_audit;
    std::unique_ptr<TTemplateDatabase> m_templates;
    TGeneralDataSet m_stations;
    TGeneralDataSet m_categories;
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
    TMainStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolbar = nullptr;
    QPointer<TfrmGenericSplash> m_splash;
    QPointer<TfrmdxBusy> m_busy;
    QPointer<QWidget> m_switcherPanel;
    TSwitcherPanelPlacement m_switcherPlacement;

    TReportFactory m_singleDayFactory;
    TReportFactory m_multiDayFactory;
    TPreferencesDialog m_preferencesDialog;
    TSaveCommand m_saveCommand;
    TSwitcherPanelFactory m_switcherPanelFactory;
    int m_reportCounter = 0;

    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuEdit = nullptr;
    QMenu* m_mnuView = nullptr;
    QMenu* m_mnuWindows = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QAction* m_actNewAdtRpt = nullptr;
    QAction* m_actNewMDAdtRpt = nullptr;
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

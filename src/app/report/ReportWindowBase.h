#pragma once
// What the single-day and the multi-day report window have in common: the
// report model and its list, the top panel with the data view, cart filter
// and template lists, the menu bar's File/Edit/View/Help menus and the popup
// menu as far as both carry the same items, the enabled rules of those
// items, the switcher details of a clicked row, and closing. Each window adds
// its own commands (opening a day and refreshing it, or the multi-day setup
// and generation) and its own save, print and copy.
//
// Object names shared by both: the lists "OvcViewCB", "OvcCBMasks",
// "OvcCBTemplates", the product label "lblProduct", the top panel "pnlTop";
// the menus "mnuFile", "mnuEdit", "mnuView", "mnuHelp", "mnuDataViews",
// "mnuTroubleShooting"; every command is a QAction named "mnu..." or "pu...".

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/report/TemplateManagerDialog.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SaveCommand.h"
#include "app/shell/MainStatusBar.h"
#include "app/widgets/ReportPrint.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportPrintTexts.h"
#include "core/report/ReportSummary.h"

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QModelIndex;
class QSplitter;
class QVBoxLayout;

namespace tvx::app {

class DataViewsMenu;
class ReportView;
class SummaryPanel;
class TransactionFilterDialog;

// The two switches of the "View" menu, read when a report window is first
// shown (a single-day window writes them back when it closes).
inline constexpr const char* kSecAuditReport = "AuditReport";
inline constexpr const char* kKeyHideXsRecID = "HideXStudioRecID";
inline constexpr const char* kKeyShowUnknown = "ShowUnknownTxns";

// The source of the report windows' own log lines.
inline constexpr const char* kReportLogSource = "Tallyvox";
inline constexpr const char* kMsgNoStationsConfigured = "No stations are configured.\r\nSelect Edit | Preferences to configure stations.";

// Adds a menu item of that object name and text.
QAction* addItem(QMenu* menu, const char* name, const char* text);
// The clock now, as a date-time value (print footers).
DateTime nowAsDateTime();

// What tells the two windows apart where their shared parts differ only in a name or a value.
struct ReportWindowTraits {
    StatusPanelKind StatusKind;      // the status bar's look for this kind of report
    const char* MenuBarName;     // the menu bar's object name
    const char* PopupName;       // the popup menu's object name
    const char* ReportListName;  // the report list's object name
    const char* ColumnsSection;  // the settings sections of the column layouts, before the view name
    const char* CloseLogSource;  // the source and text of the log line written on closing
    const char* CloseLogText;
    // Whether the report marks a change since its template was applied (the
    // status bar's indicator); where not, a cart filter choice keeps the mark clear.
    bool KeepsChangedMark;
};

class ReportWindowBase : public QWidget, public ReportWindowInterface, public SaveableReport {
    Q_OBJECT
public:
    ~ReportWindowBase() override;

    // ReportWindowInterface
    void setCaptionPrefix(const QString& prefix) override { m_captionPrefix = prefix; }
    bool hasRowsToShow() const override { return reportShowsRows(); }
    void setSummaryShown(bool shown) override;
    bool summaryShown() const override;
    void fitToColumns() override;

    // The summary panel (hidden until asked for) and its refresh from the
    // rows the list shows.
    SummaryPanel* summaryPanel() const { return m_summary; }
    void refreshSummary();
    // Selects these report rows in the list and scrolls to the first.
    void showRowsInList(const std::vector<uint32_t>& rows);

    // The commands both windows offer, each in its own way.
    virtual void copyRecordsToClipboard() = 0;
    virtual bool printCompleteReport() = 0;
    virtual bool printSelected() = 0;
    virtual void doTemplateMaint() = 0;
    virtual void setHideXStudioRecID(bool on) = 0;
    virtual void setShowUnknownTypes(bool on) = 0;
    // The choices of the data view and cart filter lists, as the user makes them.
    virtual void chooseDataView(const QString& title) = 0;
    void chooseCartFilter(const QString& name);
    // Forgets the column layouts of every view of this kind of report.
    void resetDisplayDefaults();

    // State, for the main window, the save command and tests.
    tvx::ReportModel& model() { return m_model; }
    const tvx::ReportModel& model() const { return m_model; }
    ReportView* reportView() const { return m_view; }
    const QString& stationName() const { return m_stationName; }
    const QString& stationGUID() const { return m_stationGUID; }
    ReportPrintOptions& printOptions() { return m_printOptions; }
    // The status after a print: the pages made and the PDF file or printer they went to.
    QString printCompleteText() const;

protected:
    ReportWindowBase(MainWindow& main, tvx::ReportKind kind, const ReportWindowTraits& traits,
                      const char* objectName, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // ---- hooks of the two windows ----
    // True while the window is busy with its report (a multi-day generation):
    // the list, the commands and closing wait.
    virtual bool busy() const { return false; }
    // Runs once, on the first showing, between the list's begin and end of an
    // update, after the filter sets were opened fully.
    virtual void prepareFirstShow() {}
    // Runs on closing, before the view store is saved.
    virtual void saveOnClose() {}
    virtual void updateStatus(const QString& message = {}) = 0;
    // The status message shown when the window becomes active.
    virtual QString activationMessage() const { return {}; }
    // The days the summary covers, and what is known of them.
    virtual tvx::SummaryRange summaryRange() const = 0;
    // The summary's title: the report's caption and its row count.
    virtual QString summaryTitle() const;
    virtual void updateFileMenu();
    virtual void updateHelpMenu();
    // A menu command with a shortcut whose item is enabled by a rule. While
    // its menu is open the item shows the rule; otherwise the action stays
    // enabled so that its shortcut always reaches it, and the rule is checked
    // when the command fires: the key does what the item would do right then.
    void addRuleCommand(QMenu* menu, QAction* action, std::function<bool()> allowed, std::function<void()> run);
    // Tells in the status bar what a save wrote: "Saved 471 rows to FILE", or
    // after the last of a run of daily files "Saved 10 daily files to FOLDER"
    // (days without rows write no file).
    void showSaved(const ReportSaveCall& call);

    // ---- caption, status, configuration ----
    // The caption prefix, then the report's own caption.
    void setReportCaption(const QString& caption);
    // The report's state in the main window's status bar: the indicator, the
    // message and, where records is given, the record and displayed counts.
    void showStatus(int indicator, const QString& message, std::optional<std::size_t> records);
    // The start of the log lines written after the preferences changed.
    std::string updateConfigPrefix() const;
    // After the preferences changed: finds the window's station again by its
    // GUID and follows a new name (in the model too where renameModel); the
    // station's row, or null when it is gone. The windows differ in the level
    // of the first log line and in the source and start of the line written
    // when the station is gone.
    const GeneralDataRecord* findStationAgain(LogLevel firstLevel, const char* goneSource,
                                               const std::string& goneStart, bool renameModel);

    // ---- the layout: the top panel, then the report list ----
    // The outer layout and the top panel with the three lists; the window adds
    // its own widgets to the returned row, then calls FinishLayout.
    QHBoxLayout* buildTopPanel();
    void finishLayout(QHBoxLayout* row, Qt::Alignment productAlignment);
    // Connects the list's signals and the activation of the window; the
    // window's constructor calls it last.
    void connectSignals();

    // ---- menus ----
    void buildMenuBar();
    // File: the two "New ..." items, the window's own items (addOwn), print,
    // save, close and exit. Returns the exit item.
    QAction* buildFileMenu(const std::function<void(QMenu*)>& addOwn);
    // Edit: preferences and template maintenance; the window adds its own
    // items, then the data views submenu (viewsChanged runs after the views
    // changed) and the copy item. Returns the maintenance item.
    QAction* beginEditMenu(bool maintWindowShortcut);
    void addDataViewsMenu(std::function<void()> viewsChanged);
    void finishEditMenu(const QList<QAction*>& shortcuts);
    // View: the window's own items first (addOwn), then the common ones.
    void buildViewMenu(const std::function<void(QMenu*)>& addOwn);
    // Help: help, what's new, extended event logging, the TroubleShooting
    // submenu (its own items added by addOwnTrouble), reset display defaults, about.
    void buildHelpMenu(const std::function<void(QMenu*)>& addOwnTrouble);
    // The popup: collapse, expand, the window's own items (addOwn), copy, save, print.
    void buildPopup(const std::function<void(QMenu*)>& addOwn);
    void updateViewMenu();
    void updatePopup();

    // ---- the lists ----
    void loadViewCombo();
    void syncViewCombo();
    // Refills the cart filter list from the categories, keeping the choice,
    // and writes the log line given.
    void fillMaskCombo(const char* logSource, const std::string& logLine, LogLevel level);
    QString currentMaskName() const;
    // Shows the model's cart filter in its list, enabled where the view allows one.
    void syncCartFilterCombo();
    QStringList cartFilterNames() const;
    void viewSelected();

    // ---- printing, templates ----
    // The header and footer facts both kinds of report print.
    ReportPrintInfo commonPrintInfo() const;
    // Asks for the report title where the active view is user-defined.
    void askCustomTitle(ReportPrintInfo& info, bool multiDay);
    // Prints the list with those facts; each page printed shows in the status bar.
    bool printWithTexts(const ReportPrintInfo& info, int statusIndicator);
    ReportTemplateSettings templateSettings(const QString& currentTemplate) const;
    void runTemplateMaint(const QString& currentTemplate);

    std::string logName() const;
    bool reportShowsRows() const;
    bool rowsSelected() const;
    void resetSwitcherPanel();

    MainWindow& m_main;
    const ReportWindowTraits& m_traits;
    tvx::ReportModel m_model;
    QString m_captionPrefix;
    QString m_stationGUID;
    QString m_stationName;
    bool m_shownOnce = false;
    int m_dailyFilesSaved = 0;
    bool m_hideXsRecID = false;
    bool m_showUnknown = false;
    ReportPrintOptions m_printOptions;

    QVBoxLayout* m_outer = nullptr;
    QWidget* m_top = nullptr;
    ReportView* m_view = nullptr;
    QComboBox* m_viewCombo = nullptr;
    QComboBox* m_masksCombo = nullptr;
    QComboBox* m_templatesCombo = nullptr;
    QLabel* m_templatesLabel = nullptr;
    QLabel* m_product = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_popup = nullptr;
    TransactionFilterDialog* m_txnSelect = nullptr;

    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuEdit = nullptr;
    QMenu* m_mnuView = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QMenu* m_mnuDataViews = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actSwitcherPanel = nullptr;
    QAction* m_actHideXs = nullptr;
    QAction* m_actShowUnknown = nullptr;
    QAction* m_actShowToolbar = nullptr;
    QAction* m_actTabbed = nullptr;
    QAction* m_actSummary = nullptr;
    SummaryPanel* m_summary = nullptr;
    QSplitter* m_split = nullptr;
    bool m_summaryPending = false;
    QAction* m_actExtended = nullptr;
    QAction* m_actViewEventLog = nullptr;
    DataViewsMenu* m_dataViews = nullptr;
    QAction* m_popCollapse = nullptr;
    QAction* m_popExpand = nullptr;
    QAction* m_popCopy = nullptr;
    QAction* m_popSave = nullptr;
    QAction* m_popPrintAll = nullptr;
    QAction* m_popPrintSelected = nullptr;

private:
    void activated();
    void rowClicked(const QModelIndex& index);
};

// Installs the factory of one kind of report window in the main window; the
// first window keeps the plain name, the main window numbers the others.
template <class TWindow>
void registerReportWindow(MainWindow& main, ReportKind kind, const char* plainName)
{
    main.setReportWindowFactory(kind, [plainName](MainWindow& m) -> QWidget* {
        auto* window = new TWindow(m);
        for (QWidget* other : m.reportWindows())
            if (other->objectName() == QLatin1String(plainName)) {
                window->setObjectName(QString());
                break;
            }
        return window;
    });
}

} // namespace tvx::app

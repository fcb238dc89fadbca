#pragma once
// The single-day audit report window: one station, one day. It asks for the
// station and the day, loads the day's audit file, shows the rows through its
// report model and offers the report's commands (filters, templates, cart
// filters, refresh, jump to a time, copy, print, save, dump) and the switcher
// details of a clicked row.
//
// Object names: the three lists "OvcViewCB", "OvcCBMasks", "OvcCBTemplates",
// the report list "OvcDataRVAudit", the product label "lblProduct", the menu
// bar "mnuAuditRV", the popup "puAuditRV"; every command is a QAction named
// "mnu..." (see the .cpp) found with findChild.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <string>

#include "app/shell/MDIMain.h"
#include "app/shell/SaveCommand.h"
#include "app/widgets/ReportPrint.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/report/ReportModel.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QTime;

namespace tvx::app {

class TDataViewsMenu;

class TOvcDataReportView;
class TfrmTxnSelect;

inline constexpr const char* kAuditRVName = "frmAuditRV";

class TfrmAuditRV final : public QWidget, public TMDIReportWindow, public TSaveableReport {
    Q_OBJECT
public:
    explicit TfrmAuditRV(TfrmMDIMain& main, QWidget* parent = nullptr);
    ~TfrmAuditRV() override;

    // The station and day the next Open Audit File takes instead of showing
    // the selection dialog (program tests); an empty GUID acts as Cancel.
    static void SetNextOpenChoice(const QString& stationGUID, TDateTime day);

    // TMDIReportWindow
    TReportKind ReportKind() const override { return TReportKind::SingleDay; }
    void SetCaptionPrefix(const QString& prefix) override { m_captionPrefix = prefix; }
    void StartReport() override { pOpenAuditFile(); }
    void OpenOrGenerate() override { pOpenAuditFile(); }
    bool PrintReport() override { return pPrintReport(); }
    void SaveSettingsToTemplate() override { pSaveSettingsToTemplate(); }
    bool HasRowsToShow() const override;
    void pLoadTemplateCombo() override;
    void pUpdateConfiguration() override;

    // TSaveableReport
    TReportFileInfo ReportFileInfo() const override { return pGetReportFileInfo(); }
    void WriteReportFile(const TReportSaveCall& call) override { pSaveReport(call.FileName, call.Code, call.IncludeHeader); }

    // The report's commands.
    void pOpenAuditFile();
    void pRefreshData();
    void pJumpToTime();
    // The jump itself: the report day plus the time of day; the display position found, or -1.
    long JumpToTime(QTime time);
    void pSelectTransactionFilters();
    void pCopyRecsToClipboard();
    bool pPrintReport();
    bool pPrintSelected();
    bool pSaveReport(const QString& fileName, int code, bool includeHeader);
    void pDumpRawData();
    void pDoTemplateMaint();
    void pSaveSettingsToTemplate();
    void pLoadMaskCombo();
    void pResetDisplayDefaults();
    TReportFileInfo pGetReportFileInfo() const;

    // The choices of the three lists, as the user makes them.
    void ChooseTemplate(const QString& entry);
    void ChooseCartFilter(const QString& name);
    void ChooseDataView(const QString& title);
    // Hide XStudio RecID / Show Unknown Txn & Status Types.
    void SetHideXStudioRecID(bool on);
    void SetShowUnknownTypes(bool on);

    // State, for the main window, the save command and tests.
    tvx::TReportModel& Model() { return m_model; }
    const tvx::TReportModel& Model() const { return m_model; }
    TOvcDataReportView* ReportView() const { return m_view; }
    const QString& AuditFileName() const { return m_auditFileName; }
    const QString& StationName() const { return m_stationName; }
    const QString& StationGUID() const { return m_stationGUID; }
    TDateTime ReportDate() const { return m_reportDate; }
    bool RecordsLoaded() const { return m_recordsLoaded; }
    TReportPrintOptions& PrintOptions() { return m_printOptions; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void BuildMenus();
    void BuildPopup();
    void UpdateFileMenu();
    void UpdateEditMenu();
    void UpdateViewMenu();
    void UpdateHelpMenu();
    void UpdatePopup();
    void Activated();
    void ViewSelected();
    void pUpdateStatus(const QString& message = {});
    void pLoadMaskItems(const QString& name);
    void LoadViewCombo();
    void SyncViewCombo();
    void RowClicked(const QModelIndex& index);
    bool PrintReportView(bool selectedOnly);
    TReportPrintInfo PrintInfo() const;
    QStringList CartFilterNames() const;
    std::string LogName() const;
    bool ReportShowsRows() const;
    bool RowsSelected() const;
    void ResetSwitcherPanel();

    TfrmMDIMain& m_main;
    tvx::TReportModel m_model{tvx::TReportKind::SingleDay};
    QString m_captionPrefix;
    QString m_stationGUID;
    QString m_stationName;
    std::string m_callLetters;
    std::string m_fileCode;
    TDateTime m_reportDate = 0;
    QString m_auditFileName;
    TAuditRecordArray m_records;
    bool m_recordsLoaded = false;
    TTimeZoneInformation m_zone;
    TDstState m_dstState;
    bool m_shownOnce = false;
    bool m_hideXsRecID = false;
    bool m_showUnknown = false;
    TReportPrintOptions m_printOptions;
    TDateTime m_jumpTarget = 0;

    TOvcDataReportView* m_view = nullptr;
    QComboBox* m_viewCombo = nullptr;
    QComboBox* m_masksCombo = nullptr;
    QComboBox* m_templatesCombo = nullptr;
    QLabel* m_product = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_popup = nullptr;
    TfrmTxnSelect* m_txnSelect = nullptr;

    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuEdit = nullptr;
    QMenu* m_mnuView = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QMenu* m_mnuDataViews = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actJump = nullptr;
    QAction* m_actSwitcherPanel = nullptr;
    QAction* m_actHideXs = nullptr;
    QAction* m_actShowUnknown = nullptr;
    QAction* m_actShowToolbar = nullptr;
    QAction* m_actTabbed = nullptr;
    QAction* m_actExtended = nullptr;
    QAction* m_actDump = nullptr;
    TDataViewsMenu* m_dataViews = nullptr;
    QAction* m_popCollapse = nullptr;
    QAction* m_popExpand = nullptr;
    QAction* m_popCopy = nullptr;
    QAction* m_popSave = nullptr;
    QAction* m_popPrintAll = nullptr;
    QAction* m_popPrintSelected = nullptr;

    struct TOpenChoice {
        QString GUID;
        TDateTime Day = 0;
    };
    static std::deque<TOpenChoice>& NextOpenChoices();
};

// Installs the factory of single-day report windows in the main window.
void pRegisterAuditReportWindow(TfrmMDIMain& main);

} // namespace tvx::app

#pragma once
// The multi-day audit report window: one station over a range of days,
// filtered by one template. "Generate Another Report" (and the main window's
// open command while it is active) runs the setup dialog and walks the days
// through the core's generation, with a progress window; the window then
// offers the report's commands (data views, cart filters, template
// maintenance, copy, print, save as one file or daily files) and the
// switcher details of a clicked row.
//
// Object names: the lists "OvcViewCB", "OvcCBMasks", "OvcCBTemplates"
// (hidden), the label "LabelCurrentTemplate", the report list
// "OvcDataRVAuditMD", the product label "lblProduct", the menu bar
// "mnuAdtMultiDay", the popup "puAdtMultiDay"; every command is a QAction
// named "mnu..." or "pu..." (see AdtMultiDayCommands.cpp).

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "app/shell/MDIMain.h"
#include "app/shell/SaveCommand.h"
#include "app/widgets/ReportPrint.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportModel.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;

namespace tvx::app {

class TDataViewsMenu;

class TOvcDataReportView;
class TfrmMDSelectDlg;
class TfrmRestructureStatus;
class TfrmTxnSelect;

inline constexpr const char* kAdtMultiDayName = "frmAdtMultiDay";
inline constexpr const char* kMsgNoTemplatesMD =
    "There are no templates available.\r\nA template is required to run a multi-day report.";
inline constexpr const char* kMsgReportCompleted = "Report completed.";
inline constexpr const char* kCurrentTemplatePrefix = "Current Template: ";

class TfrmAdtMultiDay final : public QWidget, public TMDIReportWindow, public TSaveableReport {
    Q_OBJECT
public:
    explicit TfrmAdtMultiDay(TfrmMDIMain& main, QWidget* parent = nullptr);
    ~TfrmAdtMultiDay() override;

    // Called with the setup dialog after ExecRpt prepared it and before it is
    // shown (program tests and screenshots drive the dialog through it).
    static void SetSetupHook(std::function<void(TfrmMDSelectDlg&)> hook);
    // Called with the progress window after each progress step.
    static void SetProgressHook(std::function<void(TfrmRestructureStatus&)> hook);

    // TMDIReportWindow
    TReportKind ReportKind() const override { return TReportKind::MultiDay; }
    void SetCaptionPrefix(const QString& prefix) override { m_captionPrefix = prefix; }
    void StartReport() override { ExecRpt(); }
    void OpenOrGenerate() override { ExecRpt(); }
    bool PrintReport() override { return pPrintReport(); }
    bool HasRowsToShow() const override { return ReportShowsRows(); }
    void pUpdateConfiguration() override;

    // TSaveableReport
    TReportFileInfo ReportFileInfo() const override { return pGetMDReportFileInfo(); }
    void WriteReportFile(const TReportSaveCall& call) override;

    // Setup and generation; false when nothing was generated (a message,
    // Cancel, or the template is gone).
    bool ExecRpt();
    // Applies a template, or "--- (All Data) ---"; false (with a warning)
    // when the template no longer exists.
    bool InitTmplt(const QString& name);
    void pUpdateStatus(const QString& message = {});
    TReportFileInfo pGetMDReportFileInfo() const;

    // The report's commands.
    bool pSaveAdt(const QString& fileName, int code, TDateTime day, bool suppressDate, bool daily, bool includeHeader);
    void pCopyRecsToClipboard();
    bool pPrintReport();
    bool pPrintSelected();
    void pDoTemplateMaint();
    void pLoadMaskCombo();
    void pResetDisplayDefaults();

    // The choices of the two lists, as the user makes them.
    void ChooseCartFilter(const QString& name);
    void ChooseDataView(const QString& title);
    // Hide XStudio RecID / Show Unknown Txn & Status Types: kept for the next generation.
    void SetHideXStudioRecID(bool on);
    void SetShowUnknownTypes(bool on);

    // State, for the main window, the save command and tests.
    tvx::TReportModel& Model() { return m_model; }
    const tvx::TReportModel& Model() const { return m_model; }
    TOvcDataReportView* ReportView() const { return m_view; }
    const QString& StationName() const { return m_stationName; }
    const QString& StationGUID() const { return m_stationGUID; }
    const QString& TemplateName() const { return m_templateName; }
    TDateTime FirstDay() const { return m_firstDay; }
    TDateTime LastDay() const { return m_lastDay; }
    bool Generating() const { return m_generating; }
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
    void LoadViewCombo();
    void SyncViewCombo();
    void SyncCartFilterCombo();
    void pLoadMaskItems(const QString& name);
    void RowClicked(const QModelIndex& index);
    bool PrintReportView(bool selectedOnly);
    QStringList CartFilterNames() const;
    std::string LogName() const;
    bool ReportShowsRows() const;
    bool RowsSelected() const;
    void ResetSwitcherPanel();
    int PreselectedStation() const;
    void Generate(const TGeneralDataRecord& station);

    TfrmMDIMain& m_main;
    tvx::TReportModel m_model{tvx::TReportKind::MultiDay};
    // Shown by the list while a generation fills m_model, so that painting
    // never reads rows that are being built.
    tvx::TReportModel m_standIn{tvx::TReportKind::MultiDay};
    QString m_captionPrefix;
    QString m_stationName;
    QString m_stationGUID;
    QString m_templateName;
    TDateTime m_firstDay = 0;
    TDateTime m_lastDay = 0;
    TReportFileInfo m_fileInfo;  // kept when a generation ends
    bool m_generating = false;
    bool m_shownOnce = false;
    bool m_hideXsRecID = false;
    bool m_showUnknown = false;
    TReportPrintOptions m_printOptions;

    TOvcDataReportView* m_view = nullptr;
    QComboBox* m_viewCombo = nullptr;
    QComboBox* m_masksCombo = nullptr;
    QComboBox* m_templatesCombo = nullptr;
    QLabel* m_templatesLabel = nullptr;
    QLabel* m_currentTemplate = nullptr;
    QLabel* m_product = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_popup = nullptr;
    TfrmTxnSelect* m_txnSelect = nullptr;
    QPointer<TfrmRestructureStatus> m_status;

    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuEdit = nullptr;
    QMenu* m_mnuView = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QMenu* m_mnuDataViews = nullptr;
    QAction* m_actGenerate = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actSwitcherPanel = nullptr;
    QAction* m_actHideXs = nullptr;
    QAction* m_actShowUnknown = nullptr;
    QAction* m_actShowToolbar = nullptr;
    QAction* m_actTabbed = nullptr;
    QAction* m_actExtended = nullptr;
    QAction* m_actViewEventLog = nullptr;
    TDataViewsMenu* m_dataViews = nullptr;
    QAction* m_popCollapse = nullptr;
    QAction* m_popExpand = nullptr;
    QAction* m_popCopy = nullptr;
    QAction* m_popSave = nullptr;
    QAction* m_popPrintAll = nullptr;
    QAction* m_popPrintSelected = nullptr;
};

// Installs the factory of multi-day report windows in the main window.
void pRegisterMultiDayReportWindow(TfrmMDIMain& main);

} // namespace tvx::app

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
// named "mnu..." or "pu..." (see AdtMultiDayCommands.cpp and the shared
// report/ReportWindowBase.cpp).

#include <QPointer>
#include <QString>
#include <functional>

#include "app/report/ReportWindowBase.h"
#include "core/report/MultiDayReport.h"

namespace tvx::app {

class TfrmMDSelectDlg;
class TfrmRestructureStatus;

inline constexpr const char* kAdtMultiDayName = "frmAdtMultiDay";
inline constexpr const char* kMsgNoTemplatesMD =
    "There are no templates available.\r\nA template is required to run a multi-day report.";
inline constexpr const char* kMsgReportCompleted = "Report completed.";
inline constexpr const char* kCurrentTemplatePrefix = "Current Template: ";

class TfrmAdtMultiDay final : public TReportWindowBase {
    Q_OBJECT
public:
    explicit TfrmAdtMultiDay(TfrmMDIMain& main, QWidget* parent = nullptr);

    // Called with the setup dialog after ExecRpt prepared it and before it is
    // shown (program tests and screenshots drive the dialog through it).
    static void SetSetupHook(std::function<void(TfrmMDSelectDlg&)> hook);
    // Called with the progress window after each progress step.
    static void SetProgressHook(std::function<void(TfrmRestructureStatus&)> hook);

    // TMDIReportWindow
    TReportKind ReportKind() const override { return TReportKind::MultiDay; }
    void StartReport() override { ExecRpt(); }
    void OpenOrGenerate() override { ExecRpt(); }
    bool PrintReport() override { return pPrintReport(); }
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
    void pUpdateStatus(const QString& message = {}) override;
    TReportFileInfo pGetMDReportFileInfo() const;

    // The report's commands.
    bool pSaveAdt(const QString& fileName, int code, TDateTime day, bool suppressDate, bool daily, bool includeHeader);
    void pCopyRecsToClipboard() override;
    bool pPrintReport() override;
    bool pPrintSelected() override;
    void pDoTemplateMaint() override;
    void pLoadMaskCombo();

    // The choice of the data view list, as the user makes it (the cart filter
    // list is the base class's).
    void ChooseDataView(const QString& title) override;
    // Hide XStudio RecID / Show Unknown Txn & Status Types: kept for the next generation.
    void SetHideXStudioRecID(bool on) override;
    void SetShowUnknownTypes(bool on) override;

    // State, for the main window, the save command and tests.
    const QString& TemplateName() const { return m_templateName; }
    TDateTime FirstDay() const { return m_firstDay; }
    TDateTime LastDay() const { return m_lastDay; }
    bool Generating() const { return m_generating; }

protected:
    bool Busy() const override { return m_generating; }
    void PrepareFirstShow() override;
    void UpdateFileMenu() override;
    void UpdateHelpMenu() override;

private:
    void BuildLayout();
    void BuildMenus();
    void pLoadMaskItems(const QString& name);
    bool PrintReportView(bool selectedOnly);
    int PreselectedStation() const;
    void Generate(const TGeneralDataRecord& station);

    // Shown by the list while a generation fills m_model, so that painting
    // never reads rows that are being built.
    tvx::TReportModel m_standIn{tvx::TReportKind::MultiDay};
    QString m_templateName;
    TDateTime m_firstDay = 0;
    TDateTime m_lastDay = 0;
    TReportFileInfo m_fileInfo;  // kept when a generation ends
    bool m_generating = false;

    QLabel* m_currentTemplate = nullptr;
    QPointer<TfrmRestructureStatus> m_status;
    QAction* m_actGenerate = nullptr;
};

// Installs the factory of multi-day report windows in the main window.
void pRegisterMultiDayReportWindow(TfrmMDIMain& main);

} // namespace tvx::app

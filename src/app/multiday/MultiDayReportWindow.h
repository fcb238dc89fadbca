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
// "MultiDayMenuBar", the popup "MultiDayPopupMenu"; every command is a QAction
// named "mnu..." or "pu..." (see MultiDayReportWindowCommands.cpp and the shared
// report/ReportWindowBase.cpp).

#include <QPointer>
#include <QString>
#include <functional>

#include "app/report/ReportWindowBase.h"
#include "core/report/MultiDayReport.h"

namespace tvx::app {

class MultiDaySetupDialog;
class ProgressWindow;

inline constexpr const char* kMsgNoTemplatesMultiDay =
    "There are no templates available.\r\nA template is required to run a multi-day report.";
inline constexpr const char* kMsgReportCompleted = "Report completed.";
inline constexpr const char* kCurrentTemplatePrefix = "Current Template: ";

class MultiDayReportWindow final : public ReportWindowBase {
    Q_OBJECT
public:
    explicit MultiDayReportWindow(MainWindow& main, QWidget* parent = nullptr);

    // Called with the setup dialog after ExecRpt prepared it and before it is
    // shown (program tests and screenshots drive the dialog through it).
    static void setSetupHook(std::function<void(MultiDaySetupDialog&)> hook);
    // Called with the progress window after each progress step.
    static void setProgressHook(std::function<void(ProgressWindow&)> hook);

    // ReportWindowInterface
    ReportKind reportKind() const override { return ReportKind::MultiDay; }
    void startReport() override { execReport(); }
    void openOrGenerate() override { execReport(); }
    bool holdsReport() const override { return m_generatedOnce; }
    bool printReport() override { return printCompleteReport(); }
    void updateConfiguration() override;

    // SaveableReport
    ReportFileInfo reportFileInfo() const override { return getMultiDayReportFileInfo(); }
    void writeReportFile(const ReportSaveCall& call) override;

    // Setup and generation; false when nothing was generated (a message,
    // Cancel, or the template is gone).
    bool execReport();
    // Applies a template, or "--- (All Data) ---"; false (with a warning)
    // when the template no longer exists.
    bool initTemplate(const QString& name);
    void updateStatus(const QString& message = {}) override;
    ReportFileInfo getMultiDayReportFileInfo() const;

    // The report's commands.
    bool saveAudit(const QString& fileName, int code, DateTime day, bool suppressDate, bool daily, bool includeHeader);
    void copyRecordsToClipboard() override;
    bool printCompleteReport() override;
    bool printSelected() override;
    void doTemplateMaint() override;
    void loadMaskCombo();

    // The choice of the data view list, as the user makes it (the cart filter
    // list is the base class's).
    void chooseDataView(const QString& title) override;
    // Hide XStudio RecID / Show Unknown Txn & Status Types: kept for the next generation.
    void setHideXStudioRecID(bool on) override;
    void setShowUnknownTypes(bool on) override;

    // State, for the main window, the save command and tests.
    const QString& templateName() const { return m_templateName; }
    DateTime firstDay() const { return m_firstDay; }
    DateTime lastDay() const { return m_lastDay; }
    bool generating() const { return m_generating; }

protected:
    bool busy() const override { return m_generating; }
    tvx::SummaryRange summaryRange() const override;
    void prepareFirstShow() override;
    void updateFileMenu() override;
    void updateHelpMenu() override;

private:
    void buildLayout();
    void buildMenus();
    void loadMaskItems(const QString& name);
    bool printReportView(bool selectedOnly);
    int preselectedStation() const;
    void generate(const GeneralDataRecord& station);

    // Shown by the list while a generation fills m_model, so that painting
    // never reads rows that are being built.
    tvx::ReportModel m_standIn{tvx::ReportKind::MultiDay};
    QString m_templateName;
    DateTime m_firstDay = 0;
    DateTime m_lastDay = 0;
    ReportFileInfo m_fileInfo;  // kept when a generation ends
    bool m_generating = false;
    bool m_generatedOnce = false;
    // The days of the last walk without a usable audit file, in words.
    QString m_gapsText;
    std::vector<DateTime> m_missingDays;

    QLabel* m_currentTemplate = nullptr;
    QPointer<ProgressWindow> m_status;
    QAction* m_actGenerate = nullptr;
};

// Installs the factory of multi-day report windows in the main window.
void registerMultiDayReportWindow(MainWindow& main);

} // namespace tvx::app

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
// "mnu..." (see AdtRVCommands.cpp and the shared ReportWindowBase.cpp) found
// with findChild.

#include <QString>
#include <deque>
#include <string>

#include "app/report/ReportWindowBase.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"

class QTime;

namespace tvx::app {

inline constexpr const char* kAuditRVName = "frmAuditRV";

class TfrmAuditRV final : public TReportWindowBase {
    Q_OBJECT
public:
    explicit TfrmAuditRV(TfrmMDIMain& main, QWidget* parent = nullptr);

    // The station and day the next Open Audit File takes instead of showing
    // the selection dialog (program tests); an empty GUID acts as Cancel.
    static void SetNextOpenChoice(const QString& stationGUID, TDateTime day);

    // TMDIReportWindow
    TReportKind ReportKind() const override { return TReportKind::SingleDay; }
    void StartReport() override { pOpenAuditFile(); }
    void OpenOrGenerate() override { pOpenAuditFile(); }
    bool PrintReport() override { return pPrintReport(); }
    void SaveSettingsToTemplate() override { pSaveSettingsToTemplate(); }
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
    void pCopyRecsToClipboard() override;
    bool pPrintReport() override;
    bool pPrintSelected() override;
    bool pSaveReport(const QString& fileName, int code, bool includeHeader);
    void pDumpRawData();
    void pDoTemplateMaint() override;
    void pSaveSettingsToTemplate();
    void pLoadMaskCombo();
    TReportFileInfo pGetReportFileInfo() const;

    // The choices of the template and data view lists, as the user makes
    // them (the cart filter list is the base class's).
    void ChooseTemplate(const QString& entry);
    void ChooseDataView(const QString& title) override;
    // Hide XStudio RecID / Show Unknown Txn & Status Types.
    void SetHideXStudioRecID(bool on) override;
    void SetShowUnknownTypes(bool on) override;

    // State, for the main window, the save command and tests.
    const QString& AuditFileName() const { return m_auditFileName; }
    TDateTime ReportDate() const { return m_reportDate; }
    bool RecordsLoaded() const { return m_recordsLoaded; }

protected:
    void PrepareFirstShow() override;
    void SaveOnClose() override;
    void pUpdateStatus(const QString& message = {}) override;
    QString ActivationMessage() const override;
    void UpdateHelpMenu() override;

private:
    void BuildLayout();
    void BuildMenus();
    void pLoadMaskItems(const QString& name);
    bool PrintReportView(bool selectedOnly);
    TReportPrintInfo PrintInfo() const;

    std::string m_callLetters;
    std::string m_fileCode;
    TDateTime m_reportDate = 0;
    QString m_auditFileName;
    TAuditRecordArray m_records;
    bool m_recordsLoaded = false;
    TTimeZoneInformation m_zone;
    TDstState m_dstState;
    TDateTime m_jumpTarget = 0;

    QAction* m_actRefresh = nullptr;
    QAction* m_actJump = nullptr;
    QAction* m_actDump = nullptr;

    struct TOpenChoice {
        QString GUID;
        TDateTime Day = 0;
    };
    static std::deque<TOpenChoice>& NextOpenChoices();
};

// Installs the factory of single-day report windows in the main window.
void pRegisterAuditReportWindow(TfrmMDIMain& main);

} // namespace tvx::app

// The single-day report window's menus, popup menu and commands: filters,
// jump to a time, copy, print, save, dump, templates and display defaults.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QWhatsThis>

#include "app/eventlog/LogView.h"
#include "app/widgets/WaitCursor.h"
#include "app/report/AdtRV.h"
#include "app/report/JmpToTime.h"
#include "app/report/TxnSelect.h"
#include "app/shell/StatusBar.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportFileDump.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

constexpr const char* kSelectTxnCaption = "Select Transaction Filters";
constexpr const char* kMsgUnableToSaveDump = "Unable to save audit data to ";

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// ---- menus ------------------------------------------------------------------------------------------

void TfrmAuditRV::BuildMenus()
{
    // The menus are built in a fixed order because the later ones use the actions of the earlier
    // ones: FinishEditMenu receives the exit and maintenance actions returned further up, together
    // with the actions added here.
    BuildMenuBar();
    QAction* exit = BuildFileMenu([this](QMenu* file) {
        connect(AddItem(file, "mnuOpenAuditFile", "Open Audit File"), &QAction::triggered, this,
                &TfrmAuditRV::pOpenAuditFile);
    });

    QAction* maint = BeginEditMenu(false);
    QAction* saveTmplt = AddItem(m_mnuEdit, "mnuSaveSettingsAsTemplate", "Save Current Settings as a Template");
    saveTmplt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(saveTmplt, &QAction::triggered, this, &TfrmAuditRV::pSaveSettingsToTemplate);
    // The handler reloads the list of views and marks the settings as departed from the template.
    // It then enables the cart filter list only if the model says the cart filter applies, and
    // refreshes the status last so that it shows the new flag.
    AddDataViewsMenu([this] {
        LoadViewCombo();
        m_model.SetChangedSinceTemplate(true);
        m_masksCombo->setEnabled(m_model.CartFilterEnabled());
        pUpdateStatus();
    });
    m_actJump = AddItem(m_mnuEdit, "mnuJumpToTime", "Jump to a Time");
    m_actJump->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 acts only while the focus is in a widget that carries the action or in one of its
    // children, so it does nothing from elsewhere in the main window. F5 below is limited in the
    // same way.
    m_actJump->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The first function is the condition and the second the work: without rows in the model there
    // is nothing to jump to or refresh.
    addRuleCommand(m_mnuEdit, m_actJump, [this] { return !m_model.Empty(); }, [this] { pJumpToTime(); });
    m_actRefresh = AddItem(m_mnuEdit, "mnuRefreshData", "Refresh Data");
    m_actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    m_actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addRuleCommand(m_mnuEdit, m_actRefresh, [this] { return !m_model.Empty(); }, [this] { pRefreshData(); });
    FinishEditMenu({exit, maint, saveTmplt, m_actJump, m_actRefresh});

    BuildViewMenu([this](QMenu* view) {
        connect(AddItem(view, "mnuSelectTxnFilters", "Select Transaction Filters"), &QAction::triggered, this,
                &TfrmAuditRV::pSelectTransactionFilters);
    });
    BuildHelpMenu([this](QMenu* trouble) {
        m_actDump = AddItem(trouble, "mnuDumpRawData", "Dump Raw Audit Data to Disk");
        connect(m_actDump, &QAction::triggered, this, &TfrmAuditRV::pDumpRawData);
    });
    BuildPopup([this](QMenu* popup) {
        connect(AddItem(popup, "puSaveSettingsAsTemplate", "Save Current Settings as a Template"), &QAction::triggered,
                this, &TfrmAuditRV::pSaveSettingsToTemplate);
    });
}

// The base class updates its own items first. The dump is then offered only when a file is loaded
// and holds at least one record, so a day that loaded empty leaves it disabled.
void TfrmAuditRV::UpdateHelpMenu()
{
    TReportWindowBase::UpdateHelpMenu();
    m_actDump->setEnabled(m_recordsLoaded && !m_records.empty());
}

// ---- filters and jump ---------------------------------------------------------------------------

void TfrmAuditRV::pSelectTransactionFilters()
{
    // This must be a copy, since SetFilterSets replaces the model's sets further down and the
    // comparison needs the old ones.
    const TReportFilter before = m_model.Filter();
    m_txnSelect->SetUp(before.TxnTypes, before.StatusTypes, Latin(kSelectTxnCaption), false, before.Channels);
    QStringList titles;
    int viewIndex = -1;
    for (const TReportViewDef& v : m_model.Views()) {
        // The index is taken before the title is appended, so it equals the view's place in the
        // list: for the third view two titles are already there and the index is 2. It stays -1 if
        // no name matches.
        if (v.Name == m_model.ActiveView().Name)
            viewIndex = int(titles.size());
        titles << QString::fromStdString(v.Title);
    }
    m_txnSelect->FillMaintFields(m_templatesCombo->currentText(), titles, CartFilterNames(), viewIndex,
                                 m_masksCombo->currentIndex());
    if (auto* list = m_txnSelect->findChild<QListWidget*>(QStringLiteral("lbxTxnTypes")))
        list->setFocus();
    if (!m_txnSelect->Execute())
        return;
    const TTxnTypeSet txn = m_txnSelect->TxnTypes();
    const TStatusSet status = m_txnSelect->StatusTypes();
    const TChannelSet channels = m_txnSelect->Channels();
    const bool differs = !(txn == before.TxnTypes) || !(status == before.StatusTypes) || !(channels == before.Channels);
    // The flag is read before the sets are applied and written back afterwards. Accepting
    // unchanged sets therefore keeps it as it was, a real difference raises it, and nothing here
    // can lower it.
    const bool changed = m_model.ChangedSinceTemplate();
    m_view->beginUpdate();
    m_model.SetFilterSets(txn, status, channels);
    m_model.SetChangedSinceTemplate(changed || differs);
    m_view->endUpdate();
    if (differs)
        pUpdateStatus();
}

void TfrmAuditRV::pJumpToTime()
{
    TfrmJmpToTime dialog(this);
    // Zero means that no jump was made yet, and the dialog then keeps its own starting time.
    // Otherwise it reopens at the last target's hour and minute, so 14:35:20 comes back as 14:35.
    if (m_jumpTarget > 0) {
        const TDateTimeParts p = DecodeDateTime(m_jumpTarget);
        dialog.SetTime(QTime(p.Hour, p.Minute));
    }
    if (dialog.exec() == QDialog::Accepted)
        JumpToTime(dialog.Time());
}

long TfrmAuditRV::JumpToTime(QTime time)
{
    // The target is stored before the search, so the next dialog starts from it even if no row was
    // found.
    m_jumpTarget = fJumpTarget(m_reportDate, time);
    return m_view->findTime(m_jumpTarget);
}

// ---- copy, print, save, dump ---------------------------------------------------------------------

void TfrmAuditRV::pCopyRecsToClipboard()
{
    TWaitCursor wait;
    std::string text;
    // If no text could be made, the clipboard keeps what it held.
    if (!fCopyRecsText(TReportViewRowSource(m_model), m_view->selectedPositions(), text))
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

TReportPrintInfo TfrmAuditRV::PrintInfo() const
{
    TReportPrintInfo info = CommonPrintInfo();
    info.ReportDate = m_reportDate;
    info.AuditFilePath = m_auditFileName.toStdString();
    return info;
}

bool TfrmAuditRV::PrintReportView(bool selectedOnly)
{
    TReportPrintInfo info = PrintInfo();
    AskCustomTitle(info, false);
    if (selectedOnly)
        m_printOptions.SelectedOnly = true;
    // The second argument is 3 when the settings have departed from the template, else 1. A false
    // result returns before the log line and the status message, so those two appear for completed
    // prints only.
    if (!PrintWithTexts(info, m_model.ChangedSinceTemplate() ? 3 : 1))
        return false;
    pLogEvent(kPrintLogSource,
              fPrintLogLine(LogName(), selectedOnly, m_stationName.toStdString(), m_auditFileName.toStdString()),
              llNormal);
    pUpdateStatus(Latin(kMsgPrintComplete));
    return true;
}

bool TfrmAuditRV::pPrintReport()
{
    return PrintReportView(false);
}

bool TfrmAuditRV::pPrintSelected()
{
    // Ends a pending What's This mode, so that the pointer is back to normal before printing
    // begins.
    QWhatsThis::leaveWhatsThisMode();
    return PrintReportView(true);
}

bool TfrmAuditRV::pSaveReport(const QString& fileName, int code, bool includeHeader)
{
    TWaitCursor wait;
    const std::string callLetters = fReportCallLetters(m_main.Stations(), m_stationGUID.toStdString(), m_callLetters);
    std::string message;
    // The qualified name reaches the core function, as the plain name would find this method.
    // WriteReportFile drops the result, so on that route the message box is the only sign of a
    // failure.
    if (tvx::pSaveReport(TReportViewRowSource(m_model), fileName.toStdString(), code, includeHeader, callLetters,
                         m_reportDate, LogName(), message))
        return true;
    fMessageBox(QString::fromStdString(message), TMsgDlgType::Error, mbOK, this);
    return false;
}

void TfrmAuditRV::pDumpRawData()
{
    std::string dumpName, message;
    bool ok = false;
    {
        // The inner block ends the wait cursor before one of the message boxes below opens.
        TWaitCursor wait;
        ok = tvx::pDumpRawData(m_main.Audit(), m_records, ProgramFolder(), m_auditFileName.toStdString(), LogName(),
                               dumpName, message);
    }
    if (!ok) {
        // An empty message means the core function gave no reason, so the text is built from the
        // dump's file name instead.
        fMessageBox(message.empty() ? Latin(kMsgUnableToSaveDump) + QString::fromStdString(dumpName)
                                    : QString::fromStdString(message),
                    TMsgDlgType::Warning, mbOK, this);
        return;
    }
    if (fMessageBox(Latin(kMsgViewDumpQuestion), TMsgDlgType::Confirmation, mbYes | mbNo, this) == mbYes)
        pViewLogFile(this, QString::fromStdString(dumpName), true);
}

// ---- templates and display defaults ------------------------------------------------------------

void TfrmAuditRV::pDoTemplateMaint()
{
    RunTemplateMaint(m_templatesCombo->currentText());
}

void TfrmAuditRV::pSaveSettingsToTemplate()
{
    TfrmMDIMain* main = &m_main;
    QString name;
    // The qualified name reaches the free function, not this method. The saved name is looked up
    // in the list afterwards, so it must be there by then: findText would otherwise give -1 and
    // clear the selection.
    if (app::pSaveSettingsToTemplate(this, m_main.Templates(), TemplateSettings(m_templatesCombo->currentText()),
                                     [main] { main->BroadcastTemplateChange(); }, &name))
        m_templatesCombo->setCurrentIndex(m_templatesCombo->findText(name));
}

} // namespace tvx::app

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

#include "app/eventlog/EventLogViewer.h"
#include "app/widgets/WaitCursor.h"
#include "app/report/AuditReportWindow.h"
#include "app/report/JumpToTimeDialog.h"
#include "app/report/TransactionFilterDialog.h"
#include "app/shell/MainStatusBar.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportCopy.h"
#include "core/util/DateTime.h"
#include "core/report/ReportFileDump.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

constexpr const char* kSelectTransactionCaption = "Select Transaction Filters";
constexpr const char* kMsgUnableToSaveDump = "Unable to save audit data to ";

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// ---- menus ------------------------------------------------------------------------------------------

void AuditReportWindow::buildMenus()
{
    // The order of these calls matters: the base class creates each menu, and m_mnuEdit, which the
    // Edit items below need, exists only once beginEditMenu has run. The lambdas are called while
    // the base class fills a menu, so this window's own items land between the shared ones.
    // finishEditMenu comes last because it appends the Copy command.
    buildMenuBar();
    QAction* exit = buildFileMenu([this](QMenu* file) {
        connect(addItem(file, "mnuOpenAuditFile", "Open Audit File"), &QAction::triggered, this,
                &AuditReportWindow::openAuditFile);
    });

    // With false, Ctrl+M keeps Qt's default window-wide shortcut context instead of being limited
    // to this widget and its children.
    QAction* maint = beginEditMenu(false);
    QAction* saveTemplate = addItem(m_mnuEdit, "mnuSaveSettingsAsTemplate", "Save Current Settings as a Template");
    saveTemplate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(saveTemplate, &QAction::triggered, this, &AuditReportWindow::saveSettingsAsTemplate);
    // Runs after a view or a calculated field was created, changed or deleted. The view list is
    // refilled from the model, the settings count as changed since the template, and the cart
    // filter list is enabled or not according to the view that is active now.
    addDataViewsMenu([this] {
        loadViewCombo();
        m_model.setChangedSinceTemplate(true);
        m_masksCombo->setEnabled(m_model.cartFilterEnabled());
        updateStatus();
    });
    m_actJump = addItem(m_mnuEdit, "mnuJumpToTime", "Jump to a Time");
    m_actJump->setShortcut(QKeySequence(Qt::Key_F2));
    m_actJump->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The rule is checked again when the command runs, so F2 on an empty report does nothing even
    // though the action itself stays enabled while the menu is closed.
    addRuleCommand(m_mnuEdit, m_actJump, [this] { return !m_model.empty(); }, [this] { askAndJumpToTime(); });
    m_actRefresh = addItem(m_mnuEdit, "mnuRefreshData", "Refresh Data");
    m_actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    m_actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addRuleCommand(m_mnuEdit, m_actRefresh, [this] { return !m_model.empty(); }, [this] { refreshData(); });
    finishEditMenu({exit, maint, saveTemplate, m_actJump, m_actRefresh});

    buildViewMenu([this](QMenu* view) {
        connect(addItem(view, "SelectTransactionFilters", "Select Transaction Filters"), &QAction::triggered, this,
                &AuditReportWindow::selectTransactionFilters);
        m_actFollowLive = addItem(view, "mnuFollowLive", "Follow Live");
        m_actFollowLive->setCheckable(true);
        m_actFollowLive->setEnabled(false); // until a day is loaded
        connect(m_actFollowLive, &QAction::triggered, this, &AuditReportWindow::setFollowLive);
    });
    buildHelpMenu([this](QMenu* trouble) {
        m_actDump = addItem(trouble, "mnuDumpRawData", "Dump Raw Audit Data to Disk");
        connect(m_actDump, &QAction::triggered, this, &AuditReportWindow::dumpRawData);
    });
    buildPopup([this](QMenu* popup) {
        connect(addItem(popup, "puSaveSettingsAsTemplate", "Save Current Settings as a Template"), &QAction::triggered,
                this, &AuditReportWindow::saveSettingsAsTemplate);
    });
}

void AuditReportWindow::updateHelpMenu()
{
    // The base class sets the check mark of the shared item; only the dump command is this
    // window's own. It needs a finished load with at least one record.
    ReportWindowBase::updateHelpMenu();
    m_actDump->setEnabled(m_recordsLoaded && !m_records.empty());
}

// ---- filters and jump ---------------------------------------------------------------------------

void AuditReportWindow::selectTransactionFilters()
{
    // The filter as it was before the dialog: it fills the dialog, and the result is compared with
    // it further down to tell whether anything changed.
    const ReportFilter before = m_model.filter();
    m_txnSelect->setUp(before.TransactionTypes, before.StatusTypes, latin(kSelectTransactionCaption), false, before.Channels);
    QStringList titles;
    int viewIndex = -1;
    for (const ReportViewDef& v : m_model.views()) {
        // The count of titles collected so far is the index the active view is about to get: with
        // two titles in the list already, the third view gets 2. It stays -1 if no name matches.
        if (v.Name == m_model.activeView().Name)
            viewIndex = int(titles.size());
        titles << QString::fromStdString(v.Title);
    }
    m_txnSelect->fillMaintFields(m_templatesCombo->currentText(), titles, cartFilterNames(), viewIndex,
                                 m_masksCombo->currentIndex());
    if (auto* list = m_txnSelect->findChild<QListWidget*>(QStringLiteral("TransactionTypeList")))
        list->setFocus();
    // Cancel leaves the model, the list and the changed mark as they were.
    if (!m_txnSelect->execute())
        return;
    const TransactionTypeSet txn = m_txnSelect->transactionTypes();
    const StatusSet status = m_txnSelect->statusTypes();
    const ChannelSet channels = m_txnSelect->channels();
    const bool differs = !(txn == before.TransactionTypes) || !(status == before.StatusTypes) || !(channels == before.Channels);
    // The mark is read before setFilterSets and written after it, so the result does not depend on
    // what that call does to the mark. Settings that were changed already stay changed, even when
    // this dialog altered nothing.
    const bool changed = m_model.changedSinceTemplate();
    m_view->beginUpdate();
    m_model.setFilterSets(txn, status, channels);
    m_model.setChangedSinceTemplate(changed || differs);
    m_view->endUpdate();
    if (differs)
        updateStatus();
}

void AuditReportWindow::askAndJumpToTime()
{
    JumpToTimeDialog dialog(this);
    // A target above zero means an earlier jump in this window, so the dialog opens with that
    // time. After a jump to 06:00 it shows 06:00 again; without one it keeps its own start value.
    if (m_jumpTarget > 0) {
        const DateTimeParts p = decodeDateTime(m_jumpTarget);
        dialog.setTime(QTime(p.Hour, p.Minute));
    }
    if (dialog.exec() == QDialog::Accepted)
        jumpToTime(dialog.time());
}

long AuditReportWindow::jumpToTime(QTime time)
{
    // The target is stored before the search, so the next dialog offers this time whatever
    // findTime returns. The caller gets findTime's result unchanged.
    m_jumpTarget = jumpTarget(m_reportDate, time);
    return m_view->findTime(m_jumpTarget);
}

// ---- copy, print, save, dump ---------------------------------------------------------------------

void AuditReportWindow::copyRecordsToClipboard()
{
    WaitCursor wait;
    std::string text;
    // When no text could be made from the selected rows, the clipboard keeps what it held.
    if (!copyRecordsText(ReportViewRowSource(m_model), m_view->selectedPositions(), text))
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

ReportPrintInfo AuditReportWindow::printInfo() const
{
    ReportPrintInfo info = commonPrintInfo();
    info.ReportDate = m_reportDate;
    info.AuditFilePath = m_auditFileName.toStdString();
    return info;
}

bool AuditReportWindow::printReportView(bool selectedOnly)
{
    ReportPrintInfo info = printInfo();
    // A title is asked for only when the active view is not a built-in one, and before the print
    // dialog opens, so that the header texts already have it.
    askCustomTitle(info, false);
    if (selectedOnly)
        m_printOptions.SelectedOnly = true;
    // The status indicator is 3 while the settings differ from the template and 1 otherwise. A
    // false result ends the method before the log line and the completion text, which therefore
    // stand only for reports that were printed.
    if (!printWithTexts(info, m_model.changedSinceTemplate() ? 3 : 1))
        return false;
    logEvent(kPrintLogSource,
              printLogLine(logName(), selectedOnly, m_stationName.toStdString(), m_auditFileName.toStdString()),
              llNormal);
    updateStatus(printCompleteText());
    return true;
}

bool AuditReportWindow::printCompleteReport()
{
    return printReportView(false);
}

bool AuditReportWindow::printSelected()
{
    // In What's This mode a click asks for help instead of acting, so the mode is ended before the
    // print dialog opens.
    QWhatsThis::leaveWhatsThisMode();
    return printReportView(true);
}

bool AuditReportWindow::saveReport(const QString& fileName, int code, bool includeHeader)
{
    WaitCursor wait;
    const std::string callLetters = reportCallLetters(m_main.stations(), m_stationGUID.toStdString(), m_callLetters);
    std::string message;
    // The tvx:: prefix is needed because this member function hides the free function of the same
    // name. The rows come through ReportViewRowSource, built on the model. On failure message
    // holds the reason, which is shown before false is returned.
    if (tvx::saveReport(ReportViewRowSource(m_model), fileName.toStdString(), code, includeHeader, callLetters,
                         m_reportDate, logName(), message))
        return true;
    messageBox(QString::fromStdString(message), MessageType::Error, mbOK, this);
    return false;
}

void AuditReportWindow::dumpRawData()
{
    std::string dumpName, message;
    bool ok = false;
    {
        // The inner block ends the wait cursor before a message box opens, so the user does not
        // answer a question under an hourglass.
        WaitCursor wait;
        ok = tvx::dumpRawData(m_main.audit(), m_records, programFolder(), m_auditFileName.toStdString(), logName(),
                               dumpName, message);
    }
    if (!ok) {
        // A message from the dump goes first; if it is empty, a general text with the name of the
        // dump file is shown instead.
        messageBox(message.empty() ? latin(kMsgUnableToSaveDump) + QString::fromStdString(dumpName)
                                    : QString::fromStdString(message),
                    MessageType::Warning, mbOK, this);
        return;
    }
    if (messageBox(latin(kMsgViewDumpQuestion), MessageType::Confirmation, mbYes | mbNo, this) == mbYes)
        viewLogFile(this, QString::fromStdString(dumpName), true);
}

// ---- templates and display defaults ------------------------------------------------------------

void AuditReportWindow::doTemplateMaint()
{
    runTemplateMaint(m_templatesCombo->currentText());
}

void AuditReportWindow::saveSettingsAsTemplate()
{
    MainWindow* main = &m_main;
    QString name;
    // The app:: prefix reaches the free function that this member hides. When it succeeds, name
    // holds the saved template's name, and that entry is looked up by its text and selected. The
    // callback captures the main window rather than this one.
    if (app::saveSettingsAsTemplate(this, m_main.templates(), templateSettings(m_templatesCombo->currentText()),
                                     [main] { main->broadcastTemplateChange(); }, &name))
        m_templatesCombo->setCurrentIndex(m_templatesCombo->findText(name));
}

QString AuditReportWindow::minimizedCaption() const
{
    // Without a loaded day there is nothing to name, and the caller gets an empty string.
    // Otherwise the caption is the short date, a blank and the station name.
    if (!m_recordsLoaded || m_reportDate <= 0)
        return {};
    return QString::fromStdString(formatDateTime("mmm d, yyyy", m_reportDate)) + QLatin1Char(' ') + m_stationName;
}

} // namespace tvx::app

// The single-day report window's menus, popup menu and commands: filters,
// jump to a time, copy, print, save, dump, templates and display defaults.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "app/eventlog/LogView.h"
#include "app/widgets/WaitCursor.h"
#include "app/report/AdtRV.h"
#include "app/report/DataViewsMenu.h"
#include "app/report/JmpToTime.h"
#include "app/report/TmpltMaint.h"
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

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kSelectTxnCaption = "Select Transaction Filters";
constexpr const char* kMsgUnableToSaveDump = "Unable to save audit data to ";
constexpr const char* kSecAuditColumns = "AuditColumns.";
constexpr const char* kDataViewsSubmenu = "Data Views";

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

QAction* AddItem(QMenu* menu, const char* name, const char* text)
{
    QAction* action = menu->addAction(Latin(text));
    action->setObjectName(Latin(name));
    return action;
}

// Triggers the main window's action of that object name.
void RunMainAction(QObject& main, const char* name)
{
    if (auto* action = main.findChild<QAction*>(Latin(name)))
        action->trigger();
}

TDateTime NowAsDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

} // namespace

// ---- menus ------------------------------------------------------------------------------------------

void TfrmAuditRV::BuildMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mnuAuditRV"));
    m_menuBar->setNativeMenuBar(false);
    layout()->setMenuBar(m_menuBar);
    QObject& main = m_main;

    m_mnuFile = m_menuBar->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    connect(AddItem(m_mnuFile, "mnuNewAuditReport", "New Audit Report in New Window"), &QAction::triggered, &m_main,
            &TfrmMDIMain::NewAuditReport);
    connect(AddItem(m_mnuFile, "mnuNewMDAuditReport", "New Multi-Day Audit Report in New Window"), &QAction::triggered,
            &m_main, &TfrmMDIMain::NewMultiDayAuditReport);
    connect(AddItem(m_mnuFile, "mnuOpenAuditFile", "Open Audit File"), &QAction::triggered, this,
            &TfrmAuditRV::pOpenAuditFile);
    m_actPrint = AddItem(m_mnuFile, "mnuPrintReport", "Print Report");
    connect(m_actPrint, &QAction::triggered, this, [this] { pPrintReport(); });
    m_actSave = AddItem(m_mnuFile, "mnuSaveReport", "Save Report to File");
    connect(m_actSave, &QAction::triggered, &m_main, &TfrmMDIMain::DoSaveCommand);
    m_mnuFile->addSeparator();
    connect(AddItem(m_mnuFile, "mnuClose", "C&lose"), &QAction::triggered, this, [this] {
        if (QWidget* frame = parentWidget())
            frame->close();
        else
            close();
    });
    QAction* exit = AddItem(m_mnuFile, "mnuExit", "E&xit");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    exit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(exit, &QAction::triggered, &m_main, &QWidget::close);
    connect(m_mnuFile, &QMenu::aboutToShow, this, &TfrmAuditRV::UpdateFileMenu);

    m_mnuEdit = m_menuBar->addMenu(QStringLiteral("Edit"));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    connect(AddItem(m_mnuEdit, "mnuPreferences", "Preferences"), &QAction::triggered, &m_main,
            &TfrmMDIMain::DoPreferences);
    QAction* maint = AddItem(m_mnuEdit, "mnuTemplateMaint", "Report Template Maintenance");
    maint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(maint, &QAction::triggered, this, &TfrmAuditRV::pDoTemplateMaint);
    QAction* saveTmplt = AddItem(m_mnuEdit, "mnuSaveSettingsAsTemplate", "Save Curent Settings as a Template");
    saveTmplt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(saveTmplt, &QAction::triggered, this, &TfrmAuditRV::pSaveSettingsToTemplate);
    m_mnuDataViews = m_mnuEdit->addMenu(Latin(kDataViewsSubmenu));
    m_mnuDataViews->setObjectName(QStringLiteral("mnuDataViews"));
    m_dataViews = new TDataViewsMenu(m_mnuDataViews, m_model, *m_view, this, [this] {
        LoadViewCombo();
        m_model.SetChangedSinceTemplate(true);
        m_masksCombo->setEnabled(m_model.CartFilterEnabled());
        pUpdateStatus();
    });
    m_actJump = AddItem(m_mnuEdit, "mnuJumpToTime", "Jump to a Time");
    m_actJump->setShortcut(QKeySequence(Qt::Key_F2));
    m_actJump->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_actJump, &QAction::triggered, this, &TfrmAuditRV::pJumpToTime);
    m_actRefresh = AddItem(m_mnuEdit, "mnuRefreshData", "Refresh Data");
    m_actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    m_actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_actRefresh, &QAction::triggered, this, &TfrmAuditRV::pRefreshData);
    m_actCopy = AddItem(m_mnuEdit, "mnuCopyRecords", "Copy Selected Records to Clipboard");
    m_actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_actCopy, &QAction::triggered, this, &TfrmAuditRV::pCopyRecsToClipboard);
    // Shortcuts work while the window has the focus, not only with the menu open.
    addActions({exit, maint, saveTmplt, m_actJump, m_actRefresh, m_actCopy});
    connect(m_mnuEdit, &QMenu::aboutToShow, this, &TfrmAuditRV::UpdateEditMenu);

    m_mnuView = m_menuBar->addMenu(QStringLiteral("&View"));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    connect(AddItem(m_mnuView, "mnuSelectTxnFilters", "Select Transaction Filters"), &QAction::triggered, this,
            &TfrmAuditRV::pSelectTransactionFilters);
    m_actSwitcherPanel = AddItem(m_mnuView, "mnuSwitcherPanel", "Switcher Status Panel");
    m_actSwitcherPanel->setCheckable(true);
    connect(m_actSwitcherPanel, &QAction::triggered, this, [this](bool on) {
        m_main.SetSwitcherPanelWanted(on);
        if (QWidget* panel = m_main.SwitcherPanel())
            panel->setVisible(on);
    });
    m_actHideXs = AddItem(m_mnuView, "mnuHideXStudioRecID", "Hide XStudio RecID");
    m_actHideXs->setCheckable(true);
    connect(m_actHideXs, &QAction::triggered, this, &TfrmAuditRV::SetHideXStudioRecID);
    m_actShowUnknown = AddItem(m_mnuView, "mnuShowUnknownTypes", "Show Unknown Txn && Status Types");
    m_actShowUnknown->setCheckable(true);
    connect(m_actShowUnknown, &QAction::triggered, this, &TfrmAuditRV::SetShowUnknownTypes);
    m_mnuView->addSeparator();
    m_actShowToolbar = AddItem(m_mnuView, "mnuShowToolbar", "Show Toolbar");
    m_actShowToolbar->setCheckable(true);
    connect(m_actShowToolbar, &QAction::triggered, this, [&main] { RunMainAction(main, "mnuShowToolbar"); });
    m_actTabbed = AddItem(m_mnuView, "mnuTabbedWindows", "Tabbed Windows");
    m_actTabbed->setCheckable(true);
    connect(m_actTabbed, &QAction::triggered, this, [&main] { RunMainAction(main, "mnuTabbedWindows"); });
    connect(m_mnuView, &QMenu::aboutToShow, this, &TfrmAuditRV::UpdateViewMenu);

    m_mnuHelp = m_menuBar->addMenu(QStringLiteral("Help"));
    m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* help = AddItem(m_mnuHelp, "mnuHelpContents", "Help");
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [&main] { RunMainAction(main, "mnuContents"); });
    connect(AddItem(m_mnuHelp, "mnuWhatsNew", "What's New"), &QAction::triggered, this,
            [&main] { RunMainAction(main, "mnuWhatsNew"); });
    m_actExtended = AddItem(m_mnuHelp, "mnuExtendedEventLogging", "Extended Event Logging");
    m_actExtended->setCheckable(true);
    connect(m_actExtended, &QAction::triggered, this, [](bool on) { pSetExtendedEventLogging(on); });
    QMenu* trouble = m_mnuHelp->addMenu(QStringLiteral("TroubleShooting"));
    trouble->setObjectName(QStringLiteral("mnuTroubleShooting"));
    connect(AddItem(trouble, "mnuViewEventLog", "View Application Event Log"), &QAction::triggered, this,
            [&main] { RunMainAction(main, "mnuViewEventLog"); });
    connect(AddItem(trouble, "mnuTroubleShootingHelp", "TroubleShooting Help"), &QAction::triggered, this,
            [&main] { RunMainAction(main, "mnuTroubleShootingHelp"); });
    m_actDump = AddItem(trouble, "mnuDumpRawData", "Dump Raw Audit Data to Disk");
    connect(m_actDump, &QAction::triggered, this, &TfrmAuditRV::pDumpRawData);
    connect(AddItem(m_mnuHelp, "mnuResetDisplayDefaults", "Reset Display Defaults"), &QAction::triggered, this,
            &TfrmAuditRV::pResetDisplayDefaults);
    m_mnuHelp->addSeparator();
    connect(AddItem(m_mnuHelp, "mnuAbout", "About"), &QAction::triggered, this,
            [&main] { RunMainAction(main, "mnuAbout"); });
    connect(m_mnuHelp, &QMenu::aboutToShow, this, &TfrmAuditRV::UpdateHelpMenu);
}

void TfrmAuditRV::BuildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("puAuditRV"));
    m_popCollapse = AddItem(m_popup, "puCollapseAll", "Collapse All Hours");
    connect(m_popCollapse, &QAction::triggered, m_view, &TOvcDataReportView::collapseAllGroups);
    m_popExpand = AddItem(m_popup, "puExpandAll", "Expand All Hours");
    connect(m_popExpand, &QAction::triggered, m_view, &TOvcDataReportView::expandAllGroups);
    m_popup->addSeparator();
    connect(AddItem(m_popup, "puSaveSettingsAsTemplate", "Save Current Settings as a Template"), &QAction::triggered,
            this, &TfrmAuditRV::pSaveSettingsToTemplate);
    m_popCopy = AddItem(m_popup, "puCopyRecords", "Copy Selected Records to Clipboard");
    connect(m_popCopy, &QAction::triggered, this, &TfrmAuditRV::pCopyRecsToClipboard);
    m_popSave = AddItem(m_popup, "puSaveReport", "Save Report to File");
    connect(m_popSave, &QAction::triggered, &m_main, &TfrmMDIMain::DoSaveCommand);
    m_popPrintAll = AddItem(m_popup, "puPrintAll", "Print Audit Report (All)");
    connect(m_popPrintAll, &QAction::triggered, this, [this] { RunMainAction(m_main, "ActionPrintLogOrAudit"); });
    m_popPrintSelected = AddItem(m_popup, "puPrintSelected", "Print Selected Records Only");
    connect(m_popPrintSelected, &QAction::triggered, this, [this] { pPrintSelected(); });
    connect(m_popup, &QMenu::aboutToShow, this, &TfrmAuditRV::UpdatePopup);

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

void TfrmAuditRV::UpdateFileMenu()
{
    m_actSave->setEnabled(ReportShowsRows());
    m_actPrint->setEnabled(ReportShowsRows());
}

void TfrmAuditRV::UpdateEditMenu()
{
    m_actCopy->setEnabled(RowsSelected());
    m_actRefresh->setEnabled(!m_model.Empty());
    m_actJump->setEnabled(!m_model.Empty());
}

void TfrmAuditRV::UpdateViewMenu()
{
    if (auto* toolbar = m_main.findChild<QAction*>(QStringLiteral("mnuShowToolbar")))
        m_actShowToolbar->setChecked(toolbar->isChecked());
    m_actTabbed->setChecked(m_main.TabbedMDI());
    m_actSwitcherPanel->setChecked(m_main.SwitcherPanelWanted());
}

void TfrmAuditRV::UpdateHelpMenu()
{
    m_actExtended->setChecked(fExtendedEventLogging());
    m_actDump->setEnabled(m_recordsLoaded && !m_records.empty());
}

void TfrmAuditRV::UpdatePopup()
{
    m_popPrintAll->setEnabled(ReportShowsRows());
    m_popSave->setEnabled(ReportShowsRows());
    m_popCollapse->setEnabled(m_view->hasGrouping());
    m_popExpand->setEnabled(m_view->hasGrouping());
    m_popPrintSelected->setEnabled(RowsSelected());
    m_popCopy->setEnabled(RowsSelected());
}

// ---- filters and jump ---------------------------------------------------------------------------

void TfrmAuditRV::pSelectTransactionFilters()
{
    const TReportFilter before = m_model.Filter();
    m_txnSelect->SetUp(before.TxnTypes, before.StatusTypes, Latin(kSelectTxnCaption), false, before.Channels);
    QStringList titles;
    int viewIndex = -1;
    for (const TReportViewDef& v : m_model.Views()) {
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
    if (m_jumpTarget > 0) {
        const TDateTimeParts p = DecodeDateTime(m_jumpTarget);
        dialog.SetTime(QTime(p.Hour, p.Minute));
    }
    if (dialog.exec() == QDialog::Accepted)
        JumpToTime(dialog.Time());
}

long TfrmAuditRV::JumpToTime(QTime time)
{
    m_jumpTarget = fJumpTarget(m_reportDate, time);
    return m_view->findTime(m_jumpTarget);
}

// ---- copy, print, save, dump ---------------------------------------------------------------------

void TfrmAuditRV::pCopyRecsToClipboard()
{
    TWaitCursor wait;
    std::string text;
    if (!fCopyRecsText(TReportViewRowSource(m_model), m_view->selectedPositions(), text))
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

TReportPrintInfo TfrmAuditRV::PrintInfo() const
{
    TReportPrintInfo info;
    info.StationName = m_stationName.toStdString();
    info.ReportDate = m_reportDate;
    info.ViewTitle = m_model.ActiveView().Title;
    info.SortCaption = m_model.SortCaption();
    info.TxnTypes = m_model.Filter().TxnTypes;
    info.Statuses = m_model.Filter().StatusTypes;
    info.Channels = m_model.Filter().Channels;
    info.CartFilterName = m_model.CartFilterName();
    info.AuditFilePath = m_auditFileName.toStdString();
    info.Now = NowAsDateTime();
    return info;
}

bool TfrmAuditRV::PrintReportView(bool selectedOnly)
{
    TReportPrintInfo info = PrintInfo();
    if (!fIsBuiltInView(m_model.ActiveView().Name, false)) {
        bool ok = false;
        const QString title = QInputDialog::getText(this, Latin(kPrintTitleCaption), Latin(kPrintTitlePrompt),
                                                    QLineEdit::Normal, Latin(kPrintTitleDefault), &ok);
        if (ok) {
            info.HasCustomTitle = true;
            info.CustomTitle = title.toStdString();
        }
    }
    if (selectedOnly)
        m_printOptions.SelectedOnly = true;

    TReportPrintCallbacks callbacks;
    callbacks.Header = [&info](int line, int) { return fPrintHeaderTexts(info, line); };
    callbacks.Footer = [&info](int line, int page) { return fPrintFooterTexts(info, line, page); };
    callbacks.PagePrinted = [this](int page) {
        if (TMainStatusBar* bar = m_main.MainStatusBar())
            bar->SetStatusInfo(skSingleDayReport, m_model.ChangedSinceTemplate() ? 3 : 1,
                               QString::fromStdString(fPrintingPageText(page)), bar->panelText(TMainStatusBar::pnlRecords),
                               bar->panelText(TMainStatusBar::pnlDisplayed));
    };
    if (!fPrintReportView(*m_view, m_printOptions, callbacks, this))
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
    QWhatsThis::leaveWhatsThisMode();
    return PrintReportView(true);
}

bool TfrmAuditRV::pSaveReport(const QString& fileName, int code, bool includeHeader)
{
    TWaitCursor wait;
    const std::string callLetters = fReportCallLetters(m_main.Stations(), m_stationGUID.toStdString(), m_callLetters);
    std::string message;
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
        TWaitCursor wait;
        ok = tvx::pDumpRawData(m_main.Audit(), m_records, ProgramFolder(), m_auditFileName.toStdString(), LogName(),
                               dumpName, message);
    }
    if (!ok) {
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
    TReportTemplateSettings settings =
        fReportTemplateSettings(m_model, CartFilterNames(), m_templatesCombo->currentText());
    settings.WindowName = objectName();
    TfrmMDIMain* main = &m_main;
    app::pDoTemplateMaint(this, m_main.Templates(), m_txnSelect, settings, [main] { main->BroadcastTemplateChange(); });
}

void TfrmAuditRV::pSaveSettingsToTemplate()
{
    TReportTemplateSettings settings =
        fReportTemplateSettings(m_model, CartFilterNames(), m_templatesCombo->currentText());
    settings.WindowName = objectName();
    TfrmMDIMain* main = &m_main;
    QString name;
    if (app::pSaveSettingsToTemplate(this, m_main.Templates(), settings, [main] { main->BroadcastTemplateChange(); },
                                     &name))
        m_templatesCombo->setCurrentIndex(m_templatesCombo->findText(name));
}

void TfrmAuditRV::pResetDisplayDefaults()
{
    TvxIniFile ini(SettingsPath());
    for (const TReportViewDef& view : m_model.Views())
        ini.EraseSection(kSecAuditColumns + view.Name);
    m_main.ResetDisplayDefaults();
}

} // namespace tvx::app

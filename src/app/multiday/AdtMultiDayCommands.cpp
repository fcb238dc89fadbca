// The multi-day report window's menus, popup menu and commands: copy, print,
// save (one file or daily files), template maintenance and display defaults.

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "app/multiday/AdtMultiDay.h"
#include "app/report/DataViewsMenu.h"
#include "app/report/TmpltMaint.h"
#include "app/shell/StatusBar.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/WaitCursor.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

constexpr const char* kSecAuditColumnsMD = "AuditColumnsMD.";
constexpr const char* kDataViewsSubmenu = "Data Views";
constexpr const char* kMsgReprocessRecID = "Reprocess the report to reflect the Show Record ID change.";
constexpr const char* kMsgReprocessUnknown = "Reprocess the report to reflect the Show Unknown Records change.";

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

void TfrmAdtMultiDay::BuildMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mnuAdtMultiDay"));
    m_menuBar->setNativeMenuBar(false);
    layout()->setMenuBar(m_menuBar);
    QObject& main = m_main;

    m_mnuFile = m_menuBar->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    connect(AddItem(m_mnuFile, "mnuNewAuditReport", "New Audit Report in New Window"), &QAction::triggered, &m_main,
            &TfrmMDIMain::NewAuditReport);
    connect(AddItem(m_mnuFile, "mnuNewMDAuditReport", "New Multi-Day Audit Report in New Window"), &QAction::triggered,
            &m_main, &TfrmMDIMain::NewMultiDayAuditReport);
    m_actGenerate = AddItem(m_mnuFile, "mnuGenerateAnother", "Generate Another Report");
    connect(m_actGenerate, &QAction::triggered, this, [this] { ExecRpt(); });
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
    connect(m_mnuFile, &QMenu::aboutToShow, this, &TfrmAdtMultiDay::UpdateFileMenu);

    m_mnuEdit = m_menuBar->addMenu(QStringLiteral("Edit"));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    connect(AddItem(m_mnuEdit, "mnuPreferences", "Preferences"), &QAction::triggered, &m_main,
            &TfrmMDIMain::DoPreferences);
    QAction* maint = AddItem(m_mnuEdit, "mnuTemplateMaint", "Report Template Maintenance");
    maint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    maint->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(maint, &QAction::triggered, this, &TfrmAdtMultiDay::pDoTemplateMaint);
    m_mnuDataViews = m_mnuEdit->addMenu(Latin(kDataViewsSubmenu));
    m_mnuDataViews->setObjectName(QStringLiteral("mnuDataViews"));
    m_dataViews = new TDataViewsMenu(m_mnuDataViews, m_model, *m_view, this, [this] {
        LoadViewCombo();
        m_masksCombo->setEnabled(m_model.CartFilterEnabled());
        pUpdateStatus();
    });
    m_actCopy = AddItem(m_mnuEdit, "mnuCopyRecords", "Copy Selected Records to Clipboard");
    m_actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_actCopy, &QAction::triggered, this, &TfrmAdtMultiDay::pCopyRecsToClipboard);
    // Shortcuts work while the window has the focus, not only with the menu open.
    addActions({exit, maint, m_actCopy});
    connect(m_mnuEdit, &QMenu::aboutToShow, this, &TfrmAdtMultiDay::UpdateEditMenu);

    m_mnuView = m_menuBar->addMenu(QStringLiteral("&View"));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    m_actSwitcherPanel = AddItem(m_mnuView, "mnuSwitcherPanel", "Switcher Status Panel");
    m_actSwitcherPanel->setCheckable(true);
    connect(m_actSwitcherPanel, &QAction::triggered, this, [this](bool on) {
        m_main.SetSwitcherPanelWanted(on);
        if (QWidget* panel = m_main.SwitcherPanel())
            panel->setVisible(on);
    });
    m_actHideXs = AddItem(m_mnuView, "mnuHideXStudioRecID", "Hide XStudio RecID");
    m_actHideXs->setCheckable(true);
    connect(m_actHideXs, &QAction::triggered, this, &TfrmAdtMultiDay::SetHideXStudioRecID);
    m_actShowUnknown = AddItem(m_mnuView, "mnuShowUnknownTypes", "Show Unknown Txn && Status Types");
    m_actShowUnknown->setCheckable(true);
    connect(m_actShowUnknown, &QAction::triggered, this, &TfrmAdtMultiDay::SetShowUnknownTypes);
    m_mnuView->addSeparator();
    m_actShowToolbar = AddItem(m_mnuView, "mnuShowToolbar", "Show Toolbar");
    m_actShowToolbar->setCheckable(true);
    connect(m_actShowToolbar, &QAction::triggered, this, [&main] { RunMainAction(main, "mnuShowToolbar"); });
    m_actTabbed = AddItem(m_mnuView, "mnuTabbedWindows", "Tabbed Windows");
    m_actTabbed->setCheckable(true);
    connect(m_actTabbed, &QAction::triggered, this, [&main] { RunMainAction(main, "mnuTabbedWindows"); });
    connect(m_mnuView, &QMenu::aboutToShow, this, &TfrmAdtMultiDay::UpdateViewMenu);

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
    m_actViewEventLog = AddItem(trouble, "mnuViewEventLog", "View Application Event Log");
    connect(m_actViewEventLog, &QAction::triggered, this, [&main] { RunMainAction(main, "mnuViewEventLog"); });
    connect(AddItem(trouble, "mnuTroubleShootingHelp", "TroubleShooting Help"), &QAction::triggered, this,
            [&main] { RunMainAction(main, "mnuTroubleShootingHelp"); });
    connect(AddItem(m_mnuHelp, "mnuResetDisplayDefaults", "Reset Display Defaults"), &QAction::triggered, this,
            &TfrmAdtMultiDay::pResetDisplayDefaults);
    m_mnuHelp->addSeparator();
    connect(AddItem(m_mnuHelp, "mnuAbout", "About"), &QAction::triggered, this,
            [&main] { RunMainAction(main, "mnuAbout"); });
    connect(m_mnuHelp, &QMenu::aboutToShow, this, &TfrmAdtMultiDay::UpdateHelpMenu);
}

void TfrmAdtMultiDay::BuildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("puAdtMultiDay"));
    m_popCollapse = AddItem(m_popup, "puCollapseAll", "Collapse All Hours");
    connect(m_popCollapse, &QAction::triggered, m_view, &TOvcDataReportView::collapseAllGroups);
    m_popExpand = AddItem(m_popup, "puExpandAll", "Expand All Hours");
    connect(m_popExpand, &QAction::triggered, m_view, &TOvcDataReportView::expandAllGroups);
    m_popup->addSeparator();
    m_popCopy = AddItem(m_popup, "puCopyRecords", "Copy Selected Records to Clipboard");
    connect(m_popCopy, &QAction::triggered, this, &TfrmAdtMultiDay::pCopyRecsToClipboard);
    m_popSave = AddItem(m_popup, "puSaveReport", "Save Report to File");
    connect(m_popSave, &QAction::triggered, &m_main, &TfrmMDIMain::DoSaveCommand);
    m_popPrintAll = AddItem(m_popup, "puPrintAll", "Print Audit Report (All)");
    connect(m_popPrintAll, &QAction::triggered, this, [this] { RunMainAction(m_main, "ActionPrintLogOrAudit"); });
    m_popPrintSelected = AddItem(m_popup, "puPrintSelected", "Print Selected Records Only");
    connect(m_popPrintSelected, &QAction::triggered, this, [this] { pPrintSelected(); });
    connect(m_popup, &QMenu::aboutToShow, this, &TfrmAdtMultiDay::UpdatePopup);

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

void TfrmAdtMultiDay::UpdateFileMenu()
{
    m_actGenerate->setEnabled(!m_generating);
    m_actSave->setEnabled(ReportShowsRows());
    m_actPrint->setEnabled(ReportShowsRows());
}

void TfrmAdtMultiDay::UpdateEditMenu()
{
    m_actCopy->setEnabled(RowsSelected());
}

void TfrmAdtMultiDay::UpdateViewMenu()
{
    if (auto* toolbar = m_main.findChild<QAction*>(QStringLiteral("mnuShowToolbar")))
        m_actShowToolbar->setChecked(toolbar->isChecked());
    m_actTabbed->setChecked(m_main.TabbedMDI());
    m_actSwitcherPanel->setChecked(m_main.SwitcherPanelWanted());
}

void TfrmAdtMultiDay::UpdateHelpMenu()
{
    m_actExtended->setChecked(fExtendedEventLogging());
    m_actViewEventLog->setEnabled(fExtendedEventLogging());
}

void TfrmAdtMultiDay::UpdatePopup()
{
    m_popPrintAll->setEnabled(ReportShowsRows());
    m_popSave->setEnabled(ReportShowsRows());
    m_popCollapse->setEnabled(m_view->hasGrouping());
    m_popExpand->setEnabled(m_view->hasGrouping());
    m_popPrintSelected->setEnabled(RowsSelected());
    m_popCopy->setEnabled(RowsSelected());
}

// ---- the two switches, kept for the next generation ---------------------------------------

void TfrmAdtMultiDay::SetHideXStudioRecID(bool on)
{
    m_hideXsRecID = on;
    m_actHideXs->setChecked(on);
    fMessageBox(Latin(kMsgReprocessRecID), TMsgDlgType::Information, mbOK, this);
}

void TfrmAdtMultiDay::SetShowUnknownTypes(bool on)
{
    m_showUnknown = on;
    m_actShowUnknown->setChecked(on);
    fMessageBox(Latin(kMsgReprocessUnknown), TMsgDlgType::Information, mbOK, this);
}

// ---- copy, print, save -------------------------------------------------------------------------

void TfrmAdtMultiDay::pCopyRecsToClipboard()
{
    if (m_generating)
        return;
    TWaitCursor wait;
    const std::string pattern(RealTimePatternOf(m_model.ActiveView(), tvx::TReportKind::MultiDay) == TTimePattern::Time
                                  ? kDayGroupTimeFormat
                                  : kDatedTimeFormat);
    std::string text;
    if (!fCopyRecsTextMD(TReportViewRowSource(m_model), m_view->selectedPositions(), pattern, text))
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

bool TfrmAdtMultiDay::PrintReportView(bool selectedOnly)
{
    if (m_generating)
        return false;
    TReportPrintInfo info;
    info.MultiDay = true;
    info.StationName = m_stationName.toStdString();
    info.FirstDay = m_firstDay;
    info.LastDay = m_lastDay;
    info.ViewTitle = m_model.ActiveView().Title;
    info.SortCaption = m_model.SortCaption();
    info.TxnTypes = m_model.Filter().TxnTypes;
    info.Statuses = m_model.Filter().StatusTypes;
    info.Channels = m_model.Filter().Channels;
    info.CartFilterName = m_model.CartFilterName();
    info.Now = NowAsDateTime();
    if (!fIsBuiltInView(m_model.ActiveView().Name, true)) {
        bool ok = false;
        const QString title = QInputDialog::getText(this, Latin(kPrintTitleCaption), Latin(kPrintTitlePrompt),
                                                    QLineEdit::Normal, Latin(kPrintTitleDefault), &ok);
        if (ok) {
            info.HasCustomTitle = true;
            info.CustomTitle = title.toStdString();
        }
    }
    m_printOptions.SelectedOnly = selectedOnly;

    TReportPrintCallbacks callbacks;
    callbacks.Header = [&info](int line, int) { return fPrintHeaderTexts(info, line); };
    callbacks.Footer = [&info](int line, int page) { return fPrintFooterTexts(info, line, page); };
    callbacks.PagePrinted = [this](int page) {
        if (TMainStatusBar* bar = m_main.MainStatusBar())
            bar->SetStatusInfo(skMultiDayReport, 1, QString::fromStdString(fPrintingPageText(page)),
                               bar->panelText(TMainStatusBar::pnlRecords), bar->panelText(TMainStatusBar::pnlDisplayed));
    };
    if (!fPrintReportView(*m_view, m_printOptions, callbacks, this))
        return false;
    pLogEvent(kPrintLogSourceMD,
              fPrintLogLineMD(LogName(), m_printOptions.SelectedOnly, m_stationName.toStdString(), m_firstDay,
                              m_lastDay),
              llNormal);
    pUpdateStatus(Latin(kMsgPrintComplete));
    return true;
}

bool TfrmAdtMultiDay::pPrintReport()
{
    return PrintReportView(false);
}

bool TfrmAdtMultiDay::pPrintSelected()
{
    QWhatsThis::leaveWhatsThisMode();
    return PrintReportView(true);
}

void TfrmAdtMultiDay::WriteReportFile(const TReportSaveCall& call)
{
    pSaveAdt(call.FileName, call.Code, call.Day, call.SuppressDate, call.Daily, call.IncludeHeader);
}

bool TfrmAdtMultiDay::pSaveAdt(const QString& fileName, int code, TDateTime day, bool suppressDate, bool daily,
                               bool includeHeader)
{
    if (m_generating)
        return false;
    std::string message;
    bool ok = false;
    {
        TWaitCursor wait;
        ok = tvx::pSaveAdt(TReportViewRowSource(m_model), fileName.toStdString(), code, day, suppressDate, daily,
                           includeHeader, LogName(), message);
    }
    if (ok)
        return true;
    const bool unsupported = message == tvx::kMsgMultiDayTypeNotSupported;
    fMessageBox(QString::fromStdString(message), unsupported ? TMsgDlgType::Information : TMsgDlgType::Error, mbOK,
                this);
    return false;
}

// ---- templates and display defaults ------------------------------------------------------------

void TfrmAdtMultiDay::pDoTemplateMaint()
{
    if (m_generating)
        return;
    TReportTemplateSettings settings = fReportTemplateSettings(m_model, CartFilterNames(), m_templateName);
    settings.WindowName = objectName();
    TfrmMDIMain* main = &m_main;
    app::pDoTemplateMaint(this, m_main.Templates(), m_txnSelect, settings, [main] { main->BroadcastTemplateChange(); });
}

void TfrmAdtMultiDay::pResetDisplayDefaults()
{
    TvxIniFile ini(SettingsPath());
    for (const TReportViewDef& view : m_model.Views())
        ini.EraseSection(kSecAuditColumnsMD + view.Name);
    m_main.ResetDisplayDefaults();
}

} // namespace tvx::app

// The multi-day report window's menus, popup menu and commands: copy, print,
// save (one file or daily files), template maintenance and display defaults.

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QWhatsThis>

#include "app/multiday/AdtMultiDay.h"
#include "app/shell/StatusBar.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/WaitCursor.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportPrintTexts.h"

namespace tvx::app {

namespace {

constexpr const char* kMsgReprocessRecID = "Reprocess the report to reflect the Show Record ID change.";
constexpr const char* kMsgReprocessUnknown = "Reprocess the report to reflect the Show Unknown Records change.";

// Reads one byte per character, which fits the constant texts of this file; text held in
// std::string goes through fromStdString, which expects UTF-8.
QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// ---- menus ------------------------------------------------------------------------------------------

void TfrmAdtMultiDay::BuildMenus()
{
    BuildMenuBar();
    // The exit action returned here and the template maintenance action returned by BeginEditMenu
    // are both needed by FinishEditMenu, so the file menu has to be built first.
    QAction* exit = BuildFileMenu([this](QMenu* file) {
        m_actGenerate = AddItem(file, "mnuGenerateAnother", "Generate Another Report");
        connect(m_actGenerate, &QAction::triggered, this, [this] { ExecRpt(); });
    });

    QAction* maint = BeginEditMenu(true);
    // The list is reloaded first, then the cart filter list is enabled or disabled to suit the
    // model's active view, and the status follows last.
    AddDataViewsMenu([this] {
        LoadViewCombo();
        m_masksCombo->setEnabled(m_model.CartFilterEnabled());
        pUpdateStatus();
    });
    FinishEditMenu({exit, maint});

    // The empty callbacks mean that this window adds no items of its own to the view, help and
    // popup menus.
    BuildViewMenu([](QMenu*) {});
    BuildHelpMenu([](QMenu*) {});
    BuildPopup([](QMenu*) {});
}

void TfrmAdtMultiDay::UpdateFileMenu()
{
    // A generation lets events run, so the menu can be opened in the middle of one; the command
    // stays disabled until it ends.
    m_actGenerate->setEnabled(!m_generating);
    TReportWindowBase::UpdateFileMenu();
}

void TfrmAdtMultiDay::UpdateHelpMenu()
{
    // The base class goes first so that the rule below has the last word on the event log item.
    TReportWindowBase::UpdateHelpMenu();
    m_actViewEventLog->setEnabled(fExtendedEventLogging());
}

// ---- the two switches, kept for the next generation ---------------------------------------

void TfrmAdtMultiDay::SetHideXStudioRecID(bool on)
{
    // Only the switch is stored; the rows on screen stay as they were generated, which is why the
    // user is told to process the report again. setChecked keeps the menu item in step when the
    // call does not come from the menu.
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
    // While a generation runs, m_model is being refilled and the list's positions need not belong
    // to it.
    if (m_generating)
        return;
    TWaitCursor wait;
    // The time format follows the active view: a pattern of Time takes the day group format, and
    // every other pattern takes the format with the date.
    const std::string pattern(RealTimePatternOf(m_model.ActiveView(), tvx::TReportKind::MultiDay) == TTimePattern::Time
                                  ? kDayGroupTimeFormat
                                  : kDatedTimeFormat);
    std::string text;
    // When no text is produced, the clipboard keeps what it held.
    if (!fCopyRecsTextMD(TReportViewRowSource(m_model), m_view->selectedPositions(), pattern, text))
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

bool TfrmAdtMultiDay::PrintReportView(bool selectedOnly)
{
    if (m_generating)
        return false;
    TReportPrintInfo info = CommonPrintInfo();
    info.MultiDay = true;
    info.FirstDay = m_firstDay;
    info.LastDay = m_lastDay;
    AskCustomTitle(info, true);
    // m_printOptions outlives the call, so the flag is written both ways; otherwise a full print
    // after a print of the selection would still cover only the selected rows.
    m_printOptions.SelectedOnly = selectedOnly;
    // A print that did not take place leaves no log line and no completion message.
    if (!PrintWithTexts(info, 1))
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
    // The result can be dropped because pSaveAdt reports a failed save to the user itself.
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
        // The inner block ends the wait cursor before a message box can open below.
        TWaitCursor wait;
        // The tvx:: prefix selects the core function; the bare name would find this member
        // function.
        ok = tvx::pSaveAdt(TReportViewRowSource(m_model), fileName.toStdString(), code, day, suppressDate, daily,
                           includeHeader, LogName(), message);
    }
    if (ok)
        return true;
    // The core reports failures only as text, so the text decides the icon: an unsupported report
    // type is information, anything else is an error.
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
    RunTemplateMaint(m_templateName);
}

} // namespace tvx::app

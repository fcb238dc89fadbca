// The multi-day report window's menus, popup menu and commands: copy, print,
// save (one file or daily files), template maintenance and display defaults.

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QWhatsThis>

#include "app/multiday/MultiDayReportWindow.h"
#include "app/shell/MainStatusBar.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/WaitCursor.h"
#include "core/eventlog/EventLog.h"
#include "core/report/DaysWithoutData.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportPrintTexts.h"

namespace tvx::app {

namespace {

constexpr const char* kMsgReprocessRecID = "Reprocess the report to reflect the Show Record ID change.";
constexpr const char* kMsgReprocessUnknown = "Reprocess the report to reflect the Show Unknown Records change.";

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// ---- menus ------------------------------------------------------------------------------------------

void MultiDayReportWindow::buildMenus()
{
    buildMenuBar();
    // The exit action is kept because finishEditMenu takes it together with the maintenance
    // action, so the file menu has to be built first.
    QAction* exit = buildFileMenu([this](QMenu* file) {
        m_actGenerate = addItem(file, "mnuGenerateAnother", "Generate Another Report");
        connect(m_actGenerate, &QAction::triggered, this, [this] { execReport(); });
    });

    QAction* maint = beginEditMenu(true);
    // The callback brings the window in line with the data views: the view list is read again, the
    // cart filter list is enabled when the model allows filtering, and the status comes last so
    // that it reports the new state.
    addDataViewsMenu([this] {
        loadViewCombo();
        m_masksCombo->setEnabled(m_model.cartFilterEnabled());
        updateStatus();
    });
    finishEditMenu({exit, maint});

    buildViewMenu([](QMenu*) {});
    buildHelpMenu([](QMenu*) {});
    buildPopup([](QMenu*) {});
}

void MultiDayReportWindow::updateFileMenu()
{
    // The walk over the days lets pending events run, so the menu can open in the middle of a
    // generation; a second one must not start then.
    m_actGenerate->setEnabled(!m_generating);
    ReportWindowBase::updateFileMenu();
}

void MultiDayReportWindow::updateHelpMenu()
{
    ReportWindowBase::updateHelpMenu();
    m_actViewEventLog->setEnabled(extendedEventLogging());
}

// ---- the two switches, kept for the next generation ---------------------------------------

void MultiDayReportWindow::setHideXStudioRecID(bool on)
{
    // The field and the check mark change here, but the model is left alone. The rows on screen
    // keep their old form until the next generation, which is what the message tells the user.
    m_hideXsRecID = on;
    m_actHideXs->setChecked(on);
    messageBox(latin(kMsgReprocessRecID), MessageType::Information, mbOK, this);
}

void MultiDayReportWindow::setShowUnknownTypes(bool on)
{
    // As with the record ID switch, m_model is not touched; the single-day window, by contrast,
    // hands this switch to its model at once.
    m_showUnknown = on;
    m_actShowUnknown->setChecked(on);
    messageBox(latin(kMsgReprocessUnknown), MessageType::Information, mbOK, this);
}

// ---- copy, print, save -------------------------------------------------------------------------

void MultiDayReportWindow::copyRecordsToClipboard()
{
    // m_model is being filled during a generation, so its rows cannot be read yet.
    if (m_generating)
        return;
    WaitCursor wait;
    // The time format follows the active view: one whose real time pattern is Time gets the day
    // group format, any other gets the dated format.
    const std::string pattern(realTimePatternOf(m_model.activeView(), tvx::ReportKind::MultiDay) == TimePattern::Time
                                  ? kDayGroupTimeFormat
                                  : kDatedTimeFormat);
    std::string text;
    if (!copyRecordsTextMultiDay(ReportViewRowSource(m_model), m_view->selectedPositions(), pattern, text))
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

bool MultiDayReportWindow::printReportView(bool selectedOnly)
{
    if (m_generating)
        return false;
    ReportPrintInfo info = commonPrintInfo();
    info.MultiDay = true;
    info.FirstDay = m_firstDay;
    info.LastDay = m_lastDay;
    askCustomTitle(info, true);
    m_printOptions.SelectedOnly = selectedOnly;
    if (!printWithTexts(info, 1))
        return false;
    // Reached only after a successful print; when printWithTexts returns false there is neither a
    // log line nor a status text.
    logEvent(kPrintLogSourceMultiDay,
              printLogLineMultiDay(logName(), m_printOptions.SelectedOnly, m_stationName.toStdString(), m_firstDay,
                              m_lastDay),
              llNormal);
    updateStatus(printCompleteText());
    return true;
}

bool MultiDayReportWindow::printCompleteReport()
{
    return printReportView(false);
}

bool MultiDayReportWindow::printSelected()
{
    QWhatsThis::leaveWhatsThisMode();
    return printReportView(true);
}

void MultiDayReportWindow::writeReportFile(const ReportSaveCall& call)
{
    // A failed write has already been reported by saveAudit, so only success is shown here.
    if (saveAudit(call.FileName, call.Code, call.Day, call.SuppressDate, call.Daily, call.IncludeHeader))
        showSaved(call);
}

bool MultiDayReportWindow::saveAudit(const QString& fileName, int code, DateTime day, bool suppressDate, bool daily,
                               bool includeHeader)
{
    if (m_generating)
        return false;
    std::string message;
    bool ok = false;
    {
        // The inner block ends the wait cursor before a message box can open.
        WaitCursor wait;
        // A workbook of the range names the days without audit data under its totals.
        ok = tvx::saveAudit(ReportViewRowSource(m_model), fileName.toStdString(), code, day, suppressDate, daily,
                           includeHeader, logName(), message, nullptr,
                           daily ? std::vector<std::string>{}
                                 : noAuditDataTexts(m_stationName.toStdString(), m_missingDays));
    }
    if (ok)
        return true;
    // The core's text itself tells the two cases apart: an unsupported file type is shown as
    // information, any other failure as an error.
    const bool unsupported = message == tvx::kMsgMultiDayTypeNotSupported;
    messageBox(QString::fromStdString(message), unsupported ? MessageType::Information : MessageType::Error, mbOK,
                this);
    return false;
}

// ---- templates and display defaults ------------------------------------------------------------

void MultiDayReportWindow::doTemplateMaint()
{
    if (m_generating)
        return;
    runTemplateMaint(m_templateName);
}

} // namespace tvx::app

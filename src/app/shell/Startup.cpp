#include "app/shell/Startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QSysInfo>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "app/shell/Busy.h"
#include "app/shell/MDIMain.h"
#include "app/shell/Placement.h"
#include "app/shell/Splash.h"
#include "app/shell/SystemInfo.h"
#include "app/widgets/MessageBox.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {
constexpr const char* kHomeOption = "--home";
constexpr const char* kDebugSwitch = "/DEBUG";
constexpr const char* kDebugOption = "--DEBUG";
} // namespace

bool fIsDebugSwitch(const QString& parameter)
{
    const QString upper = parameter.toUpper();
    return upper.left(6) == QLatin1String(kDebugSwitch) || upper.startsWith(QLatin1String(kDebugOption));
}

QString fHomeArgument(const QStringList& arguments)
{
    const QString option = QString::fromLatin1(kHomeOption);
    const QString withValue = option + QLatin1Char('=');
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == option && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arg.startsWith(withValue))
            return arg.mid(withValue.size());
    }
    return {};
}

void pApplyHomeArgument(const QStringList& arguments)
{
    const QString home = fHomeArgument(arguments);
    if (!home.isEmpty())
        tvx::SetProgramFolder(home.toStdString());
}

QString fFullCommandLine(const QStringList& arguments)
{
    QStringList parts;
    parts.reserve(arguments.size());
    for (const QString& arg : arguments)
        parts << (arg.contains(QLatin1Char(' ')) ? QLatin1Char('"') + arg + QLatin1Char('"') : arg);
    return parts.join(QLatin1Char(' '));
}

std::string fStartingLine(const QString& fourPartVersion)
{
    if (fourPartVersion.isEmpty())
        return kMsgStartingNoVersion;
    return kMsgStartingBuild + fourPartVersion.toStdString();
}

std::string fUserName()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

std::string fMachineName()
{
    return QSysInfo::machineHostName().toStdString();
}

std::string fBuildLine()
{
    return kMsgCompiler + fToolchainName().toStdString() + kMsgWidgetPack + fComponentPackVersion().toStdString();
}

int fLevelAfterSwitches(int level, const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        if (fIsDebugSwitch(arguments.at(i)) && level < tvx::llDebug)
            level = tvx::llDebug;
    return level;
}

int fValidMonitorIndex(int stored, int monitorCount)
{
    return stored >= 0 && stored < monitorCount ? stored : -1;
}

QPoint fCentredOn(const QRect& monitor, const QSize& size)
{
    return {monitor.left() + (monitor.width() - size.width()) / 2, monitor.top() + (monitor.height() - size.height()) / 2};
}

void pPauseWithPainting(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(10);
    }
}

// ---- the main window's start-up steps ------------------------------------------

void TfrmMDIMain::LogStartupReport()
{
    pLogEvent(kProductTag, fStartingLine(fFormatVersion(fProgramVersion())), llNormal);
    pLogEvent(kProductTag, kMsgUser + fUserName() + kMsgMachine + fMachineName(), llNormal);
    pLogEvent(kProductTag, kMsgCommandLine + fFullCommandLine(m_arguments).toStdString(), llNormal);
    pLogEvent(kProductTag, kMsgSettingsFile, llNormal);
    // A stored level above the highest one counts as the highest.
    const int stored = TvxIniFile(SettingsPath()).ReadInteger(kSecGeneral, kKeyEventLogDetail, llNormal);
    if (stored > fLogDetailLevel()) {
        pSetLogDetailLevel(stored);
        pLogEvent(kProductTag, kMsgDetailFromPrefs, llNormal);
    }
    pLogEvent(kProductTag, kMsgDetailLevel + fLogLevelName(fLogDetailLevel()) + ".", llNormal);
    if (fLogDetailLevel() > llHigh)
        pSetExtendedEventLogging(true);
    pLogEvent(kProductTag, kMsgCrashReporter, llNormal);
    pLogEvent(kProductTag, fBuildLine(), llNormal);
}

// ---- first showing and the deferred step -------------------------------------

void TfrmMDIMain::setVisible(bool visible)
{
    if (!visible || m_shownOnce) {
        QMainWindow::setVisible(visible);
        return;
    }
    m_shownOnce = true;
    FirstShow();
    QMainWindow::setVisible(true);
    ConvertOldCartMasks();
    QMetaObject::invokeMethod(this, &TfrmMDIMain::DeferredStartup, Qt::QueuedConnection);
}

void TfrmMDIMain::FirstShow()
{
    // Without a stored placement the window keeps this size, centred on the
    // primary monitor: room for a report's columns, never larger than the screen.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        resize(QSize(1180, 760).boundedTo(primary->availableGeometry().size() * 9 / 10));
    pRestoreMainPlacement(*this, SettingsPath());
    // Qt picks the platform's native style by itself; nothing to switch here.
    const bool showToolbar = TvxIniFile(SettingsPath()).ReadBool(kSecMDIMainUI, kKeyShowToolBar, true);
    m_toolbar->setVisible(showToolbar);
    m_actShowToolbar->setChecked(showToolbar);
}

TfrmdxBusy& TfrmMDIMain::Busy()
{
    if (!m_busy)
        m_busy = new TfrmdxBusy(this);
    m_busy->SetTitle(QString::fromLatin1(kBusyTitle));
    m_busy->SetText(QString::fromLatin1(kBusyText));
    return *m_busy;
}

void TfrmMDIMain::CloseBusy()
{
    if (m_busy)
        m_busy->close();
}

void TfrmMDIMain::ConvertOldCartMasks()
{
    const std::string settings = SettingsPath();
    if (!fOldCartMasksExist(settings))
        return;
    TfrmdxBusy& busy = Busy();
    if (m_splash)
        m_splash->hide();
    const bool convert = m_categories.Count() == 0 ||
                         fMessageBox(QString::fromLatin1(kAskAddOldMasks), TMsgDlgType::Confirmation, mbYes | mbNo, this) == mbYes;
    if (convert) {
        busy.ShowCentredOn(this);
        pPauseWithPainting(kMaskConversionPauseMs);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        pConvertCartMasks(m_categories, settings);
        QGuiApplication::restoreOverrideCursor();
    }
    CloseBusy();
}

void TfrmMDIMain::DeferredStartup()
{
    QCoreApplication::processEvents();
    if (m_splash) {
        pPauseWithPainting(kSplashLingerMs);
        m_splash->hide();
        QCoreApplication::processEvents();
        delete m_splash;
    }
    const std::string settings = SettingsPath();
    if (fOldStationInfoExists(settings)) {
        Busy().ShowCentredOn(this);
        pPauseWithPainting(kStationConversionPauseMs);
        std::string message;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool converted = pConvertStationsInfo01(m_stations, settings, message, true);
        QGuiApplication::restoreOverrideCursor();
        // The conversion chooses the default station; take it now rather than at the next start.
        const TvxIniFile ini(settings);
        m_defaultStationGUID = QString::fromStdString(ini.ReadString(kGeneralSection, kDefaultStationGUIDKey, kNullGUID));
        m_defaultStationName = QString::fromStdString(ini.ReadString(kGeneralSection, kDefaultStationKey, kUnknownStationName));
        if (!converted)
            fMessageBox(QString::fromStdString(message), TMsgDlgType::Warning, mbOK, this);
    }
    CloseBusy();
    m_startupComplete = true;
    emit startupFinished();
}

} // namespace tvx::app

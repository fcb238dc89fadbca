/*
 * Reads the command-line switches, composes the lines of the start-up report and takes the main
 * window through its first showing. The free functions work out texts, levels and positions; the
 * MainWindow methods use them and act on the settings file. The first setVisible(true) restores
 * the placement, shows the window, converts old cart masks and queues deferredStartup. That last
 * step removes the splash, converts old station data and announces that start-up is complete.
 */
#include "app/shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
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

#include "app/shell/BusyWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Placement.h"
#include "app/shell/SplashScreen.h"
#include "app/shell/SystemInfo.h"
#include "app/widgets/MessageBox.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {
constexpr const char* kHomeOption = "--home";
// Both debug constants have to stay in upper case, because isDebugSwitch compares them with the
// upper-cased parameter.
constexpr const char* kDebugSwitch = "/DEBUG";
constexpr const char* kDebugOption = "--DEBUG";
} // namespace

bool isDebugSwitch(const QString& parameter)
{
    const QString upper = parameter.toUpper();
    return upper.left(6) == QLatin1String(kDebugSwitch) || upper.startsWith(QLatin1String(kDebugOption));
}

// The first usable match wins and the comparison is case-sensitive. A "--home" at the very end has
// no value and is passed over, while "--home=" returns an empty folder at once, which
// applyHomeArgument treats as none given.
QString homeArgument(const QStringList& arguments)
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

void applyHomeArgument(const QStringList& arguments)
{
    const QString home = homeArgument(arguments);
    if (!home.isEmpty())
        tvx::setProgramFolder(home.toStdString());
}

QString fullCommandLine(const QStringList& arguments)
{
    QStringList parts;
    parts.reserve(arguments.size());
    for (const QString& arg : arguments)
        parts << (arg.contains(QLatin1Char(' ')) ? QLatin1Char('"') + arg + QLatin1Char('"') : arg);
    return parts.join(QLatin1Char(' '));
}

std::string startingLine(const QString& fourPartVersion)
{
    if (fourPartVersion.isEmpty())
        return kMsgStartingNoVersion;
    return kMsgStartingBuild + fourPartVersion.toStdString();
}

std::string userName()
{
    // sysconf gives -1 when the system names no limit, so the buffer then gets 16384 bytes.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and only the null found tells that
    // apart. The name lies inside buf, so it is copied into the returned string before buf is
    // freed.
    if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

std::string machineName()
{
    return QSysInfo::machineHostName().toStdString();
}

std::string buildLine()
{
    return kMsgCompiler + toolchainName().toStdString() + kMsgWidgetPack + componentPackVersion().toStdString();
}

// A switch only raises the level; one already above llDebug stays as it is.
int logLevelAfterSwitches(int level, const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        if (isDebugSwitch(arguments.at(i)) && level < tvx::llDebug)
            level = tvx::llDebug;
    return level;
}

int validMonitorIndex(int stored, int monitorCount)
{
    return stored >= 0 && stored < monitorCount ? stored : -1;
}

QString settingsFileLine(const QString& folder, const QString& executableFolder, const QString& userDataFolder,
                         const QStringList& arguments, const QString& homeVariable)
{
    // An empty path never matches, so an unset TALLYVOX_HOME is not taken for the source.
    // cleanPath makes "/opt/tv/" and "/opt/tv" equal, but symbolic links are not resolved.
    const auto same = [](const QString& a, const QString& b) {
        return !a.isEmpty() && !b.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
    };
    // The order of the tests decides the text: a --home that names the executable's own folder is
    // still reported as the application directory.
    if (same(folder, executableFolder))
        return QString::fromLatin1(kMsgSettingsFile);
    if (same(folder, userDataFolder))
        return QString::fromLatin1(kMsgSettingsFileUserData).arg(QDir::toNativeSeparators(folder));
    QString how;
    if (!homeArgument(arguments).isEmpty())
        how = QStringLiteral("--home");
    else if (same(folder, homeVariable))
        how = QStringLiteral("TALLYVOX_HOME");
    else
        how = QStringLiteral("given");
    return QString::fromLatin1(kMsgSettingsFileGiven).arg(QDir::toNativeSeparators(folder), how);
}

// For a monitor at left 1920, top 0, sized 1920 x 1080, and a 480 x 270 window this gives 1920 +
// 720 = 2640 and 405. A window larger than the monitor gets a corner outside it.
QPoint centredOn(const QRect& monitor, const QSize& size)
{
    return {monitor.left() + (monitor.width() - size.width()) / 2, monitor.top() + (monitor.height() - size.height()) / 2};
}

void pauseWithPainting(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // Clicks and keys stay queued until later, but timers, socket notifiers and queued calls
        // do run here, so a shutdown request can arrive in the middle of a start-up step. The
        // sleep keeps the loop from using a full processor core.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(10);
    }
}

// ---- the main window's start-up steps ------------------------------------------

void MainWindow::logStartupReport()
{
    logEvent(kProductTag, startingLine(formatVersion(programVersion())), llNormal);
    logEvent(kProductTag, kMsgUser + userName() + kMsgMachine + machineName(), llNormal);
    logEvent(kProductTag, kMsgCommandLine + fullCommandLine(m_arguments).toStdString(), llNormal);
    logEvent(kProductTag,
             settingsFileLine(QString::fromStdString(programFolder()), QCoreApplication::applicationDirPath(),
                              QString::fromStdString(userDataFolder()), m_arguments,
                              QString::fromLocal8Bit(qgetenv("TALLYVOX_HOME")))
                 .toStdString(),
             llNormal);
    // A stored level above the highest one counts as the highest.
    const int stored = IniFile(settingsPath()).readInteger(kSecGeneral, kKeyEventLogDetail, llNormal);
    // The stored level can only raise the one in force, so a higher level set earlier is kept. The
    // lines logged above still went out under the earlier level.
    if (stored > logDetailLevel()) {
        setLogDetailLevel(stored);
        logEvent(kProductTag, kMsgDetailFromPrefs, llNormal);
    }
    logEvent(kProductTag, kMsgDetailLevel + logLevelName(logDetailLevel()) + ".", llNormal);
    if (logDetailLevel() > llHigh)
        setExtendedEventLogging(true);
    logEvent(kProductTag, kMsgCrashReporter, llNormal);
    logEvent(kProductTag, buildLine(), llNormal);
}

// ---- first showing and the deferred step -------------------------------------

void MainWindow::setVisible(bool visible)
{
    if (!visible || m_shownOnce) {
        QMainWindow::setVisible(visible);
        return;
    }
    // Set before firstShow, so that a show triggered from inside it takes the plain path above
    // instead of starting over.
    m_shownOnce = true;
    firstShow();
    QMainWindow::setVisible(true);
    convertOldCartMasks();
    // Queued last: the event handling inside convertOldCartMasks can't start the deferred step
    // early, and that step runs only once control is back in an event loop.
    QMetaObject::invokeMethod(this, &MainWindow::deferredStartup, Qt::QueuedConnection);
}

// The default size is the smaller value in each direction: on a screen with 1280 x 800 available,
// 90 percent is 1152 x 720, so that is used instead of 1180 x 760.
void MainWindow::firstShow()
{
    // Without a stored placement the window keeps this size, centred on the
    // primary monitor: room for a report's columns, never larger than the screen.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        resize(QSize(1180, 760).boundedTo(primary->availableGeometry().size() * 9 / 10));
    // Has to follow the resize, so that a stored placement overrides the default size.
    restoreMainPlacement(*this, settingsPath());
    // Qt picks the platform's native style by itself; nothing to switch here.
    const bool showToolbar = IniFile(settingsPath()).readBool(kSecMDIMainUI, kKeyShowToolBar, true);
    m_toolbar->setVisible(showToolbar);
    m_actShowToolbar->setChecked(showToolbar);
}

// Makes the window when there is none and sets its texts anew on each call, but doesn't show it;
// callers do that with showCentredOn.
BusyWindow& MainWindow::busyWindow()
{
    if (!m_busy)
        m_busy = new BusyWindow(this);
    m_busy->setTitle(QString::fromLatin1(kBusyTitle));
    m_busy->setText(QString::fromLatin1(kBusyText));
    return *m_busy;
}

void MainWindow::closeBusy()
{
    if (m_busy)
        m_busy->close();
}

void MainWindow::convertOldCartMasks()
{
    const std::string settings = settingsPath();
    if (!oldCartMasksExist(settings))
        return;
    BusyWindow& busyBox = busyWindow();
    // The splash stays on top of other windows and could cover the question below.
    if (m_splash)
        m_splash->hide();
    // With no categories there is no list to add to, so the conversion goes ahead without asking.
    // After a No, nothing is converted here.
    const bool convert = m_categories.count() == 0 ||
                         messageBox(QString::fromLatin1(kAskAddOldMasks), MessageType::Confirmation, mbYes | mbNo, this) == mbYes;
    if (convert) {
        busyBox.showCentredOn(this);
        pauseWithPainting(kMaskConversionPauseMs);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        convertCartMasks(m_categories, settings);
        QGuiApplication::restoreOverrideCursor();
    }
    closeBusy();
}

void MainWindow::deferredStartup()
{
    QCoreApplication::processEvents();
    if (m_splash) {
        // The pause also applies when a click has already hidden the splash, since only the
        // pointer is tested.
        pauseWithPainting(kSplashLingerMs);
        m_splash->hide();
        QCoreApplication::processEvents();
        delete m_splash;
    }
    const std::string settings = settingsPath();
    if (oldStationInfoExists(settings)) {
        busyWindow().showCentredOn(this);
        pauseWithPainting(kStationConversionPauseMs);
        std::string message;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool converted = convertStationsInfo01(m_stations, settings, message, true);
        QGuiApplication::restoreOverrideCursor();
        // The conversion chooses the default station; take it now rather than at the next start.
        const IniFile ini(settings);
        m_defaultStationGUID = QString::fromStdString(ini.readString(kGeneralSection, kDefaultStationGUIDKey, kNullGUID));
        m_defaultStationName = QString::fromStdString(ini.readString(kGeneralSection, kDefaultStationKey, kUnknownStationName));
        if (!converted)
            messageBox(QString::fromStdString(message), MessageType::Warning, mbOK, this);
    }
    closeBusy();
    // Set before the signal, because ShutdownSignals::closeProgram tests startupComplete() again
    // when startupFinished calls it; a close requested during start-up goes ahead from there.
    m_startupComplete = true;
    emit startupFinished();
}

} // namespace tvx::app

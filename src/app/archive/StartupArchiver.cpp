#include "app/archive/StartupArchiver.h"

#include <QCoreApplication>

#include "app/archive/ProgramArchive.h"
#include "app/shell/MainStatusBar.h"
#include "app/shell/MainWindow.h"
#include "core/archive/ArchiveSettings.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

constexpr const char* kLogStarted = "Archiving the new days of %1 stations into %2.";
constexpr const char* kLogStopped = " (stopped)";
constexpr const char* kStatusOpening = "Archive: opening %1...";
constexpr const char* kStatusProgress = "Archive: %1 of %2 station days checked...";
// How long the summary stays in the status bar.
constexpr int kSummaryShownMs = 60000;

} // namespace

StartupArchiver::StartupArchiver(MainWindow& main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("StartupArchiver"));
}

StartupArchiver::~StartupArchiver()
{
    // The main window is going: what the run posted is dropped with this object.
    m_stopRequested = true;
    join();
}

QString StartupArchiver::progressText(std::size_t done, std::size_t total)
{
    return QString::fromLatin1(kStatusProgress).arg(done).arg(total);
}

bool StartupArchiver::start()
{
    if (m_thread.joinable())
        return false;
    const IniFile ini(settingsPath());
    const std::string location = archiveLocationSetting(ini);
    if (location.empty() || !archiveAtStartSetting(ini))
        return false;
    std::vector<ArchiveStation> stations;
    for (int i = 0; i < m_main.stations().count(); ++i)
        stations.push_back(archiveStationOf(m_main.stations().row(i)));
    if (stations.empty())
        return false;
    m_location = redactArchiveLocation(location);
    m_finished = false;
    m_stopRequested = false;
    logEvent(kArchiveLogSource,
             QString::fromLatin1(kLogStarted).arg(stations.size()).arg(QString::fromStdString(m_location)).toStdString(),
             llNormal);
    m_main.mainStatusBar()->showMessage(QString::fromLatin1(kStatusOpening).arg(QString::fromStdString(m_location)));
    m_thread = std::thread([this, location, stations = std::move(stations)] { run(location, stations); });
    return true;
}

void StartupArchiver::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopRequested = true;
    join();
    // The run's end was posted to this object; take it now, while the
    // window and the log are still there.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void StartupArchiver::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// On the run's own thread: nothing here touches a widget; what the window
// shows is posted to this object, which waits for the thread before it goes.
void StartupArchiver::run(const std::string& location, const std::vector<ArchiveStation>& stations)
{
    std::unique_ptr<ArchiveStore> store;
    std::string problem;
    ArchiveIngestSummary summary;
    QString openProblem;
    if (m_stopRequested) {
        summary.Stopped = true;
    } else if (!openArchive(location, store, problem)) {
        openProblem = QString::fromStdString(redactArchiveText(problem, location));
    } else {
        std::size_t shownDone = 0;
        summary = ingestArchive(*store, stations, 0, 0, [&](const ArchiveIngestProgress& step) {
            // One status line per percent at most.
            if (step.Total > 0 && (step.Done - shownDone) * 100 >= step.Total) {
                shownDone = step.Done;
                QMetaObject::invokeMethod(
                    this, [this, done = step.Done, total = step.Total] { showProgress(done, total); },
                    Qt::QueuedConnection);
            }
            return !m_stopRequested.load();
        });
    }
    QMetaObject::invokeMethod(
        this, [this, summary = std::move(summary), openProblem] { takeSummary(summary, openProblem); },
        Qt::QueuedConnection);
}

void StartupArchiver::showProgress(std::size_t done, std::size_t total)
{
    if (!m_finished)
        m_main.mainStatusBar()->showMessage(progressText(done, total));
}

void StartupArchiver::takeSummary(const ArchiveIngestSummary& summary, const QString& openProblem)
{
    m_finished = true;
    QString line;
    if (!openProblem.isEmpty()) {
        line = openProblem;
        logEvent(kArchiveLogSource, openProblem.toStdString(), llNormal);
    } else {
        // Each refused or failed day names its file.
        for (const std::string& problem : summary.Problems)
            logEvent(kArchiveLogSource, problem, llNormal);
        line = QString::fromStdString(summary.line());
        logEvent(kArchiveLogSource, summary.line() + (summary.Stopped ? kLogStopped : ""), llNormal);
    }
    m_main.mainStatusBar()->showMessage(line, kSummaryShownMs);
    emit finished(line);
}

void registerStartupArchiver(MainWindow& main)
{
    auto* archiver = new StartupArchiver(main);
    QObject::connect(&main, &MainWindow::startupFinished, archiver, &StartupArchiver::start);
    // The log is still open when the program is about to quit.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, archiver, &StartupArchiver::stop);
}

} // namespace tvx::app

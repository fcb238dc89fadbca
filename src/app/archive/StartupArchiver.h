#pragma once
// "Archive new days at start": after the program has started, the new and
// changed audit days of every station go into the group archive on a
// thread of their own, so the window is never held up. The status bar says
// how far the run is; at the end it shows the run's summary line, which the
// event log keeps too, with each day that was refused or failed. Closing the
// program stops the run after the day in hand (a day is stored whole or not
// at all), and the next start carries on.

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/archive/ArchiveIngest.h"

namespace tvx::app {

class MainWindow;

inline constexpr const char* kArchiveLogSource = "Archive";

class StartupArchiver final : public QObject {
    Q_OBJECT
public:
    explicit StartupArchiver(MainWindow& main);
    // Stops a run and waits for the day in hand (nothing more is shown).
    ~StartupArchiver() override;

    // Starts the run when the settings ask for it and name an archive;
    // false when nothing was started.
    bool start();
    // Asks the run to stop and waits for it; its end is shown and logged.
    void stop();
    bool running() const { return m_thread.joinable() && !m_finished; }
    // The status bar text while the run goes on.
    static QString progressText(std::size_t done, std::size_t total);

signals:
    // After the run: its summary line (or why the archive could not be
    // opened), also when it was stopped.
    void finished(const QString& line);

private:
    void run(const std::string& location, const std::vector<ArchiveStation>& stations);
    void showProgress(std::size_t done, std::size_t total);
    void takeSummary(const ArchiveIngestSummary& summary, const QString& openProblem);
    void join();

    MainWindow& m_main;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    bool m_finished = false;
    std::string m_location; // redacted, for the log
};

// Lets the main window run the archive after its start-up, and stop it when
// the program quits.
void registerStartupArchiver(MainWindow& main);

} // namespace tvx::app

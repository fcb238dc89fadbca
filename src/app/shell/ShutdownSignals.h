#pragma once
// SIGTERM, SIGINT and SIGHUP (a session logout, `systemctl stop`, Ctrl+C in
// the terminal that started the program) end the program as a close of its
// main window does: the same saves, and the event log's closing line.
//
// A signal that was ignored when the program started (nohup) stays ignored.
// The handler only writes a byte to a pipe; a QSocketNotifier on the pipe
// turns it into an event of the main thread, where the window is closed.

#include <QObject>

class QSocketNotifier;

namespace tvx::app {

class MainWindow;

class ShutdownSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (the handlers before are put back on
    // destruction). A signal that comes before the main window's start-up
    // has finished closes it once start-up is done.
    explicit ShutdownSignals(MainWindow& main);
    ~ShutdownSignals() override;

    // False when the pipe or the handlers could not be set up; the signals
    // then end the program as before.
    bool installed() const { return m_notifier != nullptr; }

private:
    void closeProgram();

    MainWindow& m_main;
    QSocketNotifier* m_notifier = nullptr;
    bool m_waitingForStartup = false;
};

} // namespace tvx::app

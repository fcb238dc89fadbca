#pragma once
// SIGTERM, SIGINT and SIGHUP (a session logout, `systemctl stop`, Ctrl+C in
// the terminal that started the program) end the program as a close of its
// main window does: the same saves, and the event log's closing line.
//
// A signal that was ignored when the program started (nohup) stays ignored.
// The handler only writes a byte to a pipe; a QSocketNotifier on the pipe
// turns it into an event of the main thread, where the window is closed.

#include <QObject>
#include <QPointer>

class QSocketNotifier;

namespace tvx::app {

class MainWindow;

class ShutdownSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; the handlers before are put back on
    // destruction. Made before anything can ask the user a question.
    ShutdownSignals();
    ~ShutdownSignals() override;

    // The window a signal closes. A signal that came before it, or before its
    // start-up has finished, closes it once start-up is done.
    void setMainWindow(MainWindow* main);

    // False when the pipe or the handlers could not be set up; the signals
    // then end the program as before.
    bool installed() const { return m_notifier != nullptr; }

private:
    void closeProgram();

    QPointer<MainWindow> m_main;
    QSocketNotifier* m_notifier = nullptr;
    bool m_closeRequested = false;
    bool m_waitingForStartup = false;
};

} // namespace tvx::app

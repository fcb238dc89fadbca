#include "app/shell/ShutdownSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "app/shell/MainWindow.h"
#include "app/shell/Startup.h"
#include "core/eventlog/EventLog.h"

namespace tvx::app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kRetryMs = 250;
int g_pipe[2] = {-1, -1};
struct sigaction g_before[std::size(kSignals)];

extern "C" void noteShutdownSignal(int signal)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a request to close.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

} // namespace

ShutdownSignals::ShutdownSignals()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        ssize_t got;
        int last = 0;
        while ((got = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
            last = bytes[got - 1];
        if (last == 0)
            return;
        logEvent(kProductTag, std::string("Closing on ") + signalName(last) + ".", llNormal);
        closeProgram();
    });
    struct sigaction action{};
    action.sa_handler = noteShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &g_before[i]);
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (g_before[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

ShutdownSignals::~ShutdownSignals()
{
    if (m_notifier == nullptr)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_before[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ShutdownSignals::setMainWindow(MainWindow* main)
{
    m_main = main;
    if (m_closeRequested && m_main)
        QTimer::singleShot(0, this, &ShutdownSignals::closeProgram);
}

void ShutdownSignals::closeProgram()
{
    m_closeRequested = true;
    // A question or dialog open in front is answered as its Cancel would be;
    // the window closes once the code that opened it has gone on.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(kRetryMs, this, &ShutdownSignals::closeProgram);
        return;
    }
    if (!m_main)
        return; // closed as soon as it is there
    if (!m_main->startupComplete()) {
        // Start-up runs its own steps with painting in between; close after them.
        if (!m_waitingForStartup)
            connect(m_main, &MainWindow::startupFinished, this, &ShutdownSignals::closeProgram, Qt::QueuedConnection);
        m_waitingForStartup = true;
        return;
    }
    // A report still being read keeps its window open until it is done; try again then.
    if (!m_main->close())
        QTimer::singleShot(kRetryMs, this, &ShutdownSignals::closeProgram);
}

} // namespace tvx::app

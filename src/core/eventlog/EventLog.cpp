/*
 * Takes log lines from any thread and hands them to the one writer, which it also starts and
 * stops. logEvent filters by detail level, builds the text and adds it to the writer's queue under
 * a shared lock. startEventLog and stopEventLog take the same lock exclusively to set or remove
 * the writer, so it cannot disappear while a line is being added.
 */
#include "core/eventlog/EventLog.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "core/eventlog/EventLogThread.h"

namespace tvx {

namespace {

constexpr const char* kProductTag = "Tallyvox";
constexpr const char* kMsgClosing = "Application closing. User: ";
constexpr const char* kMsgMachine = " Machine: ";
constexpr const char* kLevelNames[] = {"Normal", "Medium", "High", "Debug", "Development"};

std::atomic<int> g_detailLevel{llNormal};
std::atomic<bool> g_extended{false};

// The running writer. Callers hold the lock shared while they add a line;
// start and stop hold it exclusively to set or take the writer.
std::shared_mutex g_writerLock;
std::unique_ptr<EventLogThread> g_writer;

std::string loginName()
{
    // sysconf returns -1 when it knows no limit, and 16384 bytes are used then. If the lookup
    // fails or finds no entry, the name is empty.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

std::string machineName()
{
    char buf[256] = {};
    // One byte is held back from gethostname, so the zero-filled buffer stays terminated even if
    // the name is cut.
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return buf;
}

} // namespace

void logEvent(const std::string& source, const std::string& message, int level)
{
    if (level > g_detailLevel.load(std::memory_order_relaxed))
        return;
    try {
        std::string text;
        text.reserve(source.size() + message.size() + 3);
        text += '[';
        text += source;
        text += "] ";
        text += message;
        // Taken only once the text is built, to keep the lock short. Several threads can hold it
        // at once, so the queue has to cope with parallel adds.
        std::shared_lock<std::shared_mutex> lock(g_writerLock);
        if (g_writer)
            g_writer->queue().add(std::move(text));
    } catch (...) {
        // The log never fails its caller.
    }
}

void setLogDetailLevel(int level)
{
    g_detailLevel = level < llNormal ? llNormal : level > llDevelopment ? llDevelopment : level;
}

int logDetailLevel()
{
    return g_detailLevel;
}

std::string logLevelName(int level)
{
    if (level < llNormal || level > llDevelopment)
        return {};
    return kLevelNames[level];
}

void setExtendedEventLogging(bool on)
{
    g_extended = on;
}

bool extendedEventLogging()
{
    return g_extended;
}

bool startEventLog(const std::string& logFileName, int maxSizeKB, bool extendedMessages)
{
    LogThreadSettings settings;
    settings.FileName = logFileName;
    settings.MaxSizeKB = maxSizeKB;
    settings.AutoMaintenance = true;
    settings.ExtendedMessages = extendedMessages;
    return startEventLog(settings);
}

bool startEventLog(const LogThreadSettings& settings)
{
    try {
        // Held until the writer reports that it runs, so two starts cannot both succeed. The
        // writer must not call logEvent before that report: it would wait for this lock while
        // start() waits for it.
        std::unique_lock<std::shared_mutex> lock(g_writerLock);
        if (g_writer)
            return false;
        auto writer = std::make_unique<EventLogThread>(settings);
        if (!writer->start())
            return false;
        g_writer = std::move(writer);
        return true;
    } catch (...) {
        return false;
    }
}

void stopEventLog()
{
    try {
        {
            // This lock must be released before logEvent below, which takes the same mutex; one
            // thread must not lock it twice.
            std::shared_lock<std::shared_mutex> lock(g_writerLock);
            if (!g_writer)
                return;
        }
        logEvent(kProductTag, kMsgClosing + loginName() + kMsgMachine + machineName(), llNormal);
        std::unique_ptr<EventLogThread> writer;
        {
            std::unique_lock<std::shared_mutex> lock(g_writerLock);
            // Taking the writer out under the lock leaves g_writer null, so a second concurrent
            // stop finds nothing. The slow stop then runs without the lock and does not hold up
            // callers of logEvent.
            writer = std::move(g_writer);
        }
        // From here on new lines are dropped; the writer drains what it holds.
        if (writer)
            writer->stop();
    } catch (...) {
    }
}

} // namespace tvx

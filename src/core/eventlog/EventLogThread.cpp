/*
 * Runs the thread that writes queued log lines to the file and trims the file when it grows too
 * large. Each loop pass checks for a new day, waits if there is no backlog, lets flushPass append
 * up to ten lines, and then runs maintain if it is due. The writer's own messages go through the
 * same queue as everyone else's, so they reach the file in a later flush. On stop the loop ends,
 * closing lines are queued and drain writes what remains, giving up after a set number of failed
 * passes.
 */
#include "core/eventlog/EventLogThread.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/FileUtil.h"

namespace tvx {

namespace fs = std::filesystem;

namespace {

// The writer's own texts.
constexpr const char* kClassName = "TvxLogThread";
constexpr const char* kDefaultFileName = "vxThreadLog.txt";
constexpr const char* kBackupExtension = ".BK1";
constexpr const char* kWriterVersion = "2.6";
constexpr const char* kLineEnd = "\r\n";

constexpr const char* kMsgStarted = "Started. Version: ";
constexpr const char* kMsgSingleFile = "Single log file enabled.";
constexpr const char* kMsgMaintEnabled = "Automatic log maintenance enabled.";
constexpr const char* kMsgMaintInterval = "Log maintenance interval: ";
constexpr const char* kMsgMaintDisabled = "Automatic log maintenance disabled.";
constexpr const char* kMsgMaintSignaled = "Automatic maintenance signaled.";
constexpr const char* kMsgUpTime = "Up time: ";
constexpr const char* kMsgDays = " day(s), ";
constexpr const char* kMsgTerminating = "Terminating. ";
constexpr const char* kMsgItemsInQueue = " item(s) in queue, Size: ";
constexpr const char* kMsgUnableToOpenLog = "Unable to open log file ";
constexpr const char* kMsgForWriteCount = " for write. (";
constexpr const char* kMsgLastErrorCount = "Last write error count: ";
constexpr const char* kMsgUnableToWrite = "Unable to write queue item to disk.";
constexpr const char* kMsgMaxSize = "Log file maximum size: ";
constexpr const char* kMsgCurrentSize = " Current Size: ";
constexpr const char* kMsgMaintStarted = "Log file maintenance started. [";
constexpr const char* kMsgMaintComplete = "Log file maintenance complete. [";
constexpr const char* kMsgRenameToBackupFailed = "Rename of original file to backup file failed.";
constexpr const char* kMsgRenameBack = "Rename of backup file to original name.";
constexpr const char* kMsgRenameBackFailed = "Rename of backup file to original file failed.";
constexpr const char* kMsgUnableToInit = "Unable to initialize file ";
constexpr const char* kMsgUnableToClose = "Unable to close file ";
constexpr const char* kTagCreateFile = " [vxCreateTFile]";
constexpr const char* kMsgUnableToOpen = "Unable to open ";
constexpr const char* kMsgForWrite = " for write.";
constexpr const char* kMsgForRead = " for read.";
constexpr const char* kMsgUnableToRead = "Unable to read data from ";
constexpr const char* kMsgUnableToWriteData = "Unable to read write data to ";
constexpr const char* kTagMaint = " [pDoLogMaint]";
constexpr const char* kMsgUnableToDeleteBackup = "Unable to delete backup log file ";

constexpr int kMaxLinesPerPass = 10;
constexpr int kDefaultMaxSizeKB = 100;
constexpr int kDefaultIntervalMinutes = 10;
constexpr int64_t kMsPerDay = 86400000;

// Closes a descriptor on every path.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        // Closing the descriptor also releases the flock that flushPass takes on it, so the lock
        // lasts exactly as long as the pass.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Size of a file in bytes, 0 when it does not exist or cannot be read.
int64_t fileSize(const std::string& name)
{
    struct stat st{};
    if (::stat(name.c_str(), &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

std::string twoDigits(int64_t value)
{
    char buf[24];
    // Pads to at least two digits and cuts nothing: 5 gives "05" and 123 gives "123".
    std::snprintf(buf, sizeof buf, "%2.2lld", static_cast<long long>(value));
    return buf;
}

} // namespace

// The queue is built from m_settings.Clock, so m_settings must stay declared before m_queue.
// Values that are empty or below 1 are replaced here, so the rest of the class can rely on a file
// name and positive limits.
EventLogThread::EventLogThread(LogThreadSettings settings)
    : m_settings(std::move(settings)), m_queue(m_settings.Clock), m_threadId(static_cast<long>(::gettid()))
{
    if (m_settings.FileName.empty())
        m_settings.FileName = kDefaultFileName;
    if (m_settings.MaxSizeKB < 1)
        m_settings.MaxSizeKB = kDefaultMaxSizeKB;
    if (m_settings.MaintenanceIntervalMinutes < 1)
        m_settings.MaintenanceIntervalMinutes = kDefaultIntervalMinutes;
    if (m_settings.DrainFailureLimit < 1)
        m_settings.DrainFailureLimit = 1;
    // Times come from the queue's clock, not the system's, so that a clock given in the settings
    // governs up time, day change and maintenance alike.
    m_startTime = m_queue.now();
    m_lastDayCheck = m_startTime;
    m_lastMaintenance = m_startTime;
}

EventLogThread::~EventLogThread()
{
    // A std::thread that is still joinable when destroyed ends the program, so the writer is
    // joined first.
    stop();
}

bool EventLogThread::start()
{
    if (m_started)
        return false;
    try {
        std::promise<void> ready;
        std::future<void> running = ready.get_future();
        // The promise moves into the thread, and running.wait() below returns once run has
        // reported. m_started is not cleared by stop(), so a stopped object is not started again.
        m_thread = std::thread([this, ready = std::move(ready)]() mutable { run(ready); });
        m_started = true;
        running.wait();
        return true;
    } catch (...) {
        return false;
    }
}

void EventLogThread::stop()
{
    if (!m_thread.joinable())
        return;
    // The flag is set before the signal, so that the woken writer sees it and leaves its loop. A
    // second call finds the thread no longer joinable and returns.
    m_terminate = true;
    m_queue.signal();
    m_thread.join();
}

std::string EventLogThread::prefix() const
{
    return std::string("[") + kClassName + ": " + std::to_string(m_threadId.load()) + "] ";
}

std::string EventLogThread::backupFileName() const
{
    // Only the extension changes: a log named "Tallyvox_EventLog.txt" gets the backup
    // "Tallyvox_EventLog.BK1" in the same folder, where a plain rename is enough.
    return fs::path(m_settings.FileName).replace_extension(kBackupExtension).string();
}

// Thins out repeated failure messages, which would otherwise fill the queue while the file is out
// of reach. Failures 1, 10, 20 and so on to 100 are reported, then 200 to 900 by hundreds, then
// each full thousand.
bool EventLogThread::reportFailure(int64_t n)
{
    if (n == 1)
        return true;
    if (n >= 2 && n <= 100)
        return n % 10 == 0;
    if (n >= 101 && n <= 999)
        return n % 100 == 0;
    return n >= 1000 && n % 1000 == 0;
}

int64_t EventLogThread::limitBytes() const
{
    // A KB counts as 1000 bytes here, so a setting of 100 gives 100000.
    return static_cast<int64_t>(m_settings.MaxSizeKB) * 1000;
}

void EventLogThread::queueOwn(const std::string& message)
{
    // With OwnMessages off the writer adds nothing of its own, and the file holds just the
    // callers' lines.
    if (m_settings.OwnMessages)
        m_queue.add(prefix() + message);
}

void EventLogThread::queueBare(const std::string& message)
{
    if (m_settings.OwnMessages)
        m_queue.add(message);
}

bool EventLogThread::dayChanged(DateTime now) const
{
    return dateOf(now) != dateOf(m_lastDayCheck);
}

void EventLogThread::writeUpTimeLine()
{
    const DateTime now = m_queue.now();
    if (m_settings.OwnMessages) {
        // The difference of two DateTime values is in days, hence the factor. 93784000 ms, for
        // example, is 1 day and 7384 seconds, shown as "1 day(s), 02:03:04". A clock set back
        // would give a negative time, which becomes 0.
        int64_t ms = std::llround((now - m_startTime) * static_cast<double>(kMsPerDay));
        if (ms < 0)
            ms = 0;
        const int64_t days = ms / kMsPerDay;
        const int64_t secs = (ms % kMsPerDay) / 1000;
        const std::string elapsed = twoDigits(secs / 3600) + ":" + twoDigits(secs / 60 % 60) + ":" + twoDigits(secs % 60);
        queueOwn(kMsgUpTime + std::to_string(days) + kMsgDays + elapsed + " (" +
                 formatDateTime("yyyy-mm-dd hh:nn:ss", m_startTime) + ").");
    }
    // Set even when no line was queued; otherwise dayChanged would stay true on each later pass.
    m_lastDayCheck = now;
}

void EventLogThread::queueStartLines()
{
    if (!(m_settings.ExtendedMessages && m_settings.OwnMessages))
        return;
    queueOwn(std::string(kMsgStarted) + kWriterVersion);
    queueOwn(kMsgSingleFile);
    if (m_settings.AutoMaintenance) {
        queueOwn(kMsgMaintEnabled);
        const int minutes = m_settings.MaintenanceIntervalMinutes;
        queueOwn(kMsgMaintInterval + twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60) + ":00");
    } else {
        queueOwn(kMsgMaintDisabled);
    }
}

void EventLogThread::checkDay()
{
    if (dayChanged(m_queue.now()))
        writeUpTimeLine();
}

// The outer try keeps exceptions inside the thread, where an escaping one would end the program.
// The inner one confines a failure to its pass.
void EventLogThread::run(std::promise<void>& ready)
{
    m_threadId = static_cast<long>(::gettid());
    bool readySent = false;
    try {
        queueStartLines();
        m_lastMaintenance = m_queue.now();
        FlushResult last = FlushResult::Idle;
        while (!m_terminate) {
            // A promise can be set only once, so readySent guards it. The start lines are already
            // queued by now and therefore come before lines logged after the start.
            if (!readySent) {
                ready.set_value();
                readySent = true;
            }
            try {
                runLoopSteps(last);
            } catch (...) {
                // The writer goes on whatever one pass met.
            }
        }
        // The closing lines are queued before drain so that it still writes them. The item count
        // includes the up time line but not the terminating line itself.
        writeUpTimeLine();
        if (m_settings.ExtendedMessages && m_settings.OwnMessages)
            queueOwn(kMsgTerminating + std::to_string(m_queue.count()) + kMsgItemsInQueue +
                     std::to_string(fileSize(m_settings.FileName)));
        drain();
    } catch (...) {
    }
    if (!readySent)
        ready.set_value();
}

void EventLogThread::runLoopSteps(FlushResult& last)
{
    checkDay();
    // A backlog is written pass after pass; the writer waits only when the
    // queue is empty or the last pass failed.
    if (!(last == FlushResult::Written && m_queue.count() > 0))
        m_queue.wait(m_settings.PassInterval);
    // The result goes back to run and steers the next pass. With 25 lines waiting, passes of 10,
    // 10 and 5 follow each other without a pause.
    last = flushPass();
    if (m_maintenanceRequested && !m_maintenanceRunning) {
        // Cleared before the work, so that a request arriving during maintenance is served by a
        // later pass.
        m_maintenanceRequested = false;
        maintain();
    }
    if (m_settings.AutoMaintenance) {
        const DateTime now = m_queue.now();
        const int64_t elapsedMs = std::llround((now - m_lastMaintenance) * static_cast<double>(kMsPerDay));
        if (elapsedMs < 0) {
            // The clock was set back: count the interval from now.
            m_lastMaintenance = now;
        } else if (elapsedMs > static_cast<int64_t>(m_settings.MaintenanceIntervalMinutes) * 60000) {
            if (m_settings.ExtendedMessages)
                queueOwn(kMsgMaintSignaled);
            maintain();
            m_lastMaintenance = now;
        }
    }
}

void EventLogThread::drain()
{
    // Counts all failed passes of the drain, not just consecutive ones, so a file that keeps
    // failing cannot hold up the stop forever.
    int failedPasses = 0;
    while (m_queue.count() > 0) {
        const FlushResult result = flushPass();
        if (result == FlushResult::Idle)
            break;
        if (result == FlushResult::Failed) {
            if (++failedPasses >= m_settings.DrainFailureLimit) {
                // The file stays out of reach: what is left is dropped.
                m_queue.clear();
                break;
            }
            std::this_thread::sleep_for(m_settings.PassInterval);
        }
    }
}

FlushResult EventLogThread::flushPass()
{
    if (m_maintenanceRunning)
        return FlushResult::Idle;
    const std::size_t count = m_queue.count();
    if (count == 0)
        return FlushResult::Idle;

    const std::string& file = m_settings.FileName;
    struct stat st{};
    // Covers a missing file when the day changed after checkDay, for instance during the wait.
    if (::stat(file.c_str(), &st) != 0 && dayChanged(m_queue.now()))
        writeUpTimeLine();

    // Opened for appending (created when missing) and locked against other
    // writers; a lock held elsewhere counts as a failed open.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    // LOCK_NB makes the call return at once instead of blocking the writer. At this point no line
    // has left the queue, so a failed open has nothing to put back.
    const bool opened = fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!opened) {
        ++m_openFailures;
        if (reportFailure(m_openFailures))
            queueOwn(kMsgUnableToOpenLog + file + kMsgForWriteCount + std::to_string(m_openFailures) + ")");
        return FlushResult::Failed;
    }
    if (m_openFailures > 0) {
        queueOwn(kMsgLastErrorCount + std::to_string(m_openFailures));
        m_openFailures = 0;
    }

    std::vector<LogEntry> taken;
    taken.reserve(kMaxLinesPerPass);
    // Uses the count read at the start of the pass. Messages queued since then, such as the error
    // count above, can therefore wait for the next pass.
    const std::size_t wanted = count < kMaxLinesPerPass ? count : kMaxLinesPerPass;
    m_queue.takeEntries(wanted, taken);

    // The end of the file is noted under the lock, so a failed write can be cut back to exactly
    // this length.
    const off_t start = ::lseek(fd.get(), 0, SEEK_END);
    bool written = false;
    // Formatting can throw when memory runs out. Catching it here sends the taken lines down the
    // same requeue path as a failed write instead of losing them.
    try {
        std::string bytes;
        for (const LogEntry& entry : taken) {
            bytes += formatLogLine(entry);
            bytes += kLineEnd;
        }
        written = writeAll(fd.get(), bytes);
    } catch (...) {
        written = false;
    }
    if (!written) {
        // Nothing of the pass stays half-written, and its lines go back to
        // the front of the queue for the next pass.
        if (start >= 0 && ::ftruncate(fd.get(), start) != 0) {
            // The file keeps what was written; the lines are still requeued.
        }
        m_queue.requeue(std::move(taken));
        ++m_writeFailures;
        if (reportFailure(m_writeFailures))
            queueOwn(kMsgUnableToWrite);
        return FlushResult::Failed;
    }
    m_writeFailures = 0;
    return FlushResult::Written;
}

void EventLogThread::maintain()
{
    const std::string& name = m_settings.FileName;
    const int64_t size = fileSize(name);
    const int64_t limit = limitBytes();
    // A missing file has size 0 and ends here too.
    if (size <= limit) {
        queueOwn(kMsgMaxSize + std::to_string(limit) + kMsgCurrentSize + std::to_string(size));
        return;
    }

    m_maintenanceRunning = true;
    struct RunningFlag {
        bool& Flag;
        // Resets the flag on each way out, including the early returns and exceptions. If it
        // stayed set, flushPass would report Idle and write nothing more.
        ~RunningFlag() { Flag = false; }
    } running{m_maintenanceRunning};

    queueOwn(kMsgMaintStarted + std::to_string(size) + "]");
    // The pause runs on the writer thread, so no flush happens meanwhile and new lines collect in
    // the queue.
    std::this_thread::sleep_for(m_settings.MaintenanceSettle);

    // A stale backup is removed first; one that cannot be removed stops the
    // maintenance without a word, and the log keeps growing until it can.
    const std::string backup = backupFileName();
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing and is removed.
    if (fs::exists(fs::symlink_status(backup, ec))) {
        fs::remove(backup, ec);
        if (ec)
            return;
    }

    if (::rename(name.c_str(), backup.c_str()) != 0) {
        queueOwn(kMsgRenameToBackupFailed);
        return;
    }

    // Undoes the first rename when the new log cannot be created. rename replaces an existing
    // target, so an empty new file is no obstacle.
    auto restore = [&] {
        if (::rename(backup.c_str(), name.c_str()) == 0)
            queueOwn(kMsgRenameBack);
        else
            queueOwn(kMsgRenameBackFailed);
    };
    if (FILE* created = std::fopen(name.c_str(), "wb")) {
        if (std::fclose(created) != 0) {
            queueBare(kMsgUnableToClose + name + kTagCreateFile);
            restore();
            return;
        }
    } else {
        queueBare(kMsgUnableToInit + name + kTagCreateFile);
        restore();
        return;
    }

    FILE* out = std::fopen(name.c_str(), "ab");
    if (!out)
        queueBare(kMsgUnableToOpen + name + kMsgForWrite + kTagMaint);
    FILE* in = std::fopen(backup.c_str(), "rb");
    if (!in)
        queueBare(kMsgUnableToOpen + backup + kMsgForRead + kTagMaint);
    if (!out || !in) {
        // fclose must not be given a null pointer, so each file is closed only if it was opened.
        if (out)
            std::fclose(out);
        if (in)
            std::fclose(in);
        return;
    }

    // The oldest lines go until their length reaches size - limit / 2; the
    // rest is copied, so the trimmed log keeps about the newest half of the limit.
    const int64_t threshold = size - limit / 2;
    int64_t sum = 0;
    bool skipping = true;
    bool copyFailed = false;
    char* buf = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    while ((length = ::getline(&buf, &capacity, in)) != -1) {
        std::size_t n = static_cast<std::size_t>(length);
        // Strips "\n" and a "\r" before it, so "abc\r\n" counts as 3. Copied lines get the same
        // ending whichever one they had.
        if (n > 0 && buf[n - 1] == '\n')
            --n;
        if (n > 0 && buf[n - 1] == '\r')
            --n;
        if (skipping) {
            sum += static_cast<int64_t>(n);
            if (sum >= threshold)
                skipping = false;
            continue;
        }
        if (std::fwrite(buf, 1, n, out) != n || std::fwrite(kLineEnd, 1, 2, out) != 2) {
            queueBare(kMsgUnableToWriteData + name + kTagMaint);
            copyFailed = true;
            break;
        }
    }
    std::free(buf);
    // getline returns -1 both at the end of the file and on a read error; ferror tells them apart.
    if (!copyFailed && std::ferror(in)) {
        queueBare(kMsgUnableToRead + backup + kTagMaint);
        copyFailed = true;
    }
    if (std::fclose(in) != 0)
        queueBare(kMsgUnableToClose + backup + kTagMaint);
    // Buffered data may reach the disk only now, so a failed close counts as a failed copy and
    // keeps the backup.
    if (std::fclose(out) != 0) {
        queueBare(kMsgUnableToClose + name + kTagMaint);
        copyFailed = true;
    }
    // After a failed copy the backup holds lines the new log lacks: it stays.
    if (copyFailed)
        return;

    fs::remove(backup, ec);
    if (!ec)
        queueOwn(kMsgMaintComplete + std::to_string(fileSize(name)) + "]");
    else
        queueOwn(kMsgUnableToDeleteBackup + backup);
}

} // namespace tvx

#pragma once
// The event log writer: one background thread that takes lines off the log
// queue, appends them to the log file, keeps the file within its maximum size
// and writes status lines of its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include "core/eventlog/LogQueue.h"

namespace tvx {

// The writer's settings. The program sets the file name, the maximum size,
// automatic maintenance and extended messages; the timing values exist so
// tests can run the writer quickly.
struct LogThreadSettings {
    std::string FileName;                  // empty: "vxThreadLog.txt" in the current folder
    int MaxSizeKB = 100;                   // kilobytes of 1000 bytes; below 1 means the default
    bool AutoMaintenance = false;
    int MaintenanceIntervalMinutes = 10;   // below 1 means the default
    bool ExtendedMessages = false;
    bool OwnMessages = true;
    LogClock Clock;                       // empty: the machine's local wall clock
    std::chrono::milliseconds PassInterval{100};       // longest wait between passes
    std::chrono::milliseconds MaintenanceSettle{200};  // pause before trimming the file
    int DrainFailureLimit = 50;            // failed passes after which the final drain gives up
};

// What one flush pass did.
enum class FlushResult { Idle, Written, Failed };

class EventLogThread final {
public:
    explicit EventLogThread(LogThreadSettings settings);
    ~EventLogThread();
    EventLogThread(const EventLogThread&) = delete;
    EventLogThread& operator=(const EventLogThread&) = delete;

    // Starts the thread and returns once it runs its loop; false when the
    // thread could not be started or was started before.
    bool start();
    // Asks the thread to end, waits until it has drained its queue and ended.
    void stop();
    bool running() const { return m_thread.joinable(); }

    LogQueue& queue() { return m_queue; }
    const LogThreadSettings& settings() const { return m_settings; }
    // "[EventLogThread: <thread id>] ", the writer's own lines begin with it.
    std::string prefix() const;
    // The backup name used while trimming: the log name with extension ".BK1".
    std::string backupFileName() const;

    // Runs maintenance at the writer's next pass.
    void requestMaintenance() { m_maintenanceRequested = true; }

    // The writer's steps, which the thread runs. Calling them directly is
    // allowed only while the thread does not run.
    FlushResult flushPass();
    void maintain();
    void writeUpTimeLine();

    // Whether the n-th consecutive failure is reported: the 1st, every 10th up
    // to 100, every 100th up to 1000 and every 1000th after that.
    static bool reportFailure(int64_t n);

private:
    void run(std::promise<void>& ready);
    void queueStartLines();
    void checkDay();
    void runLoopSteps(FlushResult& last);
    void drain();
    bool dayChanged(DateTime now) const;
    void queueOwn(const std::string& message);   // behind the prefix
    void queueBare(const std::string& message);  // without the prefix
    int64_t limitBytes() const;

    LogThreadSettings m_settings;
    LogQueue m_queue;
    std::thread m_thread;
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_maintenanceRequested{false};
    std::atomic<long> m_threadId{0};
    bool m_started = false;
    DateTime m_startTime = 0;
    DateTime m_lastDayCheck = 0;
    DateTime m_lastMaintenance = 0;
    bool m_maintenanceRunning = false;
    int64_t m_openFailures = 0;
    int64_t m_writeFailures = 0;
};

} // namespace tvx

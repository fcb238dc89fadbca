#pragma once
// The event log queue: time-stamped lines waiting for the writer thread.
// Any thread adds; only the writer takes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/util/DateTime.h"

namespace tvx {

// The local wall-clock time of the machine as a date-time. The log reads the
// time only through such a function, so tests can supply their own.
using LogClock = std::function<DateTime()>;

// Reads the machine's clock and converts it to local time, to the millisecond.
DateTime localNow();

// One queued line: its time stamp (taken when queued) and its text.
struct LogEntry {
    DateTime Stamp = 0;
    std::string Text;
};

// The line as it goes to the file, without its line end:
// "yyyy-mm-dd hh:mm:ss.zzz " followed by the text.
std::string formatLogLine(const LogEntry& entry);

class LogQueue final {
public:
    explicit LogQueue(LogClock clock = {});
    LogQueue(const LogQueue&) = delete;
    LogQueue& operator=(const LogQueue&) = delete;

    // Stamps the text with the current time, appends it and sets the signal.
    // Never fails; the line is dropped when memory runs out.
    void add(std::string text) noexcept;

    // Takes the oldest entry; false (and nothing taken) when the queue is empty
    // or the take fails.
    bool takeEntry(LogEntry& entry) noexcept;
    // The same, formatted as the file line; false and an empty text when empty.
    bool take(std::string& line) noexcept;
    // Takes up to max of the oldest entries in one hold of the lock, appending
    // them to entries; returns how many were taken.
    std::size_t takeEntries(std::size_t max, std::vector<LogEntry>& entries) noexcept;

    // Puts entries that could not be written back at the front, in their order.
    void requeue(std::vector<LogEntry>&& entries) noexcept;
    // Drops every queued entry.
    void clear() noexcept;

    // Number of queued lines, read without the lock: a hint only.
    std::size_t count() const noexcept { return m_count.load(std::memory_order_relaxed); }

    // Waits until the signal is set or the timeout passes, and clears the
    // signal (auto-reset). True when the signal was set.
    bool wait(std::chrono::milliseconds timeout);
    // Sets the signal without adding a line (wakes the writer).
    void signal() noexcept;

    // The current time from the queue's clock.
    DateTime now() const;
    const LogClock& clock() const { return m_clock; }

private:
    LogClock m_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_signalCv;
    bool m_signalled = false;
    std::deque<LogEntry> m_lines;
    std::atomic<std::size_t> m_count{0};
};

} // namespace tvx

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
using TLogClock = std::function<TDateTime()>;

// Reads the machine's clock and converts it to local time, to the millisecond.
TDateTime fLocalNow();

// One queued line: its time stamp (taken when queued) and its text.
struct TLogEntry {
    TDateTime Stamp = 0;
    std::string Text;
};

// The line as it goes to the file, without its line end:
// "yyyy-mm-dd hh:mm:ss.zzz " followed by the text.
std::string fFormatLogLine(const TLogEntry& entry);

class TLogQueue final {
public:
    explicit TLogQueue(TLogClock clock = {});
    TLogQueue(const TLogQueue&) = delete;
    TLogQueue& operator=(const TLogQueue&) = delete;

    // Stamps the text with the current time, appends it and sets the signal.
    // Never fails; the line is dropped when memory runs out.
    void Add(std::string text) noexcept;

    // Takes the oldest entry; false (and nothing taken) when the queue is empty
    // or the take fails.
    bool TakeEntry(TLogEntry& entry) noexcept;
    // The same, formatted as the file line; false and an empty text when empty.
    bool Take(std::string& line) noexcept;
    // Takes up to max of the oldest entries in one hold of the lock, appending
    // them to entries; returns how many were taken.
    std::size_t TakeEntries(std::size_t max, std::vector<TLogEntry>& entries) noexcept;

    // Puts entries that could not be written back at the front, in their order.
    void Requeue(std::vector<TLogEntry>&& entries) noexcept;
    // Drops every queued entry.
    void Clear() noexcept;

    // Number of queued lines, read without the lock: a hint only.
    std::size_t Count() const noexcept { return m_count.load(std::memory_order_relaxed); }

    // Waits until the signal is set or the timeout passes, and clears the
    // signal (auto-reset). True when the signal was set.
    bool Wait(std::chrono::milliseconds timeout);
    // Sets the signal without adding a line (wakes the writer).
    void Signal() noexcept;

    // The current time from the queue's clock.
    TDateTime Now() const;
    const TLogClock& Clock() const { return m_clock; }

private:
    TLogClock m_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_signalCv;
    bool m_signalled = false;
    std::deque<TLogEntry> m_lines;
    std::atomic<std::size_t> m_count{0};
};

} // namespace tvx

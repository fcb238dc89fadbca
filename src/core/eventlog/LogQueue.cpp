/*
 * Keeps time-stamped log lines in a deque behind one mutex: add appends, and a consumer sleeps in
 * wait until the signal flag is set or its time is up, then takes lines from the front. An entry
 * holds its stamp and raw text apart and becomes file text in formatLogLine, so entries handed
 * back through requeue keep their first stamp. m_count is stored under the lock for readers that
 * do not take it.
 */
#include "core/eventlog/LogQueue.h"

#include <ctime>
#include <utility>

namespace tvx {

namespace {

// Fills buf from the right, so short values get leading zeros and digits beyond the width are
// dropped: 7 in 3 digits gives "007". The width must not exceed the 8 bytes of buf.
void appendDigits(std::string& out, int value, int digits)
{
    char buf[8];
    if (value < 0)
        value = 0;
    for (int i = digits - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<std::size_t>(digits));
}

} // namespace

DateTime localNow()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    if (!::localtime_r(&ts.tv_sec, &local))
        return 0;
    // tm counts years from 1900 and months from 0, hence the two corrections. The division cuts
    // nanoseconds to whole milliseconds.
    return encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           encodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

std::string formatLogLine(const LogEntry& entry)
{
    const DateTimeParts p = decodeDateTime(entry.Stamp);
    std::string line;
    // 24 is the stamp with its trailing space: 10 characters of date, a space, 12 of time, a
    // space.
    line.reserve(24 + entry.Text.size());
    appendDigits(line, p.Year, 4);
    line += '-';
    appendDigits(line, p.Month, 2);
    line += '-';
    appendDigits(line, p.Day, 2);
    line += ' ';
    appendDigits(line, p.Hour, 2);
    line += ':';
    appendDigits(line, p.Minute, 2);
    line += ':';
    appendDigits(line, p.Second, 2);
    line += '.';
    appendDigits(line, p.Millisecond, 3);
    line += ' ';
    line += entry.Text;
    return line;
}

LogQueue::LogQueue(LogClock clock)
    : m_clock(clock ? std::move(clock) : LogClock(&localNow))
{
}

DateTime LogQueue::now() const
{
    return m_clock();
}

void LogQueue::add(std::string text) noexcept
{
    try {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The clock is read under the lock so that stamps never go
            // backwards along the queue.
            m_lines.push_back(LogEntry{m_clock(), std::move(text)});
            m_count.store(m_lines.size(), std::memory_order_relaxed);
            m_signalled = true;
        }
        m_signalCv.notify_one();
    } catch (...) {
        // The log never fails its caller; the line is lost.
    }
}

bool LogQueue::takeEntry(LogEntry& entry) noexcept
{
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_lines.empty())
            return false;
        entry = std::move(m_lines.front());
        m_lines.pop_front();
        m_count.store(m_lines.size(), std::memory_order_relaxed);
        return true;
    } catch (...) {
        return false;
    }
}

std::size_t LogQueue::takeEntries(std::size_t max, std::vector<LogEntry>& entries) noexcept
{
    std::size_t taken = 0;
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        while (taken < max && !m_lines.empty()) {
            // The entry is popped after push_back has succeeded, so one that finds no memory in
            // the vector stays queued.
            entries.push_back(std::move(m_lines.front()));
            m_lines.pop_front();
            ++taken;
        }
        m_count.store(m_lines.size(), std::memory_order_relaxed);
    } catch (...) {
    }
    return taken;
}

bool LogQueue::take(std::string& line) noexcept
{
    line.clear();
    LogEntry entry;
    if (!takeEntry(entry))
        return false;
    try {
        line = formatLogLine(entry);
        return true;
    } catch (...) {
        return false;
    }
}

void LogQueue::requeue(std::vector<LogEntry>&& entries) noexcept
{
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        // Walks backwards because each push_front lands before the last: with C queued, returning
        // A and B pushes B, then A, and gives A, B, C. The signal is left alone, so this does not
        // end a wait early.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            m_lines.push_front(std::move(*it));
        m_count.store(m_lines.size(), std::memory_order_relaxed);
    } catch (...) {
    }
    entries.clear();
}

void LogQueue::clear() noexcept
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.clear();
    m_count.store(0, std::memory_order_relaxed);
}

bool LogQueue::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate covers spurious wake-ups and a signal set before the wait began. Several adds
    // may leave one signal, so a wake-up can stand for many lines.
    const bool signalled = m_signalCv.wait_for(lock, timeout, [this] { return m_signalled; });
    m_signalled = false;
    return signalled;
}

void LogQueue::signal() noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_signalled = true;
    }
    m_signalCv.notify_one();
}

} // namespace tvx

#pragma once
// Helpers shared by the event log tests: a settable clock and file readers.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "core/eventlog/LogQueue.h"
#include "core/util/DateTime.h"

namespace tvx::test {

// A clock the test sets; safe to read from the writer thread.
class FakeClock {
public:
    explicit FakeClock(DateTime now) : m_now(now) {}
    void set(DateTime now) { m_now = now; }
    LogClock fn() { return [this] { return m_now.load(); }; }

private:
    std::atomic<DateTime> m_now;
};

inline DateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return encodeDate(y, mo, d) + encodeTime(h, mi, s, ms);
}

// The file's lines; each must end with CR LF, a piece after the last CR LF
// is returned as a line of its own so a test sees it.
inline std::vector<std::string> fileLines(const std::string& path)
{
    const std::string bytes = readFile(path);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// The lines without their "yyyy-mm-dd hh:mm:ss.zzz " time stamp.
inline std::vector<std::string> fileTexts(const std::string& path)
{
    std::vector<std::string> texts;
    for (const std::string& line : fileLines(path))
        texts.push_back(line.size() >= 24 ? line.substr(24) : line);
    return texts;
}

// Polls the file until the predicate holds or a generous timeout passes.
inline bool waitForFile(const std::string& path, const std::function<bool(const std::string&)>& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready(readFile(path)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace tvx::test

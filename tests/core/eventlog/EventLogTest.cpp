// logEvent and the start and stop of the process-wide writer.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "core/eventlog/EventLog.h"
#include "core/eventlog/EventLogThread.h"

namespace tvx {
namespace {

using test::at;
using test::FakeClock;
using test::fileLines;
using test::fileTexts;
using test::TempDir;

class EventLogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        stopEventLog();
        setLogDetailLevel(llNormal);
        setExtendedEventLogging(false);
    }

    TempDir m_dir;
    std::string m_file = m_dir.file("Tallyvox_EventLog.txt");
};

TEST_F(EventLogTest, LinesPassTheDetailLevelOnlyWhileTheWriterRuns)
{
    FakeClock clock(at(2024, 3, 5, 14, 7, 9, 31));
    LogThreadSettings settings;
    settings.FileName = m_file;
    settings.Clock = clock.fn();

    logEvent("Tallyvox", "before start");
    ASSERT_TRUE(startEventLog(settings));
    EXPECT_FALSE(startEventLog(settings));
    logEvent("Tallyvox", "Preferences updated.");
    logEvent("DoPrefs", "hidden at level 0", llDebug);
    setLogDetailLevel(llDebug);
    logEvent("DoPrefs", "shown at level 3", llDebug);
    logEvent("DoPrefs", "hidden at level 3", llDevelopment);
    stopEventLog();
    logEvent("Tallyvox", "after stop");
    stopEventLog();

    const std::vector<std::string> lines = fileLines(m_file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "2024-03-05 14:07:09.031 [Tallyvox] Preferences updated.");
    EXPECT_EQ(lines[1], "2024-03-05 14:07:09.031 [DoPrefs] shown at level 3");
    const std::string closing = "2024-03-05 14:07:09.031 [Tallyvox] Application closing. User: ";
    EXPECT_EQ(lines[2].rfind(closing, 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(" Machine: ", closing.size()), std::string::npos) << lines[2];
    // The writer's up-time line on stopping.
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(2024-03-05 14:07:09\.031 \[TvxLogThread: \d+\] )"
                                                      R"(Up time: 0 day\(s\), 00:00:00 \(2024-03-05 14:07:09\)\.)")))
        << lines[3];
}

TEST_F(EventLogTest, DetailLevelIsClampedAndNamed)
{
    setLogDetailLevel(9);
    EXPECT_EQ(logDetailLevel(), llDevelopment);
    setLogDetailLevel(-1);
    EXPECT_EQ(logDetailLevel(), llNormal);
    EXPECT_EQ(logLevelName(llNormal), "Normal");
    EXPECT_EQ(logLevelName(llMedium), "Medium");
    EXPECT_EQ(logLevelName(llHigh), "High");
    EXPECT_EQ(logLevelName(llDebug), "Debug");
    EXPECT_EQ(logLevelName(llDevelopment), "Development");
    EXPECT_EQ(logLevelName(5), "");
}

TEST_F(EventLogTest, ProgramStartWithExtendedLogging)
{
    setExtendedEventLogging(true);
    ASSERT_TRUE(startEventLog(m_file, 1000));
    logEvent("Tallyvox", "running");
    stopEventLog();

    // The machine's clock runs here, so an up-time line may come in between
    // should the test cross midnight: the writer's lines are checked by place
    // at the start and end, the ordinary ones apart.
    const std::regex prefix(R"(\[TvxLogThread: \d+\] )");
    std::vector<std::string> own;
    std::vector<std::string> ordinary;
    for (const std::string& text : fileTexts(m_file)) {
        std::smatch m;
        if (std::regex_search(text, m, prefix) && m.position(0) == 0)
            own.push_back(m.suffix().str());
        else
            ordinary.push_back(text);
    }
    ASSERT_GE(own.size(), 6u);
    EXPECT_EQ(own[0], "Started. Version: 2.6");
    EXPECT_EQ(own[1], "Single log file enabled.");
    EXPECT_EQ(own[2], "Automatic log maintenance enabled.");
    EXPECT_EQ(own[3], "Log maintenance interval: 00:10:00");
    EXPECT_EQ(own[own.size() - 2].rfind("Up time: 0 day(s), ", 0), 0u);
    EXPECT_EQ(own.back().rfind("Terminating. ", 0), 0u);
    ASSERT_EQ(ordinary.size(), 2u);
    EXPECT_EQ(ordinary[0], "[Tallyvox] running");
    EXPECT_EQ(ordinary[1].rfind("[Tallyvox] Application closing. User: ", 0), 0u);
}

TEST_F(EventLogTest, ManyThreadsLoseAndTearNoLine)
{
    ASSERT_TRUE(startEventLog(m_file, 100000, false));
    constexpr int kThreads = 6;
    constexpr int kLines = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const std::string tag = "T" + std::to_string(t);
            for (int i = 0; i < kLines; ++i)
                logEvent(tag, std::to_string(i));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    stopEventLog();

    // Only the callers' lines: an up-time line of the writer's own may come
    // in should the test cross midnight.
    std::vector<std::string> lines;
    for (const std::string& line : fileLines(m_file))
        if (line.find("[TvxLogThread: ") == std::string::npos)
            lines.push_back(line);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines + 1));
    const std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[T(\d)\] (\d+))");
    std::vector<int> next(kThreads, 0);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
        const int t = std::stoi(m[1].str());
        ASSERT_LT(t, kThreads);
        ASSERT_EQ(std::stoi(m[2].str()), next[t]) << "thread " << t;
        ++next[t];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
    EXPECT_NE(lines.back().find("Application closing."), std::string::npos);
}

} // namespace
} // namespace tvx

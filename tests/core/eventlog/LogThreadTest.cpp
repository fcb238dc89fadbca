// The writer's steps: flush passes, open and write failures, maintenance, the
// up-time line and the final drain. Most tests call the steps directly on a
// writer that is not running, so they see each pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "LogTestSupport.h"
#include "core/eventlog/LogThread.h"

namespace tvx {
namespace {

using test::At;
using test::FakeClock;
using test::FileLines;
using test::FileTexts;
using test::ReadFile;
using test::TempDir;

class LogThreadTest : public ::testing::Test {
protected:
    TempDir m_dir;
    FakeClock m_clock{At(2024, 3, 5, 14, 7, 9, 31)};

    TLogThreadSettings Settings()
    {
        TLogThreadSettings s;
        s.FileName = m_dir.File("Tallyvox_EventLog.txt");
        s.Clock = m_clock.Fn();
        s.PassInterval = std::chrono::milliseconds(1);
        s.MaintenanceSettle = std::chrono::milliseconds(0);
        return s;
    }

    // Every line still queued, taken off the queue.
    static std::vector<std::string> TakeAll(TLogQueue& queue)
    {
        std::vector<std::string> lines;
        std::string line;
        while (queue.Take(line))
            lines.push_back(line.substr(24));
        return lines;
    }
};

// Holds an exclusive flock on a file through a descriptor of its own.
class FileLock {
public:
    explicit FileLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT, 0644))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~FileLock() { Release(); }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST_F(LogThreadTest, WritesAtMostTenLinesPerPassInOrder)
{
    TvxLogThread writer(Settings());
    for (int i = 1; i <= 25; ++i)
        writer.Queue().Add("line " + std::to_string(i));

    std::vector<std::size_t> sizes;
    for (int pass = 0; pass < 4; ++pass) {
        writer.FlushPass();
        sizes.push_back(FileLines(writer.Settings().FileName).size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 20, 25, 25}));

    const std::vector<std::string> lines = FileLines(writer.Settings().FileName);
    ASSERT_EQ(lines.size(), 25u);
    for (int i = 1; i <= 25; ++i)
        EXPECT_EQ(lines[i - 1], "2024-03-05 14:07:09.031 line " + std::to_string(i));
}

TEST_F(LogThreadTest, LockedFileReportsFailuresByRuleThenTheCount)
{
    TvxLogThread writer(Settings());
    const std::string file = writer.Settings().FileName;
    const std::string prefix = writer.Prefix();
    FileLock lock(file);
    writer.Queue().Add("waiting");
    for (int pass = 0; pass < 2100; ++pass)
        EXPECT_EQ(writer.FlushPass(), TFlushResult::Failed);
    EXPECT_EQ(ReadFile(file), "");

    lock.Release();
    while (writer.Queue().Count() > 0)
        ASSERT_NE(writer.FlushPass(), TFlushResult::Failed);

    std::vector<std::string> expected{"waiting"};
    std::vector<int> reported{1};
    for (int n = 10; n <= 100; n += 10)
        reported.push_back(n);
    for (int n = 200; n <= 900; n += 100)
        reported.push_back(n);
    reported.push_back(1000);
    reported.push_back(2000);
    for (int n : reported)
        expected.push_back(prefix + "Unable to open log file " + file + " for write. (" + std::to_string(n) + ")");
    expected.push_back(prefix + "Last write error count: 2100");
    EXPECT_EQ(FileTexts(file), expected);
}

TEST_F(LogThreadTest, FailedWriteKeepsTheLinesQueuedInOrder)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    TLogThreadSettings s = Settings();
    s.FileName = "/dev/full";
    TvxLogThread writer(s);
    for (int i = 1; i <= 12; ++i)
        writer.Queue().Add("line " + std::to_string(i));

    EXPECT_EQ(writer.FlushPass(), TFlushResult::Failed);
    EXPECT_EQ(writer.FlushPass(), TFlushResult::Failed);

    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i)
        expected.push_back("line " + std::to_string(i));
    // Reported once for the first failure, not for the second.
    expected.push_back(writer.Prefix() + "Unable to write queue item to disk.");
    EXPECT_EQ(TakeAll(writer.Queue()), expected);
}

TEST_F(LogThreadTest, DeletedFileIsRecreatedAfterTheUpTimeLine)
{
    m_clock.Set(At(2024, 3, 4, 20, 44, 38));
    TvxLogThread writer(Settings());
    const std::string file = writer.Settings().FileName;
    writer.Queue().Add("before");
    writer.FlushPass();
    ASSERT_EQ(FileTexts(file), std::vector<std::string>{"before"});

    std::filesystem::remove(file);
    m_clock.Set(At(2024, 3, 6, 0, 0, 0));
    writer.Queue().Add("after");
    EXPECT_EQ(writer.FlushPass(), TFlushResult::Written);
    EXPECT_EQ(FileTexts(file), std::vector<std::string>{"after"});
    writer.FlushPass();
    EXPECT_EQ(FileTexts(file),
              (std::vector<std::string>{"after", writer.Prefix() + "Up time: 1 day(s), 03:15:22 (2024-03-04 20:44:38)."}));
}

// A log of numbered lines of 100 bytes each (98 characters and CR LF); the
// last line carries `extra` more characters.
std::string NumberedLog(int lines, int extra)
{
    std::string bytes;
    for (int i = 1; i <= lines; ++i) {
        std::string text = "entry " + std::to_string(i) + " ";
        text.resize(98 + (i == lines ? extra : 0), 'x');
        bytes += text + "\r\n";
    }
    return bytes;
}

TEST_F(LogThreadTest, MaintenanceKeepsFilesUpToTheLimit)
{
    TLogThreadSettings s = Settings();
    s.MaxSizeKB = 1000;
    TvxLogThread writer(s);
    const std::string original = NumberedLog(10000, 0);
    ASSERT_EQ(original.size(), 1000000u);
    m_dir.Write("Tallyvox_EventLog.txt", original);

    writer.Maintain();
    EXPECT_EQ(ReadFile(s.FileName), original);
    EXPECT_EQ(TakeAll(writer.Queue()),
              std::vector<std::string>{writer.Prefix() + "Log file maximum size: 1000000 Current Size: 1000000"});
}

TEST_F(LogThreadTest, MaintenanceTrimsToTheNewestHalf)
{
    TLogThreadSettings s = Settings();
    s.MaxSizeKB = 1000;
    TvxLogThread writer(s);
    const std::string original = NumberedLog(10000, 1);
    ASSERT_EQ(original.size(), 1000001u);
    m_dir.Write("Tallyvox_EventLog.txt", original);

    writer.Maintain();
    // Lines of 98 characters count until 500001 (1000001 - 1000000 / 2) is
    // reached: that happens with line 5103, so the log goes on from line 5104.
    const std::string kept = original.substr(5103 * 100);
    ASSERT_EQ(kept.rfind("entry 5104 ", 0), 0u);
    EXPECT_EQ(ReadFile(s.FileName), kept);
    EXPECT_FALSE(std::filesystem::exists(writer.BackupFileName()));
    EXPECT_EQ(TakeAll(writer.Queue()),
              (std::vector<std::string>{writer.Prefix() + "Log file maintenance started. [1000001]",
                                        writer.Prefix() + "Log file maintenance complete. [" +
                                            std::to_string(kept.size()) + "]"}));
}

TEST_F(LogThreadTest, BackupInTheWay)
{
    struct Case {
        const char* name;
        bool removable;
    };
    for (const Case c : {Case{"stale backup file", true}, Case{"backup that cannot be deleted", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TLogThreadSettings s = Settings();
        s.FileName = dir.File("Tallyvox_EventLog.txt");
        s.MaxSizeKB = 1;
        TvxLogThread writer(s);
        ASSERT_EQ(writer.BackupFileName(), dir.File("Tallyvox_EventLog.BK1"));
        const std::string original = NumberedLog(20, 0);
        dir.Write("Tallyvox_EventLog.txt", original);
        if (c.removable) {
            dir.Write("Tallyvox_EventLog.BK1", "old backup\r\n");
        } else {
            std::filesystem::create_directory(writer.BackupFileName());
            dir.Write("Tallyvox_EventLog.BK1/keep", "x");
        }

        writer.Maintain();
        const std::vector<std::string> queued = TakeAll(writer.Queue());
        ASSERT_FALSE(queued.empty());
        EXPECT_EQ(queued[0], writer.Prefix() + "Log file maintenance started. [2000]");
        if (c.removable) {
            EXPECT_EQ(ReadFile(s.FileName), original.substr(16 * 100));
            EXPECT_FALSE(std::filesystem::exists(writer.BackupFileName()));
            EXPECT_EQ(queued.size(), 2u);
        } else {
            // Stopped without a word; the log is untouched and still written to.
            EXPECT_EQ(queued.size(), 1u);
            EXPECT_EQ(ReadFile(s.FileName), original);
            writer.Queue().Add("still logging");
            EXPECT_EQ(writer.FlushPass(), TFlushResult::Written);
            EXPECT_EQ(FileTexts(s.FileName).back(), "still logging");
        }
    }
}

// The running writer.

TEST_F(LogThreadTest, UpTimeLineJustAfterMidnight)
{
    m_clock.Set(At(2024, 3, 4, 20, 44, 38));
    TvxLogThread writer(Settings());
    const std::string file = writer.Settings().FileName;
    ASSERT_TRUE(writer.Start());
    writer.Queue().Add("evening");
    ASSERT_TRUE(test::WaitForFile(file, [](const std::string& b) { return b.find("evening") != std::string::npos; }));

    m_clock.Set(At(2024, 3, 6, 0, 0, 0, 400));
    ASSERT_TRUE(test::WaitForFile(file, [](const std::string& b) { return b.find("Up time") != std::string::npos; }));
    const std::string prefix = writer.Prefix();
    writer.Stop();

    const std::vector<std::string> lines = FileLines(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "2024-03-06 00:00:00.400 " + prefix + "Up time: 1 day(s), 03:15:22 (2024-03-04 20:44:38).");
}

TEST_F(LogThreadTest, BacklogIsWrittenWithoutWaitingForThePassInterval)
{
    TLogThreadSettings s = Settings();
    s.PassInterval = std::chrono::minutes(10);
    TvxLogThread writer(s);
    ASSERT_TRUE(writer.Start());
    for (int i = 1; i <= 25; ++i)
        writer.Queue().Add("line " + std::to_string(i));
    // Only one wake-up is certain for the 25 adds; the passes after it must
    // not sit out the 10 minutes.
    EXPECT_TRUE(test::WaitForFile(s.FileName, [](const std::string& b) { return b.find("line 25\r\n") != std::string::npos; }));
    writer.Stop();
}

TEST_F(LogThreadTest, ExtendedMessagesAndAutomaticMaintenance)
{
    TLogThreadSettings s = Settings();
    s.ExtendedMessages = true;
    s.AutoMaintenance = true;
    s.MaintenanceIntervalMinutes = 75;
    TvxLogThread writer(s);
    ASSERT_TRUE(writer.Start());
    const std::string prefix = writer.Prefix();
    ASSERT_TRUE(test::WaitForFile(s.FileName, [](const std::string& b) { return b.find("01:15:00") != std::string::npos; }));
    const std::string maxSizeLine = prefix + "Log file maximum size: 100000 Current Size: ";
    // Not yet due at the interval itself, only once it has passed.
    m_clock.Set(At(2024, 3, 5, 15, 22, 9, 31));
    writer.Queue().Add("at the interval");
    ASSERT_TRUE(test::WaitForFile(s.FileName, [](const std::string& b) { return b.find("at the interval") != std::string::npos; }));
    m_clock.Set(At(2024, 3, 5, 15, 22, 10));
    ASSERT_TRUE(test::WaitForFile(s.FileName, [&](const std::string& b) { return b.find(maxSizeLine) != std::string::npos; }));
    writer.Stop();

    std::vector<std::string> texts = FileTexts(s.FileName);
    ASSERT_GE(texts.size(), 9u);
    const std::vector<std::string> start(texts.begin(), texts.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{prefix + "Started. Version: 2.6", prefix + "Single log file enabled.",
                                               prefix + "Automatic log maintenance enabled.",
                                               prefix + "Log maintenance interval: 01:15:00"}));
    EXPECT_EQ(texts[4], "at the interval");
    EXPECT_EQ(texts[5], prefix + "Automatic maintenance signaled.");
    EXPECT_EQ(texts[6].rfind(maxSizeLine, 0), 0u);
    EXPECT_EQ(texts[texts.size() - 2], prefix + "Up time: 0 day(s), 01:15:00 (2024-03-05 14:07:09).");
    EXPECT_EQ(texts.back().rfind(prefix + "Terminating. ", 0), 0u) << texts.back();
    EXPECT_NE(texts.back().find(" item(s) in queue, Size: "), std::string::npos);
}

TEST_F(LogThreadTest, FinalDrainGivesUpWhileTheFileStaysLocked)
{
    TLogThreadSettings s = Settings();
    s.DrainFailureLimit = 5;
    const std::string original = "older line\r\n";
    m_dir.Write("Tallyvox_EventLog.txt", original);
    FileLock lock(s.FileName);
    TvxLogThread writer(s);
    ASSERT_TRUE(writer.Start());
    for (int i = 0; i < 30; ++i)
        writer.Queue().Add("never written " + std::to_string(i));
    writer.Stop();
    EXPECT_EQ(writer.Queue().Count(), 0u);
    lock.Release();
    EXPECT_EQ(ReadFile(s.FileName), original);
}

} // namespace
} // namespace tvx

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
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "LogTestSupport.h"
#include "core/eventlog/EventLogThread.h"

namespace tvx {
namespace {

using test::at;
using test::FakeClock;
using test::fileLines;
using test::fileTexts;
using test::readFile;
using test::TempDir;

// Each test builds a writer from the fixture's settings, with a log in a temporary folder and a
// clock that moves just when the test sets it, so time stamps and up times can be compared as
// exact text. Lines go in through the writer's queue; flushPass moves them to the file and
// maintain trims the file, and both put their own reports back on that queue. A test therefore
// looks in two places, the file for what was written and the queue for what still waits. The tests
// that call start wait for text to show up in the file, then stop the writer before they compare
// lines.
class LogThreadTest : public ::testing::Test {
protected:
    TempDir m_dir;
    FakeClock m_clock{at(2024, 3, 5, 14, 7, 9, 31)};

    // The clock function points into the fixture, so a writer must not outlive it; the writers
    // here are locals of the test bodies and are gone first. The 1 ms interval and zero settle
    // time keep the tests with a running writer short.
    LogThreadSettings settings()
    {
        LogThreadSettings s;
        s.FileName = m_dir.file("Tallyvox_EventLog.txt");
        s.Clock = m_clock.fn();
        s.PassInterval = std::chrono::milliseconds(1);
        s.MaintenanceSettle = std::chrono::milliseconds(0);
        return s;
    }

    // Every line still queued, taken off the queue.
    static std::vector<std::string> takeAll(LogQueue& queue)
    {
        std::vector<std::string> lines;
        std::string line;
        // Emptying the queue is part of the job: a later check of the same queue sees just what
        // was added since. The 24 characters cut off are the time stamp, 23 for date and time and
        // one for the space; substr throws on a line shorter than that.
        while (queue.take(line))
            lines.push_back(line.substr(24));
        return lines;
    }
};

// Holds an exclusive flock on a file through a descriptor of its own.
class FileLock {
public:
    // An flock belongs to the open file description, so this lock also stops a writer in the same
    // process that opens the file for itself. O_CREAT means the log exists, empty, from here on,
    // and LOCK_NB makes a lock held elsewhere fail the test instead of hanging it.
    explicit FileLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT, 0644))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~FileLock() { release(); }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // With the descriptor set to -1, the destructor does nothing after an explicit release,
        // and cannot close a number that has since been given to another file.
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST_F(LogThreadTest, WritesAtMostTenLinesPerPassInOrder)
{
    EventLogThread writer(settings());
    for (int i = 1; i <= 25; ++i)
        writer.queue().add("line " + std::to_string(i));

    std::vector<std::size_t> sizes;
    // 25 lines at ten a pass give file lengths of 10, 20 and 25. The fourth pass finds the queue
    // empty and must add nothing.
    for (int pass = 0; pass < 4; ++pass) {
        writer.flushPass();
        sizes.push_back(fileLines(writer.settings().FileName).size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 20, 25, 25}));

    const std::vector<std::string> lines = fileLines(writer.settings().FileName);
    ASSERT_EQ(lines.size(), 25u);
    for (int i = 1; i <= 25; ++i)
        EXPECT_EQ(lines[i - 1], "2024-03-05 14:07:09.031 line " + std::to_string(i));
}

TEST_F(LogThreadTest, LockedFileReportsFailuresByRuleThenTheCount)
{
    EventLogThread writer(settings());
    const std::string file = writer.settings().FileName;
    const std::string prefix = writer.prefix();
    FileLock lock(file);
    writer.queue().add("waiting");
    // The one waiting line stays queued through all 2100 passes, while the failures themselves add
    // reports behind it.
    for (int pass = 0; pass < 2100; ++pass)
        EXPECT_EQ(writer.flushPass(), FlushResult::Failed);
    // The flock is advisory, so the test can read the file while it is locked.
    EXPECT_EQ(readFile(file), "");

    lock.release();
    // By now there are more lines than one pass takes: the waiting line and 21 reports, then the
    // count. The ASSERT leaves the test on a failed pass, where an EXPECT could loop for ever.
    while (writer.queue().count() > 0)
        ASSERT_NE(writer.flushPass(), FlushResult::Failed);

    std::vector<std::string> expected{"waiting"};
    std::vector<int> reported{1};
    // The gaps between reports grow with the count: the first failure, then each tenth up to 100,
    // each hundredth up to 1000, then each thousandth. Failure 110 is silent, 200 is reported, and
    // 2100 failures leave 21 reports.
    for (int n = 10; n <= 100; n += 10)
        reported.push_back(n);
    for (int n = 200; n <= 900; n += 100)
        reported.push_back(n);
    reported.push_back(1000);
    reported.push_back(2000);
    for (int n : reported)
        expected.push_back(prefix + "Unable to open log file " + file + " for write. (" + std::to_string(n) + ")");
    expected.push_back(prefix + "Last write error count: 2100");
    EXPECT_EQ(fileTexts(file), expected);
}

TEST_F(LogThreadTest, FailedWriteKeepsTheLinesQueuedInOrder)
{
    // A full device node of the test's own (never the machine's /dev/full).
    const std::string full = m_dir.file("full");
    // Such a node opens normally and refuses the write for lack of space, so this reaches the
    // write failure and not the open failure of the locked file. Making one needs privileges,
    // hence the skip.
    if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    LogThreadSettings s = settings();
    s.FileName = full;
    EventLogThread writer(s);
    for (int i = 1; i <= 12; ++i)
        writer.queue().add("line " + std::to_string(i));

    EXPECT_EQ(writer.flushPass(), FlushResult::Failed);
    EXPECT_EQ(writer.flushPass(), FlushResult::Failed);

    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i)
        expected.push_back("line " + std::to_string(i));
    // Reported once for the first failure, not for the second.
    expected.push_back(writer.prefix() + "Unable to write queue item to disk.");
    EXPECT_EQ(takeAll(writer.queue()), expected);
}

TEST_F(LogThreadTest, DeletedFileIsRecreatedAfterTheUpTimeLine)
{
    m_clock.set(at(2024, 3, 4, 20, 44, 38));
    EventLogThread writer(settings());
    const std::string file = writer.settings().FileName;
    writer.queue().add("before");
    writer.flushPass();
    ASSERT_EQ(fileTexts(file), std::vector<std::string>{"before"});

    // A writer that kept its old descriptor would go on writing to the unlinked file, and the path
    // would stay missing.
    std::filesystem::remove(file);
    m_clock.set(at(2024, 3, 6, 0, 0, 0));
    writer.queue().add("after");
    // The up-time line is queued during this pass, behind "after", so it reaches the file with the
    // next one. From 20:44:38 on 4 March to midnight on 6 March is one day and 3:15:22.
    EXPECT_EQ(writer.flushPass(), FlushResult::Written);
    EXPECT_EQ(fileTexts(file), std::vector<std::string>{"after"});
    writer.flushPass();
    EXPECT_EQ(fileTexts(file),
              (std::vector<std::string>{"after", writer.prefix() + "Up time: 1 day(s), 03:15:22 (2024-03-04 20:44:38)."}));
}

// A log of numbered lines of 100 bytes each (98 characters and CR LF); the
// last line carries `extra` more characters.
std::string numberedLog(int lines, int extra)
{
    std::string bytes;
    for (int i = 1; i <= lines; ++i) {
        std::string text = "entry " + std::to_string(i) + " ";
        // The padding makes offsets easy to work out: line n starts at byte (n - 1) * 100. One
        // extra character on the last line moves the total just past a limit without shifting any
        // line start.
        text.resize(98 + (i == lines ? extra : 0), 'x');
        bytes += text + "\r\n";
    }
    return bytes;
}

TEST_F(LogThreadTest, MaintenanceKeepsFilesUpToTheLimit)
{
    LogThreadSettings s = settings();
    // A KB counts as 1000 bytes here, so the limit is 1000000 and the log is exactly that long.
    // Only a larger file is trimmed; this one just gets the size line.
    s.MaxSizeKB = 1000;
    EventLogThread writer(s);
    const std::string original = numberedLog(10000, 0);
    ASSERT_EQ(original.size(), 1000000u);
    m_dir.write("Tallyvox_EventLog.txt", original);

    writer.maintain();
    EXPECT_EQ(readFile(s.FileName), original);
    EXPECT_EQ(takeAll(writer.queue()),
              std::vector<std::string>{writer.prefix() + "Log file maximum size: 1000000 Current Size: 1000000"});
}

TEST_F(LogThreadTest, MaintenanceTrimsToTheNewestHalf)
{
    LogThreadSettings s = settings();
    s.MaxSizeKB = 1000;
    EventLogThread writer(s);
    const std::string original = numberedLog(10000, 1);
    ASSERT_EQ(original.size(), 1000001u);
    m_dir.write("Tallyvox_EventLog.txt", original);

    writer.maintain();
    // Lines of 98 characters count until 500001 (1000001 - 1000000 / 2) is
    // reached: that happens with line 5103, so the log goes on from line 5104.
    const std::string kept = original.substr(5103 * 100);
    ASSERT_EQ(kept.rfind("entry 5104 ", 0), 0u);
    EXPECT_EQ(readFile(s.FileName), kept);
    EXPECT_FALSE(std::filesystem::exists(writer.backupFileName()));
    EXPECT_EQ(takeAll(writer.queue()),
              (std::vector<std::string>{writer.prefix() + "Log file maintenance started. [1000001]",
                                        writer.prefix() + "Log file maintenance complete. [" +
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
        LogThreadSettings s = settings();
        s.FileName = dir.file("Tallyvox_EventLog.txt");
        s.MaxSizeKB = 1;
        EventLogThread writer(s);
        ASSERT_EQ(writer.backupFileName(), dir.file("Tallyvox_EventLog.BK1"));
        const std::string original = numberedLog(20, 0);
        dir.write("Tallyvox_EventLog.txt", original);
        if (c.removable) {
            dir.write("Tallyvox_EventLog.BK1", "old backup\r\n");
        } else {
            // A directory with a file in it cannot be removed by a plain delete, whatever rights
            // the test runs with; a write-protected file would not stop root.
            std::filesystem::create_directory(writer.backupFileName());
            dir.write("Tallyvox_EventLog.BK1/keep", "x");
        }

        writer.maintain();
        const std::vector<std::string> queued = takeAll(writer.queue());
        ASSERT_FALSE(queued.empty());
        EXPECT_EQ(queued[0], writer.prefix() + "Log file maintenance started. [2000]");
        if (c.removable) {
            EXPECT_EQ(readFile(s.FileName), original.substr(16 * 100));
            EXPECT_FALSE(std::filesystem::exists(writer.backupFileName()));
            EXPECT_EQ(queued.size(), 2u);
        } else {
            // Stopped without a word; the log is untouched and still written to.
            EXPECT_EQ(queued.size(), 1u);
            EXPECT_EQ(readFile(s.FileName), original);
            writer.queue().add("still logging");
            EXPECT_EQ(writer.flushPass(), FlushResult::Written);
            EXPECT_EQ(fileTexts(s.FileName).back(), "still logging");
        }
    }
}

// The running writer.

TEST_F(LogThreadTest, UpTimeLineJustAfterMidnight)
{
    m_clock.set(at(2024, 3, 4, 20, 44, 38));
    EventLogThread writer(settings());
    const std::string file = writer.settings().FileName;
    ASSERT_TRUE(writer.start());
    writer.queue().add("evening");
    // The evening line has to be in the file before the clock jumps, so that it is the first line
    // and the up-time line the second.
    ASSERT_TRUE(test::waitForFile(file, [](const std::string& b) { return b.find("evening") != std::string::npos; }));

    m_clock.set(at(2024, 3, 6, 0, 0, 0, 400));
    ASSERT_TRUE(test::waitForFile(file, [](const std::string& b) { return b.find("Up time") != std::string::npos; }));
    const std::string prefix = writer.prefix();
    writer.stop();

    const std::vector<std::string> lines = fileLines(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "2024-03-06 00:00:00.400 " + prefix + "Up time: 1 day(s), 03:15:22 (2024-03-04 20:44:38).");
}

TEST_F(LogThreadTest, BacklogIsWrittenWithoutWaitingForThePassInterval)
{
    LogThreadSettings s = settings();
    // Ten minutes is far beyond the 30 seconds waitForFile allows, so a writer that slept between
    // its three passes would fail here.
    s.PassInterval = std::chrono::minutes(10);
    EventLogThread writer(s);
    ASSERT_TRUE(writer.start());
    for (int i = 1; i <= 25; ++i)
        writer.queue().add("line " + std::to_string(i));
    // Only one wake-up is certain for the 25 adds; the passes after it must
    // not sit out the 10 minutes.
    EXPECT_TRUE(test::waitForFile(s.FileName, [](const std::string& b) { return b.find("line 25\r\n") != std::string::npos; }));
    writer.stop();
}

TEST_F(LogThreadTest, ExtendedMessagesAndAutomaticMaintenance)
{
    LogThreadSettings s = settings();
    s.ExtendedMessages = true;
    s.AutoMaintenance = true;
    // 75 minutes show as 01:15:00, and from 14:07:09.031 the interval ends at 15:22:09.031. The
    // clock is first set to that very moment, then to 15:22:10.
    s.MaintenanceIntervalMinutes = 75;
    EventLogThread writer(s);
    ASSERT_TRUE(writer.start());
    const std::string prefix = writer.prefix();
    ASSERT_TRUE(test::waitForFile(s.FileName, [](const std::string& b) { return b.find("01:15:00") != std::string::npos; }));
    const std::string maxSizeLine = prefix + "Log file maximum size: 100000 Current Size: ";
    // Not yet due at the interval itself, only once it has passed.
    m_clock.set(at(2024, 3, 5, 15, 22, 9, 31));
    writer.queue().add("at the interval");
    ASSERT_TRUE(test::waitForFile(s.FileName, [](const std::string& b) { return b.find("at the interval") != std::string::npos; }));
    m_clock.set(at(2024, 3, 5, 15, 22, 10));
    ASSERT_TRUE(test::waitForFile(s.FileName, [&](const std::string& b) { return b.find(maxSizeLine) != std::string::npos; }));
    writer.stop();

    std::vector<std::string> texts = fileTexts(s.FileName);
    // Four start lines, the test's own line, the signal, the size line, the up time and the
    // closing line make nine.
    ASSERT_GE(texts.size(), 9u);
    const std::vector<std::string> start(texts.begin(), texts.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{prefix + "Started. Version: 2.6", prefix + "Single log file enabled.",
                                               prefix + "Automatic log maintenance enabled.",
                                               prefix + "Log maintenance interval: 01:15:00"}));
    EXPECT_EQ(texts[4], "at the interval");
    EXPECT_EQ(texts[5], prefix + "Automatic maintenance signaled.");
    EXPECT_EQ(texts[6].rfind(maxSizeLine, 0), 0u);
    // The time run is 1:15:00.969; the fraction is dropped, not rounded up.
    EXPECT_EQ(texts[texts.size() - 2], prefix + "Up time: 0 day(s), 01:15:00 (2024-03-05 14:07:09).");
    EXPECT_EQ(texts.back().rfind(prefix + "Terminating. ", 0), 0u) << texts.back();
    EXPECT_NE(texts.back().find(" item(s) in queue, Size: "), std::string::npos);
}

TEST_F(LogThreadTest, FinalDrainGivesUpWhileTheFileStaysLocked)
{
    LogThreadSettings s = settings();
    s.DrainFailureLimit = 5;
    const std::string original = "older line\r\n";
    m_dir.write("Tallyvox_EventLog.txt", original);
    FileLock lock(s.FileName);
    EventLogThread writer(s);
    ASSERT_TRUE(writer.start());
    for (int i = 0; i < 30; ++i)
        writer.queue().add("never written " + std::to_string(i));
    // The lock must still be held here, or the drain would write the lines. After the allowed
    // failures stop returns with the queue emptied, and the lines in it are lost.
    writer.stop();
    EXPECT_EQ(writer.queue().count(), 0u);
    lock.release();
    EXPECT_EQ(readFile(s.FileName), original);
}

} // namespace
} // namespace tvx

// A full disk while saving: every saver fails with a message for the user,
// leaves the old file as it was and no temporary file behind; the event log
// keeps its lines queued and writes them once there is room again. The full
// disk is a file size limit (RLIMIT_FSIZE) in a child process.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "TestFiles.h"
#include "core/eventlog/EventLogThread.h"
#include "eventlog/LogTestSupport.h"
#include "faults/FaultSupport.h"
#include "faults/Savers.h"

namespace tvx {
namespace {

using test::folderNames;
using test::inChildWithFileSizeLimit;
using test::readFile;
using test::TempDir;

constexpr off_t kRoomLeft = 4096;

TEST(DiskFull, EverySaverFailsAndKeepsTheOldFile)
{
    for (const test::Saver& saver : test::savers()) {
        SCOPED_TRACE(saver.fault);
        TempDir dir;
        const std::string file = dir.file(saver.fileName);
        const std::string old = "the old contents\r\n";
        dir.write(saver.fileName, old);
        const std::vector<std::string> before = folderNames(dir.Path());

        const int result = inChildWithFileSizeLimit(kRoomLeft, [&] {
            const std::string message = saver.save(file);
            if (message.empty())
                return 2; // told of success
            std::fprintf(stderr, "%s: %s\n", saver.fault, message.c_str());
            return 0;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(readFile(file), old);
        EXPECT_EQ(folderNames(dir.Path()), before);

        // With room again, the same save works.
        EXPECT_EQ(saver.save(file), "");
        EXPECT_NE(readFile(file), old);
    }
}

TEST(DiskFull, EventLogKeepsItsLinesAndResumesWhenThereIsRoom)
{
    TempDir dir;
    LogThreadSettings settings;
    settings.FileName = dir.file("Tallyvox_EventLog.txt");
    test::FakeClock clock(test::at(2024, 3, 5, 14, 7, 9, 31));
    settings.Clock = clock.fn();
    const std::string old = "2024-03-05 14:07:08.000 before the disk filled\r\n";
    dir.write("Tallyvox_EventLog.txt", old);

    const int result = inChildWithFileSizeLimit(static_cast<off_t>(old.size()) + 40, [&] {
        EventLogThread writer(settings);
        for (int i = 1; i <= 5; ++i)
            writer.queue().add("line " + std::to_string(i) + " of a log that finds the disk full");
        for (int pass = 0; pass < 3; ++pass)
            if (writer.flushPass() != FlushResult::Failed)
                return 2;
        if (readFile(settings.FileName) != old)
            return 3; // no half line left
        test::setFileSizeLimit(static_cast<off_t>(RLIM_INFINITY));
        while (writer.queue().count() > 0)
            if (writer.flushPass() == FlushResult::Failed)
                return 4;
        return 0;
    });
    ASSERT_EQ(result, 0);
    std::vector<std::string> expected{"before the disk filled"};
    for (int i = 1; i <= 5; ++i)
        expected.push_back("line " + std::to_string(i) + " of a log that finds the disk full");
    expected.push_back("Unable to write queue item to disk.");
    std::vector<std::string> texts = test::fileTexts(settings.FileName);
    // The writer's own line carries its thread prefix.
    ASSERT_EQ(texts.size(), expected.size());
    EXPECT_NE(texts.back().find(expected.back()), std::string::npos);
    texts.pop_back();
    expected.pop_back();
    EXPECT_EQ(texts, expected);
}

} // namespace
} // namespace tvx

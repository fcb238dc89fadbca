// The streaming file writer: the target is replaced only on Commit.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include "TestFiles.h"
#include "core/util/StreamFileWriter.h"

namespace tvx {
namespace {

using test::readFile;
using test::TempDir;

// Counts the direct entries of the folder, without going into subfolders. A temporary file left
// beside the target shows up as one entry too many.
std::size_t fileCount(const TempDir& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++n;
    return n;
}

TEST(ReportWriterStream, CommitReplacesTargetThroughSmallBuffer)
{
    TempDir dir;
    const std::string target = dir.write("out.RPT", "old");
    // Lines of 8 or 9 bytes do not fit a buffer of 7, so the writer cannot simply hold the
    // contents back in memory until the commit.
    StreamFileWriter out(7);
    std::string message;
    ASSERT_TRUE(out.open(target, message));
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        ASSERT_TRUE(out.write(line));
        expected += line;
    }
    // Everything has been written by now, yet the target still has its old contents; the commit is
    // what replaces them.
    EXPECT_EQ(readFile(target), "old");
    ASSERT_TRUE(out.commit(message)) << message;
    EXPECT_EQ(readFile(target), expected);
    EXPECT_EQ(fileCount(dir), 1u);
}

TEST(ReportWriterStream, PiecesLargerThanTheBufferKeepTheirPlace)
{
    // Pieces of 1 to 20 bytes through a buffer of 7: some are gathered, the
    // larger go to the file from where they are, after what was gathered.
    TempDir dir;
    const std::string target = dir.file("out.RPT");
    StreamFileWriter out(7);
    std::string message;
    ASSERT_TRUE(out.open(target, message));
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        // Since 7 and 20 share no factor, 20 rounds in a row give each size from 1 to 20 once: 1,
        // 8, 15, 2, 9 and so on. The letter changes with each piece, so pieces written in the
        // wrong order show in the comparison.
        const std::string piece(static_cast<std::size_t>(1 + (i * 7) % 20), static_cast<char>('a' + i % 26));
        ASSERT_TRUE(out.write(piece));
        expected += piece;
    }
    ASSERT_TRUE(out.commit(message)) << message;
    EXPECT_EQ(readFile(target), expected);
}

TEST(ReportWriterStream, NoCommitLeavesTargetAndNoTempFile)
{
    TempDir dir;
    const std::string target = dir.write("out.RPT", "old");
    {
        // The inner block ends the writer's life without a commit; its destructor has to drop what
        // was written before the checks below.
        StreamFileWriter out(4);
        std::string message;
        ASSERT_TRUE(out.open(target, message));
        ASSERT_TRUE(out.write("new contents"));
        // Where the file system has unnamed files, nothing shows beside the
        // target while it is written.
        if (out.tempName().empty())
            EXPECT_EQ(fileCount(dir), 1u);
        else
            EXPECT_TRUE(std::filesystem::exists(out.tempName()));
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(fileCount(dir), 1u);
}

TEST(ReportWriterStream, FailedWriteKeepsOldTarget)
{
    TempDir dir;
    const std::string target = dir.write("out.RPT", "old");
    // A file size limit makes the writes fail with EFBIG.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error the writer can report.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again afterwards.
    rlimit limited = saved;
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    StreamFileWriter out(256);
    std::string message;
    // Limit and signal handler apply to the whole process, so no ASSERT may return between here
    // and the restoring calls. The results are kept in variables and checked after that.
    bool opened = out.open(target, message);
    bool wrote = true;
    for (int i = 0; opened && wrote && i < 100; ++i)
        wrote = out.write(std::string(100, 'x'));
    // The commit is tried even after the failed write: it must refuse, and it supplies the message
    // checked below.
    const bool committed = opened && out.commit(message);

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(committed);
    EXPECT_NE(message.find("Cannot write file \"" + target + "\""), std::string::npos) << message;
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(fileCount(dir), 1u);
}

// Opening and writing succeed, since the target is not touched before the commit. Replacing a
// folder that is not empty then fails, and the writer has to remove its own file. The one entry
// counted at the end is "sub"; "inner" lies a level deeper.
TEST(ReportWriterStream, RenameFailureRemovesTempFile)
{
    TempDir dir;
    const std::string target = dir.file("sub");
    std::filesystem::create_directory(target);
    std::filesystem::create_directory(target + "/inner"); // a folder in the way
    StreamFileWriter out;
    std::string message;
    ASSERT_TRUE(out.open(target, message));
    ASSERT_TRUE(out.write("data"));
    EXPECT_FALSE(out.commit(message));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inner"));
    EXPECT_EQ(fileCount(dir), 1u);
}

} // namespace
} // namespace tvx

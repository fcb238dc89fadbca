// Devices, FIFOs and standard output as the targets of the writers (written
// in place, never replaced) and as sources of the readers (refused at once,
// never waited on).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "TestFiles.h"
#include "core/engine/AuditEngine.h"
#include "core/util/FileDigest.h"
#include "core/util/FileUtil.h"
#include "core/util/StreamFileWriter.h"

namespace tvx {
namespace {

using test::readFile;
using test::TempDir;

// Writes bytes to target the way one of the writers does; false with error.
using Writer = std::function<bool(const std::string& target, const std::string& bytes, std::string& error)>;

// Runs the two file writers, the one-shot writeFileAtomically and the buffered StreamFileWriter,
// through the same tests by way of the kWriters table. Each test makes its targets in a fresh
// TempDir, writes, then checks the bytes that arrived, the error text and that the target is still
// the same kind of file. Standard output is tested by pointing descriptor 1 elsewhere for the
// length of one write. The last test turns to the reading side, where a FIFO or a folder has to be
// refused with a reason.
bool writeAtOnce(const std::string& target, const std::string& bytes, std::string& error)
{
    return writeFileAtomically(target, bytes, &error);
}

bool writeStreamed(const std::string& target, const std::string& bytes, std::string& error)
{
    StreamFileWriter out(3); // a small buffer: many writes
    if (!out.open(target, error))
        return false;
    out.write(bytes);
    // The result of write is not looked at, so commit has to report a failure of an earlier write
    // as well. "lost" is 4 bytes, one more than the buffer holds.
    return out.commit(error);
}

struct NamedWriter {
    const char* Name;
    Writer Write;
};

const NamedWriter kWriters[] = {{"writeFileAtomically", writeAtOnce}, {"StreamFileWriter", writeStreamed}};

mode_t typeOf(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a link shows as S_IFLNK and not as its target. A path that
    // cannot be read gives 0, which equals none of the types compared.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// All that a non-blocking reader of a FIFO has waiting.
std::string drain(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    // Ends on 0 when no writer has the FIFO open, or on -1 when one does but nothing is waiting. A
    // blocking descriptor would hang in the second case.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

TEST(SpecialFiles, FifoIsWrittenInPlaceAlsoThroughALink)
{
    for (const NamedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.Name);
        TempDir dir;
        const std::string fifo = dir.file("report.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string link = dir.file("report.link");
        // The relative target is resolved from the link's own folder, so it finds the FIFO beside
        // it.
        std::filesystem::create_symlink("report.fifo", link);
        for (const std::string& target : {fifo, link}) {
            // The reader is there first, so the writer's open does not wait.
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            std::string error;
            // Nothing is read until the writer returns, so the 16 bytes have to fit in the pipe's
            // buffer.
            EXPECT_TRUE(writer.Write(target, "line 1\r\nline 2\r\n", error)) << error;
            EXPECT_EQ(drain(reader), "line 1\r\nline 2\r\n");
            ::close(reader);
            EXPECT_EQ(typeOf(fifo), S_IFIFO);
            EXPECT_EQ(typeOf(link), S_IFLNK);
        }
        // The two entries are the FIFO and its link; the iterator leaves out "." and "..".
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2); // no temporary file
    }
}

// Device nodes of our own in a temporary folder: 1,3 discards, 1,7 is always full.
std::string makeDevice(const TempDir& dir, const char* name, unsigned minor)
{
    const std::string path = dir.file(name);
    // An empty path tells the caller that the node could not be made; even root may be refused,
    // for example in a container.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? path : std::string();
}

TEST(SpecialFiles, CharacterDevicesStayDevices)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making device nodes needs root";
    for (const NamedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.Name);
        TempDir dir;
        const std::string null = makeDevice(dir, "null", 3);
        const std::string full = makeDevice(dir, "full", 7);
        if (null.empty() || full.empty())
            GTEST_SKIP() << "this system allows no device nodes here";

        std::string error;
        EXPECT_TRUE(writer.Write(null, "discarded", error)) << error;
        EXPECT_FALSE(writer.Write(full, "lost", error));
        // The message has to carry both the path of the target and the system's text for ENOSPC.
        EXPECT_NE(error.find(full), std::string::npos) << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        for (const std::string& node : {null, full}) {
            struct stat st {};
            ASSERT_EQ(::stat(node.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << node;
            // The minor number shows that it is still the same device, not just some character
            // device.
            EXPECT_EQ(minor(st.st_rdev), node == null ? 3u : 7u);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2); // no temporary file
    }
}

// Points file descriptor 1 at another file for the life of the object.
class StandardOutputRedirect {
public:
    explicit StandardOutputRedirect(int fd) : m_saved(::dup(STDOUT_FILENO))
    {
        // Text still buffered belongs to the old standard output; flushed after the dup2, it would
        // land in the new file.
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
    }
    ~StandardOutputRedirect()
    {
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }

private:
    // Owned duplicate of the original descriptor 1, which the destructor puts back and then
    // closes.
    int m_saved;
};

TEST(SpecialFiles, StandardOutputIsWrittenWhereItStands)
{
    for (const NamedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.Name);
        TempDir dir;
        // A job's `>> log` on standard output: the bytes are appended to the
        // file itself, which is neither replaced nor cut.
        const std::string log = dir.write("job.log", "earlier run\n");
        struct stat before {};
        ASSERT_EQ(::stat(log.c_str(), &before), 0);
        // O_APPEND without O_TRUNC is what the shell's >> uses: each write goes to the end and the
        // earlier text stays.
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        std::string error;
        // Results are kept and checked after the block, because a failure message printed by the
        // test framework inside it would go into the log.
        bool written;
        bool stillOpen;
        {
            const StandardOutputRedirect redirect(fd);
            written = writer.Write(kStandardOutputPath, "this run\n", error);
            // F_GETFD fails on a closed descriptor. This has to be asked before the redirect ends,
            // since its dup2 would open descriptor 1 again and hide that the writer had closed it.
            stillOpen = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
        }
        ::close(fd);
        EXPECT_TRUE(written) << error;
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(readFile(log), "earlier run\nthis run\n");
        struct stat after {};
        ASSERT_EQ(::stat(log.c_str(), &after), 0);
        // A file renamed over the log would have another inode even with the same content.
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

TEST(SpecialFiles, FailedStandardOutputIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making device nodes needs root";
    for (const NamedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.Name);
        TempDir dir;
        const std::string full = makeDevice(dir, "full", 7);
        if (full.empty())
            GTEST_SKIP() << "this system allows no device nodes here";
        // Opening the full device works; it is the write that fails, so the error has to come from
        // the writer.
        const int fd = ::open(full.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        std::string error;
        bool written;
        {
            const StandardOutputRedirect redirect(fd);
            written = writer.Write(kStandardOutputPath, "lost", error);
        }
        ::close(fd);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find("standard output"), std::string::npos) << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    }
}

TEST(SpecialFiles, InPlaceTargetsAreTold)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(isWrittenInPlace(fifo));
    EXPECT_TRUE(isWrittenInPlace(kStandardOutputPath));
    // A regular file, a name that does not exist yet and a folder all count as not written in
    // place.
    EXPECT_FALSE(isWrittenInPlace(dir.write("plain.RPT", "x")));
    EXPECT_FALSE(isWrittenInPlace(dir.file("not-yet.RPT")));
    EXPECT_FALSE(isWrittenInPlace(dir.Path()));
    EXPECT_EQ(outputTargetName(kStandardOutputPath), "standard output");
    EXPECT_EQ(outputTargetName(fifo), fifo);
}

TEST(SpecialFiles, ReadersRefuseWhatIsNotARegularFile)
{
    TempDir dir;
    const std::string fifo = dir.file("031524S7.ADT");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer holds the FIFO open, so even a reader that waits for one gets
    // through its open: what counts is that the FIFO is refused.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    // On Linux, opening a FIFO for both reading and writing does not wait for another end.
    ASSERT_GE(writer, 0);

    // The missing file has an empty Kind, so a caller can tell "not there" from "there but of the
    // wrong type".
    const struct {
        std::string Path;
        std::string Kind;
    } cases[] = {
        {fifo, "a FIFO, not a regular file"},
        {dir.Path(), "a folder, not a regular file"},
        {dir.file("missing.ADT"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // Both start with values the checks below would reject, which proves that a failed call
        // sets size to 0 and clears or replaces the reason.
        long long size = -1;
        std::string notRegular = "left over";
        EXPECT_EQ(openForReading(c.Path, size, &notRegular), -1);
        EXPECT_EQ(notRegular, c.Kind);
        EXPECT_EQ(size, 0);
    }

    // The readers built for whole files refuse the same FIFO, each putting its own wording around
    // the same reason.
    AuditEngine audit;
    AuditRecordArray records;
    std::string message;
    EXPECT_FALSE(audit.loadAuditFile(records, fifo, message));
    EXPECT_EQ(message, "Unable to open the file: " + fifo + " (a FIFO, not a regular file)");

    std::optional<TemplateArray> templates;
    EXPECT_FALSE(audit.loadTemplateFile(templates, fifo, message));
    EXPECT_NE(message.find("(a FIFO, not a regular file)"), std::string::npos) << message;

    std::string hex;
    EXPECT_FALSE(sha256OfFile(fifo, hex, message));
    EXPECT_EQ(message, "cannot open " + fifo + ": a FIFO, not a regular file");
    ::close(writer);

    long long size = 0;
    // The reason argument may be left out. On success the caller owns the descriptor and has to
    // close it.
    const int fd = openForReading(dir.write("plain.ADT", "12345"), size);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(size, 5);
    ::close(fd);
}

} // namespace
} // namespace tvx

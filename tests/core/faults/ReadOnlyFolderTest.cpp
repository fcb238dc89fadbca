// A read-only program folder or report folder: every save fails with a
// message that names the file, and the old file stays as it was. Root is not
// bound by folder modes, so the saves run in a child as an unprivileged user.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"
#include "faults/FaultSupport.h"
#include "faults/Savers.h"

namespace tvx {
namespace {

using test::folderNames;
using test::readFile;
using test::TempDir;

constexpr uid_t kNobody = 65534;

// Runs body as an unprivileged user when this process runs as root.
int asUnprivilegedUser(const std::function<int()>& body)
{
    return test::inChild([&] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return 90;
        return body();
    });
}

TEST(ReadOnlyFolder, EverySaveFailsWithAMessageAndKeepsTheOldFile)
{
    for (const test::Saver& saver : test::savers()) {
        SCOPED_TRACE(saver.fault);
        TempDir dir;
        const std::string file = dir.file(saver.fileName);
        const std::string old = "the old contents\r\n";
        dir.write(saver.fileName, old);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
        const std::vector<std::string> before = folderNames(dir.Path());

        const int result = asUnprivilegedUser([&] {
            const std::string message = saver.save(file);
            std::fprintf(stderr, "%s: %s\n", saver.fault, message.c_str());
            if (message.empty())
                return 2;
            if (message.find(saver.fileName) == std::string::npos)
                return 3;
            return 0;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(readFile(file), old);
        EXPECT_EQ(folderNames(dir.Path()), before);
        ::chmod(dir.Path().c_str(), 0755);
    }
}

// A report folder that cannot be made (a file stands where the folder should
// be) fails the same way, as root too; the message names the folder.
TEST(ReadOnlyFolder, AReportFolderThatCannotBeMadeFailsWithAMessage)
{
    TempDir dir;
    dir.write("reports", "a file, not a folder");
    for (const test::Saver& saver : test::savers()) {
        SCOPED_TRACE(saver.fault);
        const std::string file = dir.file("reports") + "/" + saver.fileName;
        const std::string message = saver.save(file);
        EXPECT_NE(message.find(dir.file("reports")), std::string::npos) << message;
    }
    EXPECT_EQ(folderNames(dir.Path()), std::vector<std::string>{"reports"});
}

} // namespace
} // namespace tvx

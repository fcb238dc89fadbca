// Two programs (or the program and a nightly job) saving the same file at
// once, as two processes in a loop: each one's changes survive the other's
// saves, and a reader never finds a torn file.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"
#include "core/engine/TemplateFile.h"
#include "core/engine/Templates.h"
#include "core/report/UserViews.h"
#include "core/report/ViewStore.h"
#include "core/settings/IniFile.h"
#include "faults/FaultSupport.h"
#include "templates/TemplateFixtures.h"

namespace tvx {
namespace {

using test::inChild;
using test::TempDir;
using test::makeTemplate;

// Several forked processes save one file, each kRounds times, while another process keeps reading
// it. The test's lambdas do the saving and reading; runTogether forks them, waits for the writers,
// then tells the reader to stop. Failures travel back as exit codes, because a gtest assertion in
// a child would not reach the parent. Once all are done the test loads the file and counts: each
// writer uses names of its own, so a save that overwrote another's work leaves the total short.
constexpr int kRounds = 25;

// Runs the writers as processes at once, with a reader going on until they
// are done; each returns 0 when all went well.
void runTogether(const std::vector<std::function<int()>>& writers, const std::function<int()>& readOnce)
{
    // A flag the writers' parent sets for the reader, shared across fork.
    auto* done = static_cast<std::atomic<bool>*>(
        ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(done, MAP_FAILED);
    // Built before the first fork, so the reader starts with a valid false. The mapping is shared;
    // an ordinary variable would be copied by fork and the reader would never see it change.
    new (done) std::atomic<bool>(false);
    std::vector<pid_t> pids;
    const pid_t reader = ::fork();
    // The children leave through _exit and never return into the test body, where their copy of
    // the TempDir would be destroyed and would act on the folder the others still use.
    if (reader == 0) {
        int reads = 0;
        while (!done->load()) {
            if (const int bad = readOnce())
                ::_exit(bad);
            // A reader that never completed a read has proved nothing, so zero reads end in code
            // 50.
            ++reads;
        }
        ::_exit(reads > 0 ? 0 : 50);
    }
    for (const auto& writer : writers) {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(writer());
        pids.push_back(pid);
    }
    for (const pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A writer killed by a signal counts as failed too. This is an EXPECT because the flag
        // below must still be set: returning here would leave the reader looping.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    }
    // Set after the last writer has ended, so the reads span all the saves.
    done->store(true);
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader status " << status;
    ::munmap(done, sizeof(std::atomic<bool>));
}

TEST(ConcurrentSaves, SettingsKeepEveryWritersKeys)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", "[General]\r\nDefaultStation=KTVX\r\n");
    const auto buffered = [&](const std::string& section) {
        // The section is captured by copy, since the parameter is gone by the time the returned
        // function runs.
        return [&, section] {
            for (int i = 0; i < kRounds; ++i) {
                // Opened anew in each round, so every save starts from a fresh load, yet the other
                // writers can still save between that load and updateFile.
                BufferedIniFile ini(file);
                ini.writeInteger(section, "Key" + std::to_string(i), i);
                if (!ini.updateFile())
                    return 1;
            }
            return 0;
        };
    };
    const auto direct = [&] {
        for (int i = 0; i < kRounds; ++i)
            IniFile(file).writeInteger("Direct", "Key" + std::to_string(i), i);
        return 0;
    };
    runTogether({buffered("Program"), buffered("Nightly"), direct}, [&] {
        std::string text = test::readFile(file);
        std::string reason;
        readableSettingsText(text, false, reason);
        // Code 10 means damaged text, code 11 a file that reads well but has lost the station that
        // was there from the start.
        if (!reason.empty())
            return 10;
        return BufferedIniFile(file).readString("General", "DefaultStation", "") == "KTVX" ? 0 : 11;
    });
    const BufferedIniFile ini(file);
    for (const char* section : {"Program", "Nightly", "Direct"})
        EXPECT_EQ(ini.readSection(section).size(), static_cast<std::size_t>(kRounds)) << section;
    EXPECT_EQ(ini.readString("General", "DefaultStation", ""), "KTVX");
}

TEST(ConcurrentSaves, TemplateFilesKeepEveryProgramsTemplates)
{
    TempDir dir;
    const std::string file = dir.file("vxAudit.afb");
    std::string message;
    ASSERT_TRUE(saveTemplateFile(nullptr, std::optional<TemplateArray>(TemplateArray{makeTemplate("Shared")}), file,
                                 message));
    const auto program = [&](const std::string& prefix) {
        return [&, prefix] {
            // One database, loaded once, as a running program holds it.
            TemplateDatabase db(file);
            loadTemplateArray(db);
            for (int i = 0; i < kRounds; ++i) {
                // Copied before the insert and handed to the save beside the changed array; taken
                // later, it would already hold the new template. The database is never reloaded by
                // this loop, so the other program's templates have to survive a save from a
                // program that did not load them.
                const std::optional<TemplateArray> before = db.array();
                std::string status;
                insertTemplate(db.array(), makeTemplate(prefix + std::to_string(i)), status);
                if (!saveTemplateArray(db, nullptr, &before))
                    return 1;
            }
            return 0;
        };
    };
    runTogether({program("Program "), program("Nightly ")}, [&] {
        std::optional<TemplateArray> read;
        std::string m;
        // The load is tested first, as the array may only be looked into after it succeeded.
        return loadTemplateFile(nullptr, read, file, m) && findTemplate(*read, "Shared") >= 0 ? 0 : 10;
    });
    std::optional<TemplateArray> all;
    ASSERT_TRUE(loadTemplateFile(nullptr, all, file, message));
    // The shared template and 25 from each program: 51.
    EXPECT_EQ(all->size(), 1u + 2 * kRounds);
}

TEST(ConcurrentSaves, ViewStoresKeepEveryWindowsViews)
{
    TempDir dir;
    const std::string file = dir.file("vxAuditViews.xml");
    const auto window = [&](const std::string& prefix) {
        return [&, prefix] {
            ReportModel model(ReportKind::SingleDay);
            // There is no file yet, so both windows can start without views. The reader may also
            // come before the first save, and a missing file must then load without an error.
            loadUserViews(model, file);
            for (int i = 0; i < kRounds; ++i) {
                ReportViewDef view = newUserView(model, prefix + std::to_string(i));
                // Each program's own names: two programs that make a view of
                // the same name save the same key, and the last one wins.
                view.Name = "rv" + prefix + std::to_string(i);
                std::string message;
                if (!model.addView(view, message) || !saveUserViews(model, file, message))
                    return 1;
            }
            return 0;
        };
    };
    runTogether({window("Program"), window("Nightly")}, [&] {
        ViewStore store;
        std::string message;
        return loadViewStore(file, ReportKind::SingleDay, store, message) ? 0 : 10;
    });
    ViewStore store;
    std::string message;
    ASSERT_TRUE(loadViewStore(file, ReportKind::SingleDay, store, message)) << message;
    // Two windows with 25 views each leave 50.
    EXPECT_EQ(store.Views.size(), 2u * kRounds);
}

} // namespace
} // namespace tvx

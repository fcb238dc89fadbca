// A run killed at any moment (SIGKILL, no chance to clean up) leaves an
// archive whose every day is whole: its bytes match their SHA-256 and it has
// one row per record; a later run completes it.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "ArchiveTestSupport.h"
#include "core/archive/ArchiveVerify.h"
#include "core/engine/AuditFileReader.h"

namespace tvx {
namespace {

class ArchiveKill : public test::DemoArchiveTest {
protected:
    int demoRecords() const override { return 3000; }

    // Ingests in a child process; killAfter < 0 lets it finish. Returns
    // whether the child was killed before it ended.
    bool ingestInChild(std::chrono::microseconds killAfter)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::unique_ptr<ArchiveStore> store;
            std::string message;
            if (!openArchive(m_location, store, message))
                ::_exit(2);
            const ArchiveIngestSummary summary = ingestArchive(*store, m_stations, 0, 0);
            ::_exit(summary.Failed > 0 ? 1 : 0);
        }
        EXPECT_GT(pid, 0);
        if (killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status))
            EXPECT_EQ(WEXITSTATUS(status), 0);
        return WIFSIGNALED(status);
    }

    // Every audit file looks changed to the next run, so it replaces every day.
    void touchFiles(int round)
    {
        for (std::size_t s = 0; s < m_stations.size(); ++s)
            for (DateTime day = m_first; day <= m_last; day += 1)
                std::filesystem::last_write_time(auditFile(s, day),
                                                 std::filesystem::file_time_type::clock::now() +
                                                     std::chrono::seconds(round + 1));
    }

    void expectConsistent()
    {
        std::unique_ptr<ArchiveStore> store = reopen();
        ASSERT_TRUE(store);
        ArchiveVerifyReport report;
        std::string message;
        ASSERT_TRUE(verifyArchive(*store, "", report, message)) << message;
        EXPECT_EQ(report.Corrupt, 0) << report.line();
        for (const ArchiveVerifyDay& day : report.Days) {
            std::string bytes;
            ASSERT_TRUE(store->dayBytes(day.Day.Id, bytes, message)) << message;
            AuditRecordArray records;
            parseAuditBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records, message);
            EXPECT_EQ(records.size(), day.Day.Records);
        }
    }
};

TEST_P(ArchiveKill, AKilledIngestLeavesWholeDaysAndARerunCompletes)
{
    // How long a whole run takes here, to kill the others within it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_FALSE(ingestInChild(std::chrono::microseconds(-1)));
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    expectConsistent();

    std::mt19937 random(20261102);
    int killed = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        touchFiles(round);
        std::uniform_int_distribution<int64_t> moment(0, whole.count());
        killed += ingestInChild(std::chrono::microseconds(moment(random))) ? 1 : 0;
        expectConsistent();
    }
    EXPECT_GE(killed, 10); // most runs were stopped part way

    ArchiveIngestSummary rerun = ingestAll();
    EXPECT_EQ(rerun.Failed + rerun.Refused + rerun.New, 0) << rerun.line();
    rerun = ingestAll();
    EXPECT_EQ(rerun.Unchanged, 9) << rerun.line();
    int64_t rows = 0;
    int64_t records = 0;
    std::string message;
    std::vector<ArchivedDay> days;
    ASSERT_TRUE(m_store->listDays("", days, message)) << message;
    for (const ArchivedDay& day : days)
        records += day.Records;
    ASSERT_TRUE(m_store->countRows(rows, message)) << message;
    EXPECT_EQ(rows, records);
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveKill, ::testing::Values("SQLite", "PostgreSQL"), test::engineName);

} // namespace
} // namespace tvx

#include "ArchiveTestSupport.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "core/demo/DemoFolder.h"
#include "core/report/MultiDayReport.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::test {

std::string testPostgresUri()
{
    const char* uri = std::getenv("TALLYVOX_TEST_PG_URI");
    return uri ? uri : "";
}

std::string freshArchiveLocation(const std::string& engine, const TempDir& dir, std::string& skip)
{
    static std::atomic<int> counter{0};
    if (engine == "SQLite")
        return dir.file("archive/group.sqlite");
    const std::string uri = testPostgresUri();
    if (uri.empty()) {
        skip = "No PostgreSQL cluster: run through tests/archive/postgres_cluster.sh (ctest does).";
        return {};
    }
    const std::string name = "tvx_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    PGconn* conn = PQconnectdb(uri.c_str());
    std::string made = uri;
    if (PQstatus(conn) != CONNECTION_OK) {
        skip = std::string("The test cluster did not answer: ") + PQerrorMessage(conn);
        made.clear();
    } else {
        PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            skip = std::string("CREATE DATABASE failed: ") + PQerrorMessage(conn);
            made.clear();
        }
        PQclear(r);
        const std::size_t at = made.find("/postgres");
        if (at != std::string::npos)
            made.replace(at, 9, "/" + name);
    }
    PQfinish(conn);
    return made;
}

bool runOnArchive(const std::string& location, const std::string& sql, std::string& message)
{
    if (isPostgresLocation(location)) {
        PGconn* conn = PQconnectdb(location.c_str());
        PGresult* r = PQexec(conn, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            message = PQerrorMessage(conn);
        PQclear(r);
        PQfinish(conn);
        return ok;
    }
    sqlite3* db = nullptr;
    char* error = nullptr;
    const bool ok = sqlite3_open(location.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        message = error ? error : "sqlite failed";
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

void DemoArchiveTest::SetUp()
{
    std::string skip;
    m_location = freshArchiveLocation(GetParam(), m_dir, skip);
    if (m_location.empty())
        GTEST_SKIP() << skip;
    m_oldFolder = programFolder();
    m_last = encodeDate(2026, 11, 2);
    m_first = m_last - (demoDays() - 1);
    DemoFolderSummary summary;
    std::string problem;
    ASSERT_TRUE(makeDemoFolder(m_dir.file("home"), demoDays(), m_last, demoRecords(), summary, problem)) << problem;
    loadStationsInfo(m_stationRows, settingsPath(), kStationsSection, false);
    loadCategoryInfo(m_categories, settingsPath(), kCartMasksSection, false);
    ASSERT_EQ(m_stationRows.count(), 3);
    for (int i = 0; i < m_stationRows.count(); ++i)
        m_stations.push_back(archiveStationOf(m_stationRows.row(i)));
    std::string message;
    ASSERT_TRUE(openArchive(m_location, m_store, message)) << message;
}

void DemoArchiveTest::TearDown()
{
    m_store.reset();
    if (!m_oldFolder.empty())
        setProgramFolder(m_oldFolder);
}

std::unique_ptr<ArchiveStore> DemoArchiveTest::reopen()
{
    std::unique_ptr<ArchiveStore> store;
    std::string message;
    EXPECT_TRUE(openArchive(m_location, store, message)) << message;
    return store;
}

ArchiveIngestSummary DemoArchiveTest::ingestAll() { return ingestArchive(*m_store, m_stations, 0, 0); }

std::string DemoArchiveTest::auditFile(std::size_t station, DateTime day) const
{
    return findAuditFile(auditFileNameFor(m_stations[station].LogPath, day, m_stations[station].FileCode));
}

std::string engineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace tvx::test

// The password of a PostgreSQL location never shows, and station, cart and
// customer texts with quotes and SQL in them are stored and found as text.

#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/engine/AuditFileWriter.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

TEST(ArchiveLocation, PasswordsAreTakenOutOfLocations)
{
    struct Case {
        const char* Location;
        const char* Shown;
    };
    const Case cases[] = {
        {"postgresql://tallyvox:s3cret@db.example/group", "postgresql://tallyvox:***@db.example/group"},
        {"postgres://u:p%40ss@h:5432/db?sslmode=require", "postgres://u:***@h:5432/db?sslmode=require"},
        {"postgresql://u@/db?host=/run/pg&password=x;y&sslmode=disable",
         "postgresql://u@/db?host=/run/pg&password=***&sslmode=disable"},
        {"POSTGRESQL://u:a:b@h/db?PassWord=z", "POSTGRESQL://u:***@h/db?PassWord=***"},
        {"postgresql://u@h/db", "postgresql://u@h/db"},
        {"postgresql:///db", "postgresql:///db"},
        {"/home/me/archive:pw@x.sqlite", "/home/me/archive:pw@x.sqlite"}, // a file path is shown as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(redactArchiveLocation(c.Location), c.Shown) << c.Location;
    EXPECT_TRUE(isPostgresLocation("postgres://h/db"));
    EXPECT_FALSE(isPostgresLocation("postgresql.sqlite"));
    // A message quoting the password, plain or as the URI spells it, loses it.
    EXPECT_EQ(redactArchiveText("FATAL: password p@ss for postgres://u:p%40ss@h/db refused",
                                "postgres://u:p%40ss@h/db"),
              "FATAL: password *** for postgres://u:***@h/db refused");
}

TEST(ArchiveLocation, AServerThatCannotBeReachedIsNamedWithoutThePassword)
{
    std::unique_ptr<ArchiveStore> store;
    std::string message;
    EXPECT_FALSE(openArchive("postgresql://tv:Sup3r%21Secret@/tvx?host=/nonexistent-tallyvox-socket"
                             "&password=Other9Secret&connect_timeout=2",
                             store, message));
    EXPECT_FALSE(store);
    EXPECT_NE(message.find("Unable to connect to the archive postgresql://tv:***@/tvx"), std::string::npos) << message;
    for (const char* secret : {"Sup3r", "Other9Secret"})
        EXPECT_EQ(message.find(secret), std::string::npos) << message;
}

TEST(ArchiveLocation, AnSqliteArchiveGetsItsFolders)
{
    test::TempDir dir;
    std::unique_ptr<ArchiveStore> store;
    std::string message;
    ASSERT_TRUE(openArchive(dir.file("a/b/c/archive.sqlite"), store, message)) << message;
    EXPECT_EQ(store->engineName(), "SQLite");
    EXPECT_EQ(store->location(), dir.file("a/b/c/archive.sqlite"));
    EXPECT_FALSE(openArchive("", store, message));
}

TEST(ArchiveSecurityPostgreSQL, AWrongPasswordIsRefusedWithoutShowingIt)
{
    const std::string uri = test::testPostgresUri();
    if (uri.empty())
        GTEST_SKIP() << "No PostgreSQL cluster: run through tests/archive/postgres_cluster.sh (ctest does).";
    const std::string::size_type at = uri.find('@');
    ASSERT_NE(at, std::string::npos);
    std::string wrong = uri;
    wrong.insert(at, ":Wr0ng'Pw");
    std::unique_ptr<ArchiveStore> store;
    std::string message;
    EXPECT_FALSE(openArchive(wrong, store, message));
    EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
    EXPECT_EQ(message.find("Wr0ng"), std::string::npos) << message;
    // The right one in the URI opens it, and the store never shows it.
    const char* password = std::getenv("PGPASSWORD");
    ASSERT_NE(password, nullptr);
    std::string right = uri;
    right.insert(at, std::string(":") + password);
    ASSERT_TRUE(openArchive(right, store, message)) << message;
    EXPECT_EQ(store->location().find(password), std::string::npos);
    EXPECT_EQ(store->engineName(), "PostgreSQL");
}

class ArchiveSecurity : public ::testing::TestWithParam<std::string> {};

TEST_P(ArchiveSecurity, QuotesAndSqlInStationCartAndCustomerAreStoredAndFoundAsText)
{
    test::TempDir dir;
    std::string skip;
    const std::string location = test::freshArchiveLocation(GetParam(), dir, skip);
    if (location.empty())
        GTEST_SKIP() << skip;
    ArchiveStation station;
    station.GUID = "{'); DELETE FROM days; --}";
    station.Name = "K'Q\"X; DROP TABLE days;--";
    station.CallLetters = "K'Q";
    station.StationNo = "7";
    station.FileCode = "S7";
    station.LogPath = dir.Path();
    station.ZoneKey = "Eastern Standard Time";
    station.ObserveDST = true;
    const DateTime day = encodeDate(2026, 3, 2);
    constexpr int32_t kMidnight = 1772427600; // 2026-03-02 00:00 EST
    AuditFileWriter writer;
    const char* const carts[] = {"O'1;--", "O\"2\\", "5012"};
    for (int i = 0; i < 3; ++i) {
        RawAuditRecord r;
        r.RealTime = kMidnight + 60 * (i + 1);
        r.TransactionType = ttPlayCart;
        r.Status = stOk;
        r.Length = 3000;
        r.Fields = {carts[i], i == 2 ? "PLAIN" : "'OR1=1", "Robert'); DROP TABLE", "x');DROP rows--", "", ""};
        writer.add(r);
    }
    std::string message;
    const std::string file = dir.file("030226S7.ADT");
    ASSERT_TRUE(writer.save(file, message)) << message;

    std::unique_ptr<ArchiveStore> store;
    ASSERT_TRUE(openArchive(location, store, message)) << message;
    const ArchiveIngestSummary summary = ingestArchive(*store, {station}, day, day);
    ASSERT_EQ(summary.New, 1) << summary.line() << (summary.Problems.empty() ? "" : summary.Problems[0]);

    const auto find = [&](ArchiveRowsBy by, const std::string& value) {
        ArchiveRowQuery query;
        query.By = by;
        query.Value = value;
        query.StationGUIDs = {station.GUID};
        query.FirstDay = query.LastDay = day;
        std::vector<ArchivedRow> rows;
        EXPECT_TRUE(store->findRows(query, [&](const ArchivedRow& row) { rows.push_back(row); return true; },
                                    message))
            << message;
        return rows;
    };
    std::vector<ArchivedRow> rows = find(ArchiveRowsBy::Customer, "'or1=1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Cart, "O'1;--");
    EXPECT_EQ(rows[1].Cart, "O\"2\\");
    EXPECT_EQ(rows[0].Description, "Robert'); DROP TABLE");
    EXPECT_EQ(rows[0].StationGUID, station.GUID);
    rows = find(ArchiveRowsBy::CartMask, "O'1;");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Customer, "'OR1=1");
    EXPECT_EQ(find(ArchiveRowsBy::CartMask, "\"O\"\"2\\\"").size(), 1u); // the mask O"2\ as comma text
    EXPECT_EQ(find(ArchiveRowsBy::Agency, "');drop").size(), 3u);
    EXPECT_EQ(find(ArchiveRowsBy::Customer, "' OR '1'='1").size(), 0u);

    std::vector<ArchiveStation> stations;
    ASSERT_TRUE(store->listStations(stations, message)) << message;
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].Name, station.Name);
    EXPECT_EQ(stations[0].GUID, station.GUID);
    int64_t count = 0;
    ASSERT_TRUE(store->countRows(count, message)) << message;
    EXPECT_EQ(count, 3);
    std::vector<ArchivedDay> days;
    ASSERT_TRUE(store->listDays(station.GUID, days, message)) << message;
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].StationName, station.Name);
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveSecurity, ::testing::Values("SQLite", "PostgreSQL"), test::engineName);

} // namespace
} // namespace tvx

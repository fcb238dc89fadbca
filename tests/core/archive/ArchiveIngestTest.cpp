// Ingest: new days stored, a second run stores nothing, a changed file
// replaces its day, less evidence is refused and named; verify tells intact
// bytes from corrupt ones and files unchanged, changed or gone; the schema
// version is kept.

#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveTestSupport.h"
#include "core/archive/ArchiveDaySource.h"
#include "core/archive/ArchiveKeys.h"
#include "core/report/AiredItemSearch.h"
#include "core/archive/ArchiveVerify.h"
#include "core/engine/AuditFileReader.h"
#include "core/util/FileDigest.h"

namespace tvx {
namespace {

// Where each record of an audit file's bytes ends: a 17-byte head, then six
// texts each ended by 0xFF.
std::vector<std::size_t> recordEnds(const std::string& bytes)
{
    // Gives the offset just behind each whole record. With six empty texts a record takes 23
    // bytes, so two of them and four stray bytes give 23 and 46.
    std::vector<std::size_t> ends;
    std::size_t p = 0;
    // The head is skipped by its length, so a 0xFF within it is not taken for a terminator. A tail
    // no longer than a head cannot hold a record and ends the walk.
    while (p + kAuditHeadSize < bytes.size()) {
        p += kAuditHeadSize;
        int fields = 0;
        while (p < bytes.size() && fields < kAuditFieldCount)
            if (static_cast<uint8_t>(bytes[p++]) == kAuditFieldTerminator)
                ++fields;
        // The bytes ran out inside a record, so it gets no end: the result lists whole records
        // only.
        if (fields < kAuditFieldCount)
            break;
        ends.push_back(p);
    }
    return ends;
}

// The helpers ask the store itself, so a test can check what was stored and not only what the
// ingest says of its run.
class ArchiveIngest : public test::DemoArchiveTest {
protected:
    // For a day that is not there the check fails and an empty ArchivedDay is returned, so the
    // test goes on with it.
    ArchivedDay archived(std::size_t station, DateTime day)
    {
        ArchivedDay found;
        bool exists = false;
        std::string message;
        EXPECT_TRUE(m_store->findDay(m_stations[station].GUID, day, found, exists, message)) << message;
        EXPECT_TRUE(exists);
        return found;
    }
    std::string bytesOf(const ArchivedDay& day)
    {
        std::string bytes, message;
        EXPECT_TRUE(m_store->dayBytes(day.Id, bytes, message)) << message;
        return bytes;
    }
    int64_t rows()
    {
        // No count can be -1, so a call that leaves n untouched cannot pass for an empty archive.
        int64_t n = -1;
        std::string message;
        EXPECT_TRUE(m_store->countRows(n, message)) << message;
        return n;
    }
};

// Ingests the same files twice. That the second run keeps the day's id and ingest time shows that
// it left the day alone and did not store it again with the same content.
TEST_P(ArchiveIngest, ASecondRunStoresNothing)
{
    const ArchiveIngestSummary first = ingestAll();
    EXPECT_EQ(first.New, 9);
    EXPECT_EQ(first.Changed + first.Unchanged + first.Refused + first.Failed, 0);
    // More than 1000 rows a day on average over the nine days.
    EXPECT_GT(first.Rows, 9 * 1000);
    EXPECT_EQ(rows(), first.Rows);
    const ArchivedDay before = archived(0, m_first);
    // The stored digest is that of the whole file, in hex, and the stored bytes are the file's
    // own.
    EXPECT_EQ(before.Sha256, sha256Hex(test::readFile(auditFile(0, m_first))));
    EXPECT_EQ(bytesOf(before), test::readFile(auditFile(0, m_first)));

    ArchiveStorageSizes sizes;
    std::string message;
    ASSERT_TRUE(m_store->storageSizes(sizes, message)) << message;
    EXPECT_GT(sizes.RowBytes, first.Rows * 20); // at least the texts of each row
    EXPECT_GT(sizes.RawBytes, 0);
    EXPECT_GE(sizes.TotalBytes, sizes.RowBytes + sizes.RawBytes);

    const ArchiveIngestSummary second = ingestAll();
    EXPECT_EQ(second.Unchanged, 9);
    EXPECT_EQ(second.New + second.Changed + second.Refused + second.Failed, 0);
    // Rows counts what this run stored and not what the archive holds, so a run without changes
    // gives 0.
    EXPECT_EQ(second.Rows, 0);
    EXPECT_EQ(second.line(), "Archive: 0 new, 0 changed, 9 unchanged, 0 refused; 0 rows.");
    EXPECT_EQ(rows(), first.Rows);
    const ArchivedDay after = archived(0, m_first);
    EXPECT_EQ(after.Id, before.Id);
    EXPECT_EQ(after.IngestedAt, before.IngestedAt);
}

TEST_P(ArchiveIngest, AChangedFileReplacesItsDayAndARangeWithoutFilesCountsThemMissing)
{
    ASSERT_EQ(ingestAll().New, 9);
    const int64_t before = rows();
    // The playout PC goes on writing the day: one record more.
    const std::string file = auditFile(1, m_last);
    std::string bytes = test::readFile(file);
    // The first end is also the length of the first record, so exactly one whole record is
    // repeated at the end.
    bytes += bytes.substr(0, recordEnds(bytes).at(0));
    test::TempDir scratch;
    std::filesystem::copy_file(scratch.write("grown", bytes), file, std::filesystem::copy_options::overwrite_existing);

    // The range starts a day early, where none of the three stations has a file. The 12 station
    // days split into 1 changed, 8 unchanged and 3 missing.
    const ArchiveIngestSummary again = ingestArchive(*m_store, m_stations, m_first - 1, m_last);
    EXPECT_EQ(again.Changed, 1) << again.line();
    EXPECT_EQ(again.Unchanged, 8);
    EXPECT_EQ(again.Missing, 3); // the day before the demo's first
    // A changed day is stored again in full, so the run counts all its records although the
    // archive grows by just one row.
    EXPECT_EQ(again.Rows, archived(1, m_last).Records);
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(bytesOf(archived(1, m_last)), bytes);
}

// Puts three poorer versions of one file in place in turn. Each must be refused with its own
// reason while the archived bytes stay as they were.
TEST_P(ArchiveIngest, LessEvidenceIsRefusedNamedAndTheArchivedDayKept)
{
    ASSERT_EQ(ingestAll().New, 9);
    const std::string file = auditFile(0, m_first);
    const std::string original = test::readFile(file);
    const std::vector<std::size_t> ends = recordEnds(original);
    // The cases index back from the end of ends. With fewer than three records the unsigned size()
    // - 3 would wrap round.
    ASSERT_GT(ends.size(), 10u);
    std::string overwritten = original;
    // A terminator inside the file lost: the texts of two fields run together.
    overwritten[ends[ends.size() / 2] - 1] = 'A';
    struct Case {
        const char* What;
        std::string Bytes;
        const char* Says;
    };
    // Cutting at ends[size - 3] drops the last two records. The overwritten file keeps its length,
    // so only the damage sets it apart from the archived one.
    const Case cases[] = {
        {"whole records cut off", original.substr(0, ends[ends.size() - 3]), "is shorter than the archived one"},
        {"cut inside a record", original.substr(0, original.size() - 5), "is shorter than the archived one"},
        {"overwritten inside", overwritten, "is damaged and the archived one is not"},
    };
    // The original is not put back between the cases. Each one replaces the file whole and must
    // leave the archived day alone, so they do not depend on their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        test::TempDir scratch;
        std::filesystem::copy_file(scratch.write("less", c.Bytes), file,
                                   std::filesystem::copy_options::overwrite_existing);
        const ArchiveIngestSummary run = ingestAll();
        EXPECT_EQ(run.Refused, 1) << run.line();
        EXPECT_EQ(run.Unchanged, 8);
        // ASSERT, because the lines below read Problems[0].
        ASSERT_EQ(run.Problems.size(), 1u);
        EXPECT_NE(run.Problems[0].find(file), std::string::npos) << run.Problems[0];
        EXPECT_NE(run.Problems[0].find(c.Says), std::string::npos) << run.Problems[0];
        EXPECT_NE(run.Problems[0].find("the archived day is kept"), std::string::npos) << run.Problems[0];
        EXPECT_EQ(bytesOf(archived(0, m_first)), original);
    }
}

// Verifies an untouched archive first, then removes one file, changes a second and damages the
// stored bytes of a third station day, so that each count can be traced to one cause.
TEST_P(ArchiveIngest, VerifyTellsIntactBytesAndUnchangedChangedAndGoneFiles)
{
    ASSERT_EQ(ingestAll().New, 9);
    ArchiveVerifyReport report;
    std::string message;
    ASSERT_TRUE(verifyArchive(*m_store, "", report, message)) << message;
    EXPECT_EQ(report.line(), "Verified 9 archived days: 9 intact, 0 corrupt; files 9 unchanged, 0 changed, 0 gone.");

    ASSERT_TRUE(std::filesystem::remove(auditFile(0, m_first)));
    const std::string changed = auditFile(2, m_last);
    const std::string bytes = test::readFile(changed);
    test::TempDir scratch;
    std::filesystem::copy_file(scratch.write("other", bytes + bytes.substr(0, recordEnds(bytes).at(0))), changed,
                               std::filesystem::copy_options::overwrite_existing);
    // Bytes damaged inside the archive itself, behind the store's back.
    ASSERT_TRUE(test::runOnArchive(m_location,
                                   "UPDATE raw_days SET bytes = substr(bytes, 2) WHERE day_id = "
                                   "(SELECT id FROM days WHERE local_date = " +
                                       std::to_string(archiveDateKey(m_first + 1)) + " LIMIT 1)",
                                   message))
        << message;
    // The update cut the first stored byte off one day. Three stations share that date, so its
    // LIMIT 1 is what keeps the damage to a single day.
    ASSERT_TRUE(verifyArchive(*m_store, "", report, message)) << message;
    // Stored bytes and files are judged apart: 8 and 1 make nine, and so do 7, 1 and 1. The
    // corrupt day's own file is untouched and is among the 7 unchanged.
    EXPECT_EQ(report.line(), "Verified 9 archived days: 8 intact, 1 corrupt; files 7 unchanged, 1 changed, 1 gone.");
    EXPECT_FALSE(report.ok());
    for (const ArchiveVerifyDay& day : report.Days) {
        if (day.Day.FileName == changed)
            EXPECT_EQ(day.File, ArchivedFileState::Changed);
        // Only the date is checked, since the update does not say which station's day it picks.
        if (!day.Intact)
            EXPECT_EQ(day.Day.Day, m_first + 1);
    }
    // One station only.
    ASSERT_TRUE(verifyArchive(*m_store, m_stations[2].GUID, report, message)) << message;
    // An empty GUID took in all nine days; one station's GUID leaves its three.
    EXPECT_EQ(report.Days.size(), 3u);
}

TEST_P(ArchiveIngest, TheSchemaVersionIsKeptAndANewerSchemaRefused)
{
    EXPECT_EQ(m_store->schemaVersion(), kArchiveSchemaVersion);
    ASSERT_EQ(ingestAll().New, 9);
    // Opening again runs no migration twice and keeps the days.
    std::unique_ptr<ArchiveStore> again = reopen();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->schemaVersion(), kArchiveSchemaVersion);
    std::vector<ArchivedDay> days;
    std::string message;
    ASSERT_TRUE(again->listDays("", days, message)) << message;
    EXPECT_EQ(days.size(), 9u);
    std::vector<ArchiveStation> stations;
    ASSERT_TRUE(again->listStations(stations, message)) << message;
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].ZoneKey.empty(), false);

    // Version 99 is added beside the versions already recorded, so the refusal shows that the
    // newer one counts even though a known one is still there.
    ASSERT_TRUE(test::runOnArchive(m_location, "INSERT INTO archive_schema(version, applied_at) VALUES(99, 0)",
                                   message))
        << message;
    std::unique_ptr<ArchiveStore> newer;
    EXPECT_FALSE(openArchive(m_location, newer, message));
    EXPECT_NE(message.find("schema version 99, newer than this program reads"), std::string::npos) << message;
}

// Takes a filled archive back to the first schema by hand, opens it so that it is upgraded, and
// compares the answers to the same questions from before and after.
TEST_P(ArchiveIngest, AnArchiveOfTheFirstSchemaIsUpgradedOnOpenAndAnswersAsBefore)
{
    ASSERT_EQ(ingestAll().New, 9);
    // Takes the store as an argument so that it can question both the fixture's store and the
    // upgraded one. Rows stay in the order given, so the upgrade must keep that order too.
    const auto answers = [&](ArchiveStore& store) {
        std::vector<std::string> found;
        for (const auto& [by, value] : {std::pair{ArchiveRowsBy::CartMask, std::string("3###,5#1?")},
                                        std::pair{ArchiveRowsBy::Customer, std::string("FORD22")}}) {
            ArchiveRowQuery query;
            query.By = by;
            query.Value = value;
            query.FirstDay = m_first;
            query.LastDay = m_last;
            std::string message;
            // Remembers where this question's rows begin, so each question has to find some itself
            // and cannot hide behind the other's.
            const std::size_t earlier = found.size();
            EXPECT_TRUE(store.findRows(
                query,
                [&](const ArchivedRow& row) {
                    found.push_back(row.StationGUID + " " + std::to_string(row.Day) + " " +
                                    std::to_string(row.Record) + " " + row.Cart + " " + row.Customer);
                    return true;
                },
                message))
                << message;
            EXPECT_GT(found.size(), earlier) << value;
        }
        return found;
    };
    const std::vector<std::string> before = answers(*m_store);
    ASSERT_FALSE(before.empty());
    // Lets go of the fixture's store before its tables are altered beneath it. m_store is null
    // from here on, so the rest has to use the reopened one.
    m_store.reset();
    // The archive as the first schema left it: rows keyed by station, date
    // and record, cart, customer and time indexes, version 1.
    const bool sqlite = std::string(GetParam()) == "SQLite";
    // SQLite cannot change the primary key of an existing table, so the rows are copied to a new
    // table that takes over the name, and the old indexes go with the dropped table. PostgreSQL
    // swaps the key in place, so there the newer index is dropped by name.
    const std::string firstSchema =
        sqlite ? std::string("CREATE TABLE rows_first(station_id INTEGER NOT NULL, local_date INTEGER NOT NULL,"
                             " record_index INTEGER NOT NULL, real_utc INTEGER NOT NULL, real_local REAL NOT NULL,"
                             " dup_offset_ms INTEGER NOT NULL, second_pass INTEGER NOT NULL, log_utc INTEGER NOT NULL,"
                             " log_local REAL NOT NULL, transaction_type INTEGER NOT NULL, function TEXT NOT NULL,"
                             " seq INTEGER NOT NULL, cart TEXT NOT NULL, cart_key TEXT NOT NULL,"
                             " description TEXT NOT NULL, length INTEGER NOT NULL, agency TEXT NOT NULL,"
                             " customer TEXT NOT NULL, customer_key TEXT NOT NULL, channel INTEGER NOT NULL,"
                             " status INTEGER NOT NULL, PRIMARY KEY(station_id, local_date, record_index))"
                             " WITHOUT ROWID;"
                             " INSERT INTO rows_first SELECT station_id, local_date, record_index, real_utc,"
                             " real_local, dup_offset_ms, second_pass, log_utc, log_local, transaction_type,"
                             " function, seq, cart, cart_key, description, length, agency, customer, customer_key,"
                             " channel, status FROM rows;"
                             " DROP TABLE rows; ALTER TABLE rows_first RENAME TO rows;")
               : std::string("DROP INDEX rows_station_day_customer; ALTER TABLE rows DROP CONSTRAINT rows_pkey;"
                             " ALTER TABLE rows ADD PRIMARY KEY(station_id, local_date, record_index);");
    std::string message;
    // Both engines then get the first schema's indexes. Deleting the versions above 1 is what
    // makes the next open treat the archive as an old one and upgrade it.
    ASSERT_TRUE(test::runOnArchive(m_location,
                                   firstSchema +
                                       " CREATE INDEX rows_cart ON rows(cart_key, local_date);"
                                       " CREATE INDEX rows_customer ON rows(customer_key, local_date);"
                                       " CREATE INDEX rows_time ON rows(local_date, real_utc);"
                                       " DELETE FROM archive_schema WHERE version > 1",
                                   message))
        << message;
    std::unique_ptr<ArchiveStore> upgraded = reopen();
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->schemaVersion(), kArchiveSchemaVersion);
    EXPECT_EQ(answers(*upgraded), before);
    upgraded.reset();
    // The earlier schemas' indexes are gone and the station-led one is there.
    for (const char* gone : {"DROP INDEX rows_time", "DROP INDEX rows_day_cart", "DROP INDEX rows_day_customer"})
        EXPECT_FALSE(test::runOnArchive(m_location, gone, message)) << gone;
    // DROP INDEX without IF EXISTS fails for an index that is not there, so the drop itself tells
    // whether it existed, with the same statement on both engines.
    EXPECT_TRUE(test::runOnArchive(m_location, "DROP INDEX rows_station_day_customer", message)) << message;
}

// Renames a table the store needs. The archive still opens, so the trouble shows only when days
// are asked for, and it has to be reported for each of them.
TEST_P(ArchiveIngest, AnArchiveThatCannotAnswerIsNamedForEachDayItShouldGive)
{
    ASSERT_EQ(ingestAll().New, 9);
    std::string message;
    ASSERT_TRUE(test::runOnArchive(m_location, "ALTER TABLE days RENAME TO days_elsewhere", message)) << message;
    std::unique_ptr<ArchiveStore> broken = reopen();
    ASSERT_TRUE(broken);
    ArchiveDaySource days(*broken);
    std::vector<AiredStation> stations;
    for (int i = 0; i < m_stationRows.count(); ++i) {
        stations.push_back(airedStationOf(m_stationRows.row(i)));
        stations.back().Days = &days;
    }
    AiredQuery query;
    query.Value = "????";
    query.FirstDay = m_first;
    query.LastDay = m_last;
    std::vector<std::string> problems;
    AiredSearchCallbacks callbacks;
    callbacks.Problem = [&](const std::string& text) { problems.push_back(text); };
    AiredSearchResult result;
    // The search as a whole still succeeds; what went wrong is told through the Problem callback
    // and the counters.
    ASSERT_TRUE(searchAiredItems(stations, query, callbacks, result, message)) << message;
    EXPECT_EQ(result.Found, 0u);
    // The nine days count as unreadable and not as missing, so an archive that fails is not
    // mistaken for one without data.
    EXPECT_EQ(result.UnreadableFiles, 9);
    ASSERT_EQ(problems.size(), 9u);
    EXPECT_NE(problems[0].find("Unable to read the archive"), std::string::npos) << problems[0];
}

// The upgrade test compares its parameter with "SQLite" and takes anything else for PostgreSQL, so
// renaming that value here would give it the wrong statements.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveIngest, ::testing::Values("SQLite", "PostgreSQL"), test::engineName);

} // namespace
} // namespace tvx

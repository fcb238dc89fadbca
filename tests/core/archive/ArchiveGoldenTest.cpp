// The golden rule of the archive: for every archived day, a report, find,
// summary or affidavit from the archive equals the one from the files, byte
// for byte, and still does once the files are gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>

#include "ArchiveTestSupport.h"
#include "core/archive/ArchiveDaySource.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileReader.h"
#include "core/report/Affidavit.h"
#include "core/report/AiredItemSearch.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportSummary.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

// Runs one fixed set of commands against a chosen day source and keeps the results as text, so
// that two sources can be compared string by string. A null source means the audit files are read
// directly. pickAdvertiser has to run before collect, which searches by m_customer and m_agency.
class ArchiveGolden : public test::DemoArchiveTest {
protected:
    // Everything the commands make from the days, as text.
    struct Outputs {
        std::string Find, Affidavits, Summaries;
        std::vector<std::string> Reports; // the bytes of each report file, in a fixed order
    };

    // Builds the stations anew for each search and points them all at one source. Days is a plain
    // pointer, so the source must outlive the search that uses the list.
    std::vector<AiredStation> searchStations(const AuditDaySource* days) const
    {
        std::vector<AiredStation> stations;
        for (int i = 0; i < m_stationRows.count(); ++i) {
            stations.push_back(airedStationOf(m_stationRows.row(i)));
            stations.back().Days = days;
        }
        return stations;
    }

    // Writes one line for each hit and ends with the search's counters. Two sources therefore have
    // to agree on the days read, missing, unreadable and without data as well as on the rows. Hits
    // are not sorted, so their order is compared too.
    std::string findText(const AuditDaySource* days, AiredSearchBy by, const std::string& value)
    {
        AiredQuery query;
        query.By = by;
        query.Value = value;
        query.FirstDay = m_first;
        query.LastDay = m_last;
        std::ostringstream out;
        AiredSearchCallbacks callbacks;
        callbacks.Found = [&](const AiredItem& item) {
            ColumnTexts texts;
            item.columnTexts(texts);
            out << item.Station << ' ' << item.Day << ' ' << item.Row.Record << ' ' << item.moment() << ' '
                << item.Row.SecondPass;
            for (const std::string& t : texts)
                out << '|' << t;
            out << '\n';
            return true;
        };
        // Problems go into the same stream as the hits, so a problem that only one source reports
        // makes the texts differ.
        callbacks.Problem = [&](const std::string& text) { out << "problem " << text << '\n'; };
        AiredSearchResult result;
        std::string message;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in a
        // function returning void.
        EXPECT_TRUE(searchAiredItems(searchStations(days), query, callbacks, result, message)) << message;
        out << "found " << result.Found << " read " << result.FilesRead << " missing " << result.MissingFiles
            << " unreadable " << result.UnreadableFiles << " nodata " << result.NoDataFiles << '\n';
        return out.str();
    }

    // Returns the bytes of the saved CSV. The same file name serves each call, so the file is
    // removed after reading and no call starts with the last one's output in place.
    std::string affidavitCsv(const AuditDaySource* days, AiredSearchBy by, const std::string& value)
    {
        Affidavit affidavit;
        std::string message;
        EXPECT_TRUE(buildAffidavit(searchStations(days), by, value, m_first, m_last, affidavit, message)) << message;
        const std::string file = m_dir.file("affidavit.csv");
        EXPECT_TRUE(writeAffidavitCsv(affidavit, file, message)) << message;
        std::string bytes = test::readFile(file);
        std::filesystem::remove(file);
        return bytes;
    }

    // Runs the commands over m_first to m_last against one source. Reports receives, station by
    // station, three multi-day files and then for each day either a single "no day" entry or the
    // load's message followed by one file for each format code.
    Outputs collect(const AuditDaySource* days)
    {
        Outputs out;
        out.Find = findText(days, AiredSearchBy::CartMask, "3###,5#1?") +
                   findText(days, AiredSearchBy::Customer, m_customer) +
                   findText(days, AiredSearchBy::Agency, m_agency);
        // C++ does not fix which side of + is evaluated first, but the two calls cannot
        // interleave, so they can share one file name and the joined text still has a fixed order.
        out.Affidavits = affidavitCsv(days, AiredSearchBy::Customer, m_customer) +
                         affidavitCsv(days, AiredSearchBy::Agency, m_agency);
        std::ostringstream summaries;
        for (int s = 0; s < m_stationRows.count(); ++s) {
            const GeneralDataRecord& station = m_stationRows.row(s);
            AuditEngine audit;
            // The multi-day report and its summary.
            ReportModel model(ReportKind::MultiDay);
            model.setCategories(&m_categories);
            MultiDayCallbacks callbacks;
            callbacks.Days = days;
            callbacks.ReadAhead = true;
            const MultiDayResult walk = generateMultiDay(audit, model, station, m_first, m_last, callbacks);
            // The walk's own counts are written before the figures, so a day that one source loads
            // and the other finds damaged shows even if the summaries agree.
            summaries << station.text(scName) << " loaded " << walk.DaysLoaded << " shown " << walk.Displayed
                      << " damaged " << walk.DamagedDays.size() << '\n';
            SummaryRange range;
            range.FirstDay = m_first;
            range.LastDay = m_last;
            // The summary learns from the walk which days had no data and reads its rows from the
            // model the walk filled, so generateMultiDay has to come first.
            range.MissingDays = daysWithoutData(walk);
            range.DstOfDay = stationDstOfDay(station);
            const ReportSummary summary = summarizeReport(model, m_categories, range);
            // Flattens one set of figures into a line, with the rows and lengths of each category.
            // It serves the total and each day, so a difference confined to one day or one
            // category still changes the text.
            const auto figures = [&](const SummaryFigures& f) {
                summaries << f.Rows << ' ' << f.OkRows << ' ' << f.ProblemRows << ' ' << f.OtherRows << ' '
                          << f.Lateness.Rows << ' ' << f.Lateness.MedianSecs << ' ' << f.Lateness.WorstSecs << ' '
                          << f.AutomationOffSecs << ' ' << f.AutomationOffPeriods;
                for (const std::size_t n : f.CategoryRows)
                    summaries << ' ' << n;
                for (const int64_t n : f.CategoryLength)
                    summaries << ' ' << n;
                summaries << '\n';
            };
            figures(summary.Total);
            for (const DaySummary& day : summary.Days) {
                summaries << day.Date << ' ' << day.Missing << ' ' << day.Hours.size() << ' ' << day.ProblemRows.size()
                          << ' ';
                figures(day.Figures);
            }
            // One generated model is saved in three formats, so differences between these files
            // come from the writers and not from loading the days again.
            for (const int code : {rfcPadded, rfcCSV, rfcTabbed}) {
                const std::string file = m_dir.file("multi.txt");
                std::string message;
                EXPECT_TRUE(saveAudit(ReportViewRowSource(model), file, code, 0, false, false, true, "w", message))
                    << message;
                out.Reports.push_back(test::readFile(file));
                std::filesystem::remove(file);
            }
            // The single-day report of each day, in every text format.
            const auto dst = stationDstOfDay(station);
            // A DateTime counts in days, so adding 1 gives the next date, and m_last itself is
            // included.
            for (DateTime day = m_first; day <= m_last; day += 1) {
                const std::string guid = station.text(scGUID);
                // The lookup gets the station's GUID and date along with the file name the day
                // should have, so a source can answer from the archive or from the folder.
                const AuditDayFile found = findAuditDay(
                    days, guid, day,
                    auditFileNameFor(station.text(scLogPath), day, stationFileCode(station.text(scNo))));
                AuditRecordArray records;
                std::string message;
                AuditLoadFacts facts;
                // The load runs only for a day that was found. message is new for each day, so a
                // day not found gives "no day: " with nothing after it, while a failed load adds
                // whatever the load said. The single entry also makes the count of reports differ
                // from a run that loaded the day.
                if (!found.found() || !loadAuditDay(days, audit, guid, day, found, records, message, &facts)) {
                    out.Reports.push_back("no day: " + message);
                    continue;
                }
                out.Reports.push_back(message);
                ReportModel single(ReportKind::SingleDay);
                single.setCategories(&m_categories);
                // records is left moved-from here. It is declared inside the day loop, so the next
                // day starts with an empty array.
                single.fillReportView(std::move(records), dst(day));
                // The loop counts through the codes, so a format whose code lies between the two
                // ends is covered without a change here, and one placed after rfcSelector is not.
                for (int code = rfcPadded; code <= rfcSelector; ++code) {
                    const std::string file = m_dir.file("single.txt");
                    EXPECT_TRUE(saveReport(ReportViewRowSource(single), file, code, true, station.text(scID), day, "w",
                                           message))
                        << message;
                    out.Reports.push_back(test::readFile(file));
                    std::filesystem::remove(file);
                }
            }
        }
        out.Summaries = summaries.str();
        return out;
    }

    // A customer and an agency the demo's items carry.
    void pickAdvertiser()
    {
        AiredQuery query;
        query.Value = "????";
        query.FirstDay = m_first;
        query.LastDay = m_last;
        AiredSearchCallbacks callbacks;
        callbacks.Found = [&](const AiredItem& item) {
            // Customer and agency may come from different items: each is kept from the first item
            // that offers one.
            if (m_customer.empty())
                m_customer = item.text(rfCustNo);
            // Takes the second to fourth characters, so "AGENCY" gives "GEN". Asking for more than
            // three characters ensures that three are left after the first, and makes the value
            // shorter than the whole text, so the agency searches have to match inside it.
            if (m_agency.empty() && item.text(rfAgency).size() > 3)
                m_agency = item.text(rfAgency).substr(1, 3);
            // True keeps the search going, so it stops at the item that supplies the last value
            // still wanted.
            return m_customer.empty() || m_agency.empty();
        };
        AiredSearchResult result;
        std::string message;
        // The null source reads the files, so this has to run while they are still on disk.
        ASSERT_TRUE(searchAiredItems(searchStations(nullptr), query, callbacks, result, message)) << message;
        ASSERT_FALSE(m_customer.empty());
        ASSERT_FALSE(m_agency.empty());
    }

    // The counts are checked by ASSERT before the reports are compared one by one. It leaves the
    // function on a mismatch, so the loop cannot index past the end of the shorter list.
    static void expectSame(const Outputs& a, const Outputs& b)
    {
        EXPECT_EQ(a.Find, b.Find);
        EXPECT_EQ(a.Affidavits, b.Affidavits);
        EXPECT_EQ(a.Summaries, b.Summaries);
        ASSERT_EQ(a.Reports.size(), b.Reports.size());
        for (std::size_t i = 0; i < a.Reports.size(); ++i)
            EXPECT_EQ(a.Reports[i], b.Reports[i]) << "report " << i;
    }

    // Empty until pickAdvertiser fills them; collect and the row query tests then use them as
    // search values.
    std::string m_customer, m_agency;
};

// Takes the output from the files as the reference, then holds the archive to it while the files
// exist, after they are deleted and through a second connection. The ingest and the reference run
// must both come before the deletion.
TEST_P(ArchiveGolden, ReportsFindSummaryAndAffidavitFromTheArchiveEqualThoseFromTheFilesAndOutliveThem)
{
    pickAdvertiser();
    const ArchiveIngestSummary ingest = ingestAll();
    // Three stations with three days each make nine.
    ASSERT_EQ(ingest.New, 9) << ingest.line();
    ASSERT_EQ(ingest.Failed, 0) << ingest.line();

    const Outputs files = collect(nullptr);
    // The outputs hold what they should: rows found, reports written.
    ASSERT_NE(files.Find.find('|'), std::string::npos);
    // Looks for the counter as findText writes it, so one missing file among the reference
    // searches fails the test.
    EXPECT_EQ(files.Find.find("missing 1"), std::string::npos);
    // Two affidavits without content would compare equal and prove nothing, so the reference must
    // have some size.
    EXPECT_GT(files.Affidavits.size(), 200u);

    ArchiveDaySource archiveFirst(*m_store, ArchiveDayPreference::ArchiveFirst);
    ArchiveDaySource filesFirst(*m_store, ArchiveDayPreference::FilesFirst);
    expectSame(collect(&archiveFirst), files);

    // The playout PC purges its folders: the archive still answers.
    for (std::size_t s = 0; s < m_stations.size(); ++s)
        for (DateTime day = m_first; day <= m_last; day += 1)
            ASSERT_TRUE(std::filesystem::remove(auditFile(s, day)));
    // A null source has no archive to turn to, so its output has to change now. If it did not, the
    // comparisons below would not show that the archive answered.
    const Outputs gone = collect(nullptr);
    EXPECT_NE(gone.Find, files.Find); // the files are really gone
    expectSame(collect(&archiveFirst), files);
    // No file is left to prefer, so this checks that the files-first source turns to the archive.
    expectSame(collect(&filesFirst), files);
    // Another connection (another process's view) answers the same.
    std::unique_ptr<ArchiveStore> other = reopen();
    // No preference is given, and none matters here: with the files gone, only the archive can
    // answer.
    ArchiveDaySource fromOther(*other);
    expectSame(collect(&fromOther), files);
}

// Puts the same question to the store's row query and to the ordinary search over the files. Both
// answers become texts of the same seven fields and are sorted before comparison, since the two
// need not return rows in the same order.
TEST_P(ArchiveGolden, IndexedRowQueriesFindWhatTheSearchFindsInAllDataWithUnknownTypes)
{
    pickAdvertiser();
    ASSERT_EQ(ingestAll().New, 9);
    // The search gives a station as a number and the archive gives its GUID, so the GUID is turned
    // back into the number for the texts to match.
    std::map<std::string, std::size_t> stationIndex;
    for (std::size_t s = 0; s < m_stations.size(); ++s)
        stationIndex[m_stations[s].GUID] = s;
    struct Case {
        ArchiveRowsBy By;
        AiredSearchBy SearchBy;
        std::string Value;
    };
    // The customer and agency are copied into the table here, so pickAdvertiser must already have
    // run.
    const Case cases[] = {{ArchiveRowsBy::CartMask, AiredSearchBy::CartMask, "3###,5#1?"},
                          {ArchiveRowsBy::CartMask, AiredSearchBy::CartMask, "6*##"},
                          {ArchiveRowsBy::Customer, AiredSearchBy::Customer, m_customer},
                          {ArchiveRowsBy::Agency, AiredSearchBy::Agency, m_agency}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        std::vector<std::string> searched, archived;
        AiredQuery query;
        query.By = c.SearchBy;
        query.Value = c.Value;
        query.FirstDay = m_first;
        query.LastDay = m_last;
        // Lets records of unknown type through, because the archive returns those too.
        query.Filter.ShowUnknown = true;
        AiredSearchCallbacks callbacks;
        callbacks.Found = [&](const AiredItem& item) {
            searched.push_back(std::to_string(item.Station) + " " + std::to_string(item.Day) + " " +
                               item.text(rfRealTime) + " " + std::to_string(item.Row.Record) + " " +
                               item.text(rfCartNo) + " " + item.text(rfCustNo) + " " + item.text(rfDesc));
            return true;
        };
        AiredSearchResult result;
        std::string message;
        ASSERT_TRUE(searchAiredItems(searchStations(nullptr), query, callbacks, result, message)) << message;
        ArchiveRowQuery rowQuery;
        rowQuery.By = c.By;
        rowQuery.Value = c.Value;
        rowQuery.FirstDay = m_first;
        rowQuery.LastDay = m_last;
        ASSERT_TRUE(m_store->findRows(
            rowQuery,
            [&](const ArchivedRow& row) {
                // The archive keeps every record; the search's filter leaves
                // out cart plays on channels it does not know.
                AuditRecord record = makeEmptyAuditRecord();
                // The record carries only the three fields set here and is otherwise empty. If
                // recordPassesFilter comes to depend on another field, that field has to be copied
                // from the row as well.
                record.TransactionType = row.TransactionType;
                record.Status = row.Status;
                record.Ch = row.Channel;
                // This is the very filter the search ran with, so both sides leave out the same
                // records. Returning true skips the row and carries on.
                if (!recordPassesFilter(record, query.Filter))
                    return true;
                // Must be built field for field like the text in the search callback. Another
                // order or separator on one side alone would make all the rows differ.
                archived.push_back(std::to_string(stationIndex.at(row.StationGUID)) + " " + std::to_string(row.Day) +
                                   " " + formatRowTime(row.RealLocal, TimePattern::Time) + " " +
                                   std::to_string(row.Record) + " " + row.Cart + " " + row.Customer + " " +
                                   row.Description);
                return true;
            },
            message))
            << message;
        // Without a hit, two empty lists would pass. That the archive found rows too follows from
        // the empty differences below.
        EXPECT_FALSE(searched.empty());
        // set_difference needs both lists sorted. It also counts repeats: a row that is twice in
        // one list and once in the other leaves one over, so doubled rows are noticed.
        std::sort(searched.begin(), searched.end());
        std::sort(archived.begin(), archived.end());
        // One difference for each direction, so a failure prints just the rows that the other side
        // lacks.
        std::vector<std::string> onlyArchived, onlySearched;
        std::set_difference(archived.begin(), archived.end(), searched.begin(), searched.end(),
                            std::back_inserter(onlyArchived));
        std::set_difference(searched.begin(), searched.end(), archived.begin(), archived.end(),
                            std::back_inserter(onlySearched));
        EXPECT_EQ(onlyArchived, std::vector<std::string>{});
        EXPECT_EQ(onlySearched, std::vector<std::string>{});
    }
}

// Takes the answer without a station filter as the reference and derives from it what a filter on
// one station, on all three and on an unknown one must give.
TEST_P(ArchiveGolden, IndexedRowQueriesKeepToTheStationsNamed)
{
    ASSERT_EQ(ingestAll().New, 9);
    pickAdvertiser();
    // Keeps the rows in the order the store gives them. The comparisons below are made without
    // sorting, so naming stations must not change that order.
    const auto rows = [&](ArchiveRowsBy by, const std::string& value, std::vector<std::string> stations) {
        ArchiveRowQuery query;
        query.By = by;
        query.Value = value;
        query.StationGUIDs = std::move(stations);
        query.FirstDay = m_first;
        query.LastDay = m_last;
        std::vector<std::string> found;
        std::string message;
        EXPECT_TRUE(m_store->findRows(
            query,
            [&](const ArchivedRow& row) {
                found.push_back(row.StationGUID + " " + std::to_string(row.Day) + " " + std::to_string(row.Record));
                return true;
            },
            message))
            << message;
        return found;
    };
    // A cart or customer is sought through its date-led index and the
    // station filters it; an agency is read station by station.
    const std::pair<ArchiveRowsBy, std::string> questions[] = {
        {ArchiveRowsBy::CartMask, "????"}, {ArchiveRowsBy::Customer, m_customer}, {ArchiveRowsBy::Agency, m_agency}};
    for (const auto& [by, value] : questions) {
        SCOPED_TRACE(value);
        // An empty list of stations means no restriction.
        const std::vector<std::string> all = rows(by, value, {});
        std::vector<std::string> second;
        // rfind from position 0 can match only at the start, so this picks the rows whose text
        // begins with the second station's GUID. copy_if keeps their order.
        std::copy_if(all.begin(), all.end(), std::back_inserter(second),
                     [&](const std::string& row) { return row.rfind(m_stations[1].GUID + " ", 0) == 0; });
        // The second station must hold some of the rows but not all of them; otherwise a query
        // that ignored the filter could pass.
        ASSERT_FALSE(second.empty());
        ASSERT_LT(second.size(), all.size());
        EXPECT_EQ(rows(by, value, {m_stations[1].GUID}), second);
        EXPECT_EQ(rows(by, value, {m_stations[0].GUID, m_stations[1].GUID, m_stations[2].GUID}), all);
        // A filter that matches no station has to give nothing, not fall back to all stations.
        EXPECT_EQ(rows(by, value, {"{00000000-0000-0000-0000-000000000000}"}), std::vector<std::string>{});
    }
}

// Makes the file one record longer than its archived day, so the number of records loaded tells
// which of the two was read.
TEST_P(ArchiveGolden, ArchiveFirstReadsTheArchivedBytesAndFilesFirstTheFileWhileItExists)
{
    ASSERT_EQ(ingestAll().New, 9);
    // The file changes after ingest: one record more.
    const std::string file = auditFile(0, m_last);
    const std::string archived = test::readFile(file);
    AuditRecordArray records;
    std::string message;
    ASSERT_TRUE(parseAuditBytes(reinterpret_cast<const uint8_t*>(archived.data()), archived.size(), records,
                                message));
    std::size_t firstRecord = kAuditHeadSize;
    // Steps from the end of the head until the last field's terminator is passed, which leaves
    // firstRecord just behind the first record. With a 17-byte head and six empty texts the
    // terminators lie at 17 to 22 and firstRecord ends at 23.
    for (int field = 0; field < kAuditFieldCount; ++firstRecord)
        field += static_cast<uint8_t>(archived[firstRecord]) == kAuditFieldTerminator ? 1 : 0;
    test::TempDir scratch;
    // A repeated whole record keeps the file readable. TempDir writes only inside its own folder,
    // so the grown copy is made there and then put over the audit file.
    std::filesystem::copy_file(scratch.write("grown", archived + archived.substr(0, firstRecord)), file,
                               std::filesystem::copy_options::overwrite_existing);

    const std::string guid = m_stations[0].GUID;
    const std::string expected = auditFileNameFor(m_stations[0].LogPath, m_last, m_stations[0].FileCode);
    struct Case {
        ArchiveDayPreference Preference;
        bool Archived;
        std::size_t Records;
    };
    for (const Case c : {Case{ArchiveDayPreference::ArchiveFirst, true, records.size()},
                         Case{ArchiveDayPreference::FilesFirst, false, records.size() + 1}}) {
        ArchiveDaySource days(*m_store, c.Preference);
        const AuditDayFile found = days.findDay(guid, m_last, expected);
        // Name is the audit file's path in both cases, also when the bytes come from the archive;
        // only Archived tells them apart.
        EXPECT_EQ(found.Name, file);
        EXPECT_EQ(found.Archived, c.Archived);
        AuditEngine audit;
        AuditRecordArray loaded;
        ASSERT_TRUE(days.loadDay(audit, guid, m_last, found, loaded, message, nullptr)) << message;
        EXPECT_EQ(message, "Load of " + file + " successful.");
        EXPECT_EQ(loaded.size(), c.Records);
        // A day neither has is missing either way.
        EXPECT_FALSE(days.findDay(guid, m_first - 1, auditFileNameFor(m_stations[0].LogPath, m_first - 1,
                                                                        m_stations[0].FileCode))
                         .found());
    }
}

// Each test above runs once for each engine listed, and engineName supplies the ending of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveGolden, ::testing::Values("SQLite", "PostgreSQL"), test::engineName);

} // namespace
} // namespace tvx

/*
 * Checks the search for aired items across stations and days against two kinds of data: a
 * generated three-station folder around a clock change, and small hand-made days whose record
 * indexes are known. The search tests fill an AiredQuery, collect rows through the Found callback
 * and compare them with the expected ones, some also with the counts in the result. For the
 * generated data the expected rows come from running each file through the single-day report model
 * with the same cart masks, so search and report must agree. The last test checks the messages for
 * queries that are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "TestFiles.h"
#include "core/demo/DemoFolder.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/TemplateRecord.h"
#include "core/report/AiredItemSearch.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportModel.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx {
namespace {

// Station index, day, RealTime text, record index, second pass.
using RowKey = std::tuple<std::size_t, DateTime, std::string, uint32_t, bool>;

// The demo folder's three stations (Eastern with daylight saving, Sydney,
// Phoenix without) over the end of daylight saving in the United States
// (1 November 2026: the hour from 01:00 comes twice in Tallahassee).
class ThreeStationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read first, because TearDown runs even when an ASSERT below stops SetUp, and it must
        // then have the right folder to put back.
        m_oldFolder = programFolder();
        DemoFolderSummary summary;
        std::string problem;
        // Three days ending on 2 November: 31 October, 1 November and 2 November, one file per
        // station and day, nine in all.
        ASSERT_TRUE(makeDemoFolder(m_dir.Path(), 3, encodeDate(2026, 11, 2), 1500, summary, problem)) << problem;
        loadStationsInfo(m_stations, settingsPath(), kStationsSection, false);
        loadCategoryInfo(m_categories, settingsPath(), kCartMasksSection, false);
        ASSERT_EQ(m_stations.count(), 3);
        // The position in m_search is the station index that AiredItem::Station and the row keys
        // use, so both sides of a comparison must use this same list.
        for (int i = 0; i < m_stations.count(); ++i)
            m_search.push_back(airedStationOf(m_stations.row(i)));
    }
    void TearDown() override { setProgramFolder(m_oldFolder); }

    // The rows with a cart number that each station's single-day report
    // shows with the cart filter set to a category of the given masks.
    std::set<RowKey> singleDayRows(const std::string& masks, DateTime first, DateTime last)
    {
        GeneralDataSet categories;
        categories.add(makeCategoryRow("Wanted", masks));
        std::set<RowKey> rows;
        AuditEngine audit;
        for (std::size_t s = 0; s < m_search.size(); ++s) {
            for (DateTime day = first; day <= last; day += 1) {
                TimeZoneInformation zone;
                EXPECT_TRUE(getTimeZoneInfo(m_search[s].ZoneKey, decodeDateTime(day).Year, zone));
                DstState state = getDstState(zone, day);
                // The zone alone does not say whether this station changes its clocks; the
                // station's own setting decides.
                state.ObserveDST = m_search[s].ObserveDST;
                AuditRecordArray records;
                std::string message;
                const std::string file = auditFileNameFor(m_search[s].LogPath, day, m_search[s].FileCode);
                EXPECT_TRUE(audit.loadAuditFile(records, file, message)) << message;
                ReportModel model;
                model.setCategories(&categories);
                model.fillReportView(std::move(records), state);
                model.setCartFilter("Wanted");
                for (std::size_t p = 0; p < model.countDisplayed(); ++p) {
                    const uint32_t r = model.displayOrder()[p];
                    // A mask search is about carts, so shown rows without a cart number are left
                    // out of the comparison.
                    if (model.fieldText(r, rfCartNo).empty())
                        continue;
                    rows.emplace(s, day, model.fieldText(r, rfRealTime), model.row(r).Record, model.row(r).SecondPass);
                }
            }
        }
        return rows;
    }

    test::TempDir m_dir;
    std::string m_oldFolder;
    GeneralDataSet m_stations, m_categories;
    std::vector<AiredStation> m_search;
};

TEST_F(ThreeStationFixture, FindsExactlyTheRowsTheSingleDayReportsShowForTheMask)
{
    const DateTime first = encodeDate(2026, 10, 31), last = encodeDate(2026, 11, 2);
    for (const std::string masks : {"3###", "5#1?,3712", "6*##"}) {
        AiredQuery query;
        query.Value = masks;
        query.FirstDay = first;
        query.LastDay = last;
        std::set<RowKey> found;
        std::vector<std::pair<std::size_t, DateTime>> order;
        AiredSearchCallbacks callbacks;
        // These keys are built from the same five values as in singleDayRows, so a difference in
        // local time, day or pass shows up as a different set.
        callbacks.Found = [&](const AiredItem& item) {
            found.emplace(item.Station, item.Day, item.text(rfRealTime), item.Row.Record, item.Row.SecondPass);
            order.emplace_back(item.Station, item.Day);
            return true;
        };
        AiredSearchResult result;
        std::string message;
        ASSERT_TRUE(searchAiredItems(m_search, query, callbacks, result, message)) << message;

        const std::set<RowKey> expected = singleDayRows(masks, first, last);
        EXPECT_EQ(found, expected) << masks;
        // A set swallows duplicates, so the result's own count is compared too: a row counted
        // twice would make it larger than the set.
        EXPECT_EQ(result.Found, expected.size());
        EXPECT_EQ(result.FilesRead, 9);
        EXPECT_EQ(result.MissingFiles, 0);
        for (std::size_t s = 0; s < 3; ++s)
            EXPECT_GT(result.FoundPerStation[s], 0u) << masks << " station " << s;
        // Day by day, and within a day station by station.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](const auto& a, const auto& b) {
            // The pairs hold station, then day, so the members are compared in reverse: (2, 31
            // October) comes before (0, 1 November).
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        }));
    }
    // The repeated hour in Tallahassee is found, marked as its second pass.
    const std::set<RowKey> all = singleDayRows("????", first, last);
    // Element 4 of the key is the second pass flag; this proves that the range really contains
    // rows of the repeated hour.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const RowKey& k) { return std::get<4>(k); }));
}

TEST_F(ThreeStationFixture, LocalTimesFollowEachStationsZone)
{
    // One record in each file of 1 November, found by a description text:
    // the same kind of spot shows at each station's own local time.
    AiredQuery query;
    query.By = AiredSearchBy::Description;
    query.Value = "coca-COLA";
    query.FirstDay = query.LastDay = encodeDate(2026, 11, 1);
    std::vector<AiredItem> items;
    AiredSearchCallbacks callbacks;
    callbacks.Found = [&](const AiredItem& item) {
        items.push_back(item);
        return true;
    };
    AiredSearchResult result;
    std::string message;
    ASSERT_TRUE(searchAiredItems(m_search, query, callbacks, result, message)) << message;
    ASSERT_FALSE(items.empty());
    for (const AiredItem& item : items) {
        // Every row falls on the station's own local day 1 November.
        EXPECT_EQ(dateOf(item.Row.RealTime), encodeDate(2026, 11, 1)) << m_search[item.Station].Name;
        EXPECT_NE(item.text(rfDesc).find("Coca-Cola"), std::string::npos);
    }
    // Looks a station up by name, so the checks below do not depend on the order in the settings
    // file; 99 is an index no item has.
    const auto station = [&](const std::string& name) {
        for (std::size_t s = 0; s < m_search.size(); ++s)
            if (m_search[s].Name == name)
                return s;
        return std::size_t{99};
    };
    for (const AiredItem& item : items) {
        // An offset of 0 gives the time in UTC, and the difference in days times 24 is the zone's
        // lead in hours: 11/24 of a day gives 11 for Sydney, which is on daylight time in
        // November. For Tallahassee the switch at 1793512800 is 06:00 UTC, which is 02:00 daylight
        // or 01:00 standard time. The tolerance of 0.01 hour, 36 seconds, absorbs floating-point
        // rounding.
        const double hoursAhead = (item.Row.RealTime - unixToLocal(item.Record.RealTime, 0)) * 24.0;
        if (item.Station == station("2TVX Sydney"))
            EXPECT_NEAR(hoursAhead, 11.0, 0.01);
        if (item.Station == station("KPHX Phoenix"))
            EXPECT_NEAR(hoursAhead, -7.0, 0.01);
        // Daylight time until 02:00 on 1 November, standard time after.
        if (item.Station == station("KTVX 101.5 Tallahassee"))
            EXPECT_NEAR(hoursAhead, item.Record.RealTime < 1793512800 ? -4.0 : -5.0, 0.01);
    }
    // Without this, a station with no found rows would pass the zone checks above untested.
    for (std::size_t s = 0; s < 3; ++s)
        EXPECT_GT(result.FoundPerStation[s], 0u) << m_search[s].Name;
}

TEST_F(ThreeStationFixture, StreamsDayByDayAndStopsWhenAsked)
{
    AiredQuery query;
    // By keeps its default, under which the value is read as a cart mask.
    query.Value = "????";
    query.FirstDay = encodeDate(2026, 10, 31);
    query.LastDay = encodeDate(2026, 11, 3); // no files for the 3rd
    std::vector<std::string> events;
    AiredSearchCallbacks callbacks;
    callbacks.Found = [&](const AiredItem& item) {
        // A run of rows from one station day is folded into a single entry, so the event list does
        // not depend on how many rows the files hold.
        if (events.empty() || events.back() != "found")
            events.push_back("found");
        // Returning false asks the search to stop, here at the first row of the second station on
        // 1 November.
        return !(item.Day == encodeDate(2026, 11, 1) && item.Station == 1);
    };
    callbacks.Progress = [&](DateTime day, int) {
        events.push_back(formatDateTime("mm/dd", day));
        return true;
    };
    AiredSearchResult result;
    std::string message;
    ASSERT_TRUE(searchAiredItems(m_search, query, callbacks, result, message)) << message;
    // Each station day's rows are handed over before the next is reported done.
    EXPECT_EQ(events, (std::vector<std::string>{"found", "10/31", "found", "10/31", "found", "10/31", "found",
                                                "11/01", "found"}));
    // The stop comes in the middle of the fifth station day: three on 31 October, the first
    // station on 1 November, then the second. That last file was read, so it counts, but no
    // progress entry follows its rows.
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.FilesRead, 5);

    query.FirstDay = encodeDate(2026, 11, 3);
    query.LastDay = encodeDate(2026, 11, 4);
    // The search runs without callbacks too, and missing files are counted rather than treated as
    // a failure: two days times three stations make six. The result object is reused, so a Found
    // of 0 also shows that its counts start afresh.
    callbacks = {};
    ASSERT_TRUE(searchAiredItems(m_search, query, callbacks, result, message));
    EXPECT_EQ(result.Found, 0u);
    EXPECT_EQ(result.MissingFiles, 6);
}

// One hand-made day of records for the query kinds and the filters.
class OneDayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        GeneralDataRecord row = newStationRecord();
        row.setValue(scName, std::string("WTVX"));
        row.setValue(scNo, std::string("7"));
        row.setValue(scLogPath, m_dir.Path());
        row.setValue(scTimeZoneName, std::string("Eastern Standard Time"));
        row.setValue(scObserveDST, true);
        m_station = airedStationOf(row);

        AuditFileWriter w;
        int32_t count = 0;
        const int32_t noon = 1710518400; // 15 March 2024 16:00 UTC = 12:00 EDT
        // Records go in a minute apart from noon, in the order of the calls, so the number at the
        // end of each line below is the record index the tests expect.
        const auto add = [&](uint16_t type, uint16_t status, int32_t logTime, std::vector<std::string> fields) {
            RawAuditRecord r;
            r.RealTime = noon + 60 * count++;
            r.LogTime = logTime;
            r.TransactionType = type;
            r.Status = status;
            r.Length = 3000;
            fields.resize(6);
            r.Fields = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
            if (type == ttPlayCart)
                r.Fields[4] = std::string(1, '\1');
            w.add(r);
        };
        add(ttPlayCart, stOk, noon, {"3712", "COKE01", "Coca-Cola Summer 30", "McCann NY"});    // 0
        add(ttPlayCart, stCartMissing, 0, {"3712A", "coke01", "Coca-Cola Winter", "mccann ny"}); // 1
        add(ttPlayCart, stOk, noon, {"37", "COKE01", "Short cart", "Other"});                     // 2
        add(ttLdBreak, stOk, noon, {"3799", "FORD22", "Ford Truck Month", "Wieden+Kennedy"});    // 3
        add(ttAutoOn, stOk, 0, {"", "", "", ""});                                                 // 4
        add(ttPlayCart, stOk, noon, {"ab12", "COKE010", "Cola", "McCann"});                      // 5
        std::string message;
        ASSERT_TRUE(w.save(m_dir.file("031524S7.ADT"), message)) << message;
    }

    std::vector<uint32_t> find(const AiredQuery& base)
    {
        AiredQuery query = base;
        query.FirstDay = query.LastDay = encodeDate(2024, 3, 15);
        std::vector<uint32_t> records;
        AiredSearchCallbacks callbacks;
        callbacks.Found = [&](const AiredItem& item) {
            records.push_back(item.Row.Record);
            return true;
        };
        AiredSearchResult result;
        std::string message;
        EXPECT_TRUE(searchAiredItems({m_station}, query, callbacks, result, message)) << message;
        return records;
    }

    test::TempDir m_dir;
    AiredStation m_station;
};

TEST_F(OneDayFixture, EachKindOfQueryFindsItsRows)
{
    struct Case {
        AiredSearchBy By;
        const char* Value;
        std::vector<uint32_t> Records;
    };
    // Customer compares the whole number, so COKE010 in record 5 is not found, while agency and
    // description match any part: cola finds Cola as well as Coca-Cola. Case is ignored in all
    // four kinds.
    const Case cases[] = {
        {AiredSearchBy::CartMask, "3712", {0, 1}},        // the first four characters of a longer cart too
        {AiredSearchBy::CartMask, "37##", {0, 1, 3}},     // not the two-character cart 37
        {AiredSearchBy::CartMask, "AB??,3799", {3, 5}},   // letters in either case; a list of masks
        {AiredSearchBy::Customer, " coke01 ", {0, 1, 2}}, // whole number, any case, blanks around ignored
        {AiredSearchBy::Agency, "MCCANN", {0, 1, 5}},
        {AiredSearchBy::Description, "cola", {0, 1, 5}},
    };
    for (const Case& c : cases) {
        AiredQuery query;
        query.By = c.By;
        query.Value = c.Value;
        EXPECT_EQ(find(query), c.Records) << c.Value;
    }
}

TEST_F(OneDayFixture, DescriptionSearchReadsSwitcherMessagesAsTheReportShowsThem)
{
    // The next day: switcher records (the report's description is the decoded
    // message, the agency the raw one) among a played cart.
    AuditFileWriter w;
    const int32_t noon = 1710604800; // 16 March 2024 12:00 EDT
    // Records 0, 2 and 4 carry x51, which decodes to a text with Bus B in it; x50 in record 1 must
    // not match that text, and x4G1 in record 3 cannot be decoded.
    const char* messages[] = {"x51", "x50", "x51", "x4G1", "x51"};
    for (int i = 0; i < 5; ++i) {
        RawAuditRecord r;
        r.RealTime = noon + 60 * i;
        r.TransactionType = i % 2 == 0 ? ttPcToSwitcher : ttSwitcherToPc;
        r.Status = stOk;
        r.Fields = {"", "", "", "", messages[i], "Switcher"};
        w.add(r);
    }
    RawAuditRecord cart;
    cart.RealTime = noon + 600;
    cart.TransactionType = ttPlayCart;
    cart.Status = stOk;
    // The cart's own description contains Bus B and its agency is x51, so it is found by both
    // queries with nothing decoded.
    cart.Fields = {"3712", "COKE01", "Bus B Stop Ad", "x51", std::string(1, '\1'), ""};
    w.add(cart);
    std::string message;
    ASSERT_TRUE(w.save(m_dir.file("031624S7.ADT"), message)) << message;

    struct Case {
        AiredSearchBy By;
        const char* Value;
        std::vector<uint32_t> Records;
    };
    const Case cases[] = {
        {AiredSearchBy::Description, "bus b", {0, 2, 4, 5}}, // "Query Bus B Status" and the cart
        {AiredSearchBy::Description, "decode fail: x4g1", {3}},
        {AiredSearchBy::Description, "x51", {}},             // the raw message is not the description
        {AiredSearchBy::Agency, "x51", {0, 2, 4, 5}},        // but it is the agency
    };
    for (const Case& c : cases) {
        AiredQuery query;
        query.By = c.By;
        query.Value = c.Value;
        query.FirstDay = query.LastDay = encodeDate(2024, 3, 16);
        std::vector<uint32_t> records;
        AiredSearchCallbacks callbacks;
        callbacks.Found = [&](const AiredItem& item) {
            records.push_back(item.Row.Record);
            return true;
        };
        AiredSearchResult result;
        EXPECT_TRUE(searchAiredItems({m_station}, query, callbacks, result, message)) << message;
        EXPECT_EQ(records, c.Records) << c.Value;
    }
}

TEST_F(OneDayFixture, FoundRowsComeInTimeOrderWhenTheFileIsNot)
{
    // A clock set back: the file holds its records out of time order.
    AuditFileWriter w;
    const int32_t noon = 1710691200; // 17 March 2024 12:00 EDT
    // Record 0 lies at 120 seconds, record 1 at 0 and record 2 at 60, so time order is 1, 2, 0.
    for (const int32_t offset : {120, 0, 60}) {
        RawAuditRecord r;
        r.RealTime = noon + offset;
        r.TransactionType = ttLdBreak;
        r.Status = stOk;
        r.Fields = {"BRK", "", "Break " + std::to_string(offset), "", "", ""};
        w.add(r);
    }
    std::string message;
    ASSERT_TRUE(w.save(m_dir.file("031724S7.ADT"), message)) << message;
    AiredQuery query;
    query.By = AiredSearchBy::Description;
    query.Value = "break";
    query.FirstDay = query.LastDay = encodeDate(2024, 3, 17);
    std::vector<uint32_t> records;
    AiredSearchCallbacks callbacks;
    callbacks.Found = [&](const AiredItem& item) {
        records.push_back(item.Row.Record);
        return true;
    };
    AiredSearchResult result;
    EXPECT_TRUE(searchAiredItems({m_station}, query, callbacks, result, message)) << message;
    EXPECT_EQ(records, (std::vector<uint32_t>{1, 2, 0}));
}

TEST_F(OneDayFixture, TemplatesAndCartFiltersNarrowTheSearchAsInAReport)
{
    GeneralDataSet categories;
    categories.add(makeCategoryRow("Ford", "3799"));
    categories.add(makeCategoryRow("Sevens", "37##"));
    AiredQuery query;
    query.By = AiredSearchBy::CartMask;
    query.Value = "????";

    // Play carts only, logged rows only (its view), the Sevens category.
    TemplateRecord logged = makeTemplateRecord("Logged Sevens", TransactionTypeSet().include(ttPlayCart),
                                               allStatusTypes(), allChannels(), kViewLoggedOnly, "Sevens");
    // The mask alone would match records 0, 1, 3 and 5. Play carts only drops 3, the Sevens mask
    // 37## drops 5, and logged rows only drops 1, whose LogTime is 0.
    applyTemplateToQuery(query, &logged, &categories);
    EXPECT_TRUE(query.LoggedRowsOnly);
    EXPECT_EQ(find(query), (std::vector<uint32_t>{0}));

    // A null template puts the filters back to their start. Record 3 is not of type ttPlayCart, so
    // finding it below shows that the template's type filter is gone as well.
    applyTemplateToQuery(query, nullptr, &categories);
    EXPECT_FALSE(query.LoggedRowsOnly);
    ASSERT_TRUE(setQueryCartFilter(query, "Ford", &categories));
    EXPECT_EQ(find(query), (std::vector<uint32_t>{3}));
    EXPECT_FALSE(setQueryCartFilter(query, "Gone", &categories));

    // A status left out of the filter.
    applyTemplateToQuery(query, nullptr, &categories);
    // The reset above also removed the Ford filter, or 3712 could not be found at all. The mask
    // matches records 0 and 1, and leaving out stCartMissing drops 1.
    query.Filter.StatusTypes = allStatusTypes().exclude(stCartMissing);
    query.Value = "3712";
    EXPECT_EQ(find(query), (std::vector<uint32_t>{0}));
}

TEST(AiredItemSearch, RefusesQueriesThatCannotBeRun)
{
    struct Case {
        AiredSearchBy By;
        const char* Value;
        double First, Last;
        const char* Message;
    };
    // A list of masks may be split by blanks as well as commas: 3712 2 is read as two masks and
    // the message names the bad one. First and Last are plain day numbers, of which only the order
    // matters here; the last case has them reversed.
    const Case cases[] = {
        {AiredSearchBy::CartMask, "371", 45000, 45000, "Cart mask 371: Mask must be 4 characters long"},
        {AiredSearchBy::CartMask, "3712 2", 45000, 45000, "Cart mask 2: Mask must be 4 characters long"},
        {AiredSearchBy::CartMask, "37%2", 45000, 45000, "Cart mask 37%2: Invalid mask character: %"},
        {AiredSearchBy::Customer, "  ", 45000, 45000, "Enter a customer number."},
        {AiredSearchBy::Agency, "", 45000, 45000, "Enter a text to search for."},
        {AiredSearchBy::Agency, "x", 45001, 45000, "The last day is before the first."},
    };
    for (const Case& c : cases) {
        AiredQuery query;
        query.By = c.By;
        query.Value = c.Value;
        query.FirstDay = c.First;
        query.LastDay = c.Last;
        std::string message;
        EXPECT_FALSE(checkAiredQuery(query, message)) << c.Value;
        EXPECT_EQ(message, c.Message);
    }
}

} // namespace
} // namespace tvx

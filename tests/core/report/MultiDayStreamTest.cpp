/*
 * Proves that a multi-day report written one day at a time matches, byte for byte, the report
 * built from a model holding the whole range. The helpers put small audit files for one station
 * into a temporary folder; the tests then run writeMultiDayByDays over the range and look at the
 * returned report and the file on disk. The audit files must be written before the range is read.
 * Further tests cover a record out of day order, views not sorted by day, and a range with no row
 * to show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestFiles.h"
#include "core/engine/AuditFileWriter.h"
#include "core/report/MultiDayStream.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

// The number 7 must match the S7 in the audit file names, and the zone and daylight saving flag
// must match the offsets in the kNov constants, or the days would not be found or would begin at
// other hours.
GeneralDataRecord station(const std::string& logPath)
{
    GeneralDataRecord row;
    row.setValue(scName, std::string("WTVX"));
    row.setValue(scNo, std::string("7"));
    row.setValue(scLogPath, logPath);
    row.setValue(scTimeZoneName, std::string("Eastern Standard Time"));
    row.setValue(scObserveDST, true);
    return row;
}

struct Item {
    int32_t RealTime;
    int32_t LogTime = 0;
    const char* Cart = "SPOT";
};

// An ASSERT returns from the function it stands in, so a failed save ends this helper but not the
// test that called it.
void writeDay(const std::string& path, std::initializer_list<Item> items)
{
    AuditFileWriter w;
    for (const Item& item : items) {
        RawAuditRecord r;
        r.RealTime = item.RealTime;
        r.LogTime = item.LogTime;
        r.TransactionType = ttLdBreak;
        r.Status = stOk;
        r.Length = 3000;
        r.Fields = {item.Cart, "", "Item", "", "", ""};
        w.add(r);
    }
    std::string message;
    ASSERT_TRUE(w.save(path, message)) << message;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the line ends as written for the byte comparison. A file that cannot be
    // opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// 2 to 5 November 2019, Eastern time: the 3rd is the day the clocks go back
// (06:00 UTC is 01:00 EST, after 01:00 to 01:59 EDT). The 2nd's file runs
// past midnight into the 3rd (its last records come after the 3rd's first),
// has two records of one second, and the 4th has no file.
constexpr int32_t kNov2 = 1572667200;  // 2019-11-02 04:00 UTC = 00:00 EDT
constexpr int32_t kNov3 = kNov2 + 86400;
// The 3rd lasts 25 hours, hence the extra 3600: two plain days after kNov3 would be 04:00 UTC,
// which is 23:00 EST on the 4th.
constexpr int32_t kNov5 = kNov3 + 2 * 86400 + 3600; // 00:00 EST

void writeRange(const test::TempDir& dir)
{
    writeDay(dir.file("110219S7.ADT"), {{kNov2 + 60, kNov2 + 60, "A1"},
                                        {kNov2 + 3600, 0, "A2"},
                                        {kNov2 + 3600, 0, "A3"},
                                        {kNov3 + 20, kNov3 + 20, "A4"},
                                        {kNov3 + 45, 0, "A5"}});
    // In time order the two files interleave around midnight: B1 at 5 seconds, A4 at 20, B2 at 30,
    // A5 at 45. The 2nd therefore cannot be finished before the 3rd is read.
    writeDay(dir.file("110319S7.ADT"), {{kNov3 + 5, 0, "B1"},
                                        {kNov3 + 30, kNov3 + 30, "B2"},
                                        {kNov3 + 5400, 0, "B3"},   // 01:30 EDT
                                        {kNov3 + 9000, 0, "B4"},   // 01:30 EST, the second pass
                                        {kNov3 + 86000, 0, "B5"}});
    writeDay(dir.file("110519S7.ADT"), {{kNov5 + 10, kNov5 + 10, "C1"}, {kNov5 + 7200, 0, "C2"}});
}

struct Case {
    const char* View;
    int Code;
    bool Header;
};

TEST(MultiDayStream, WritesTheBytesOfTheWholeRangeHoldingOnlyTheLastDays)
{
    test::TempDir dir;
    writeRange(dir);
    const GeneralDataRecord wtvx = station(dir.Path());
    const DateTime first = encodeDate(2019, 11, 2), last = encodeDate(2019, 11, 5);
    const Case cases[] = {
        {"rvDefault", rfcCSV, true}, {"rvDayGroup", rfcPadded, false},
        {"rvLoggedOnly", rfcTabbed, true}, {"rvLoggedByDay", rfcCSV, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.View);
        AuditEngine audit;
        ReportModel whole(ReportKind::MultiDay);
        ASSERT_TRUE(whole.setActiveView(c.View));
        generateMultiDay(audit, whole, wtvx, first, last, {});
        std::string message;
        ASSERT_TRUE(saveAudit(ReportViewRowSource(whole), dir.file("whole.txt"), c.Code, 0, false, false, c.Header,
                              "w", message))
            << message;

        ReportModel streamed(ReportKind::MultiDay);
        ASSERT_TRUE(streamed.setActiveView(c.View));
        // Writing day by day can match the whole report only if the view keeps the rows in day
        // order, so a view that does not must stop the test here.
        ASSERT_TRUE(viewOrdersRowsByDay(streamed));
        const StreamedMultiDayReport report =
            writeMultiDayByDays(audit, streamed, wtvx, first, last, {}, dir.file("days.txt"), c.Code, c.Header);
        ASSERT_TRUE(report.Ok) << report.Message;
        EXPECT_FALSE(report.OutOfDayOrder);
        EXPECT_TRUE(std::filesystem::exists(dir.file("days.txt")));
        EXPECT_EQ(report.RowsWritten, whole.countDisplayed());
        // Guards against two empty reports passing as equal.
        EXPECT_GE(report.RowsWritten, 4u);
        EXPECT_EQ(report.Walk.DaysLoaded, 3);
        EXPECT_EQ(report.Walk.MissingDays, std::vector<DateTime>{encodeDate(2019, 11, 4)});
        EXPECT_EQ(readFile(dir.file("days.txt")), readFile(dir.file("whole.txt")));
        // Of the three days loaded, at most two may remain in the model, which shows that earlier
        // days were dropped along the way.
        EXPECT_LE(streamed.dayCount(), 2u);
    }
}

TEST(MultiDayStream, ADayBeforeRowsAlreadyWrittenLeavesTheWholeRangeToTheCaller)
{
    test::TempDir dir;
    writeRange(dir);
    // The 5th's file holds a record of the 2nd (a clock set back).
    writeDay(dir.file("110519S7.ADT"), {{kNov2 + 120, 0, "X1"}, {kNov5 + 10, 0, "C1"}});
    AuditEngine audit;
    ReportModel model(ReportKind::MultiDay);
    const StreamedMultiDayReport report =
        writeMultiDayByDays(audit, model, station(dir.Path()), encodeDate(2019, 11, 2), encodeDate(2019, 11, 5), {},
                            dir.file("days.txt"), rfcCSV, false);
    // X1 belongs beside rows of the 2nd that are already written, so the writer gives up: the flag
    // tells the caller why, Ok is false and no partial report remains.
    EXPECT_TRUE(report.OutOfDayOrder);
    EXPECT_FALSE(report.Ok);
    EXPECT_FALSE(std::filesystem::exists(dir.file("days.txt")));
    // The three entries are the audit files; the 5th's was overwritten under its own name and adds
    // none.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3); // no temporary left
}

TEST(MultiDayStream, OnlyViewsInTheOrderOfTheDaysAreWrittenDayByDay)
{
    ReportModel model(ReportKind::MultiDay);
    EXPECT_TRUE(viewOrdersRowsByDay(model));
    model.setSort(rfRealTime, true);
    EXPECT_FALSE(viewOrdersRowsByDay(model));
    model.setSort(rfCartNo, false);
    EXPECT_FALSE(viewOrdersRowsByDay(model));
    ASSERT_TRUE(model.setActiveView("rvDayGroup"));
    EXPECT_TRUE(viewOrdersRowsByDay(model));
    // A single-day model is refused even in its default view, which passes for a multi-day model
    // above.
    EXPECT_FALSE(viewOrdersRowsByDay(ReportModel(ReportKind::SingleDay)));
}

TEST(MultiDayStream, NoRowGivesNoFile)
{
    test::TempDir dir;
    writeRange(dir);
    AuditEngine audit;
    ReportModel model(ReportKind::MultiDay);
    // writeDay gives its records the type ttLdBreak, so a filter for ttAutoOn lets none through.
    // The result still counts as Ok, and the header asked for below does not make a file by
    // itself.
    model.setFilterSets(TransactionTypeSet::fromRaw(1u << ttAutoOn), allStatusTypes(), allChannels());
    const StreamedMultiDayReport report =
        writeMultiDayByDays(audit, model, station(dir.Path()), encodeDate(2019, 11, 2), encodeDate(2019, 11, 5), {},
                            dir.file("days.txt"), rfcCSV, true);
    EXPECT_TRUE(report.Ok);
    EXPECT_EQ(report.RowsWritten, 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("days.txt")));
}

} // namespace
} // namespace tvx

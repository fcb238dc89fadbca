/*
 * Checks that a multi-day report written straight from the audit records has the same bytes as one
 * gathered in a ReportModel and saved afterwards. A year of day files with awkward records is
 * written to a temporary folder, and both routes then run over it with the same view, filters and
 * file format. Two further tests mark the limits of the direct route: it gives up when a later day
 * brings a row that belongs before rows already written, and it is offered just for views that
 * keep the records in plain time order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TestFiles.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/report/MultiDayRecordLines.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportWriters.h"
#include "core/settings/CartMasks.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

// The number 7 has to agree with the "S7" that dayFile() puts in the file names, or the walk finds
// none of the files written here.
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

// 2 November 2019 gives "110219S7.ADT".
std::string dayFile(const test::TempDir& dir, DateTime day)
{
    return dir.file(formatDateTime("mmddyy", day) + "S7.ADT");
}

// The time comes in as 64 bits because callers add offsets to a 64-bit start of day; the record
// holds 32 bits, which the 2019 times used here fit.
RawAuditRecord item(int64_t realTime, uint16_t type, const char* cart, int32_t logTime = 0)
{
    RawAuditRecord r;
    r.RealTime = static_cast<int32_t>(realTime);
    r.LogTime = logTime;
    r.TransactionType = type;
    r.Status = stOk;
    r.Length = 3000;
    r.Fields = {cart, "CUST01", "Item " + std::string(cart), "Agency", "", "XS1"};
    return r;
}

// 2019 in Eastern time, 24 generated records a day, with what a year of
// audit files brings: the days the clocks change (the hour repeated on
// November 3), a day cut inside a record, a day with an over-long text, a
// day without a file, a day whose records run past the next day's first
// ones, records out of time order, a run of more than a thousand records in
// one second, a record without a time, and records of unknown type and
// status, and unusual lengths, sequences and channels.
void writeYear(const test::TempDir& dir)
{
    const DateTime first = encodeDate(2019, 1, 1), last = encodeDate(2019, 12, 31);
    for (DateTime day = first; day <= last; day += 1) {
        const DateTimeParts p = decodeDateTime(day);
        if (p.Month == 7 && p.Day == 4)
            continue; // no file
        AuditGeneratorOptions o;
        o.Records = 24;
        // Seeding with the day number gives each day its own records and the same ones on each
        // run, so a difference between the two outputs can be reproduced.
        o.Seed = static_cast<uint64_t>(day);
        o.Year = p.Year;
        o.Month = p.Month;
        o.Day = p.Day;
        // This is the offset in force at local midnight. The clocks change later in the night, so
        // March 10 still starts at 300 minutes and November 3 still starts at 240; hence the ">"
        // on one side and the "<=" on the other.
        const bool summer = day > encodeDate(2019, 3, 10) && day <= encodeDate(2019, 11, 3);
        o.BiasMinutes = summer ? 240 : 300;
        if (day == encodeDate(2019, 3, 10))
            o.DaySeconds = 23 * 3600;
        if (day == encodeDate(2019, 11, 3))
            o.DaySeconds = 25 * 3600;
        std::vector<RawAuditRecord> records = generateAuditRecords(o);
        // Local midnight as UTC seconds: the date's midnight taken as UTC, plus the offset. For
        // January 1 that is 1546300800 + 300 * 60 = 1546318800.
        const int64_t start = dateTimeToUnixSecs(day) + int64_t{o.BiasMinutes} * 60;
        if (day == first)
            records.insert(records.begin(), item(0, ttPlayCart, "ZERO")); // no time at all
        // These are appended after the generated records of the day although their times start at
        // 01:00, so the order in the file differs from the order in time.
        if (p.Month == 2 && p.Day == 14) {
            // Records out of time order, a record of unknown type and one of unknown status.
            records.push_back(item(start + 3600, ttLdBreak, "EARLY", static_cast<int32_t>(start + 3600)));
            records.push_back(item(start + 7200, 30, "TYPE30"));
            RawAuditRecord status = item(start + 7300, ttPlayCart, "STAT40");
            status.Status = 40;
            records.push_back(status);
            // Type 23 and status 34 (the first unknown codes), lengths past
            // the usual "mm:ss.hh", a high sequence and channel.
            RawAuditRecord unusual = item(start + 7400, 23, "ODD");
            unusual.Status = 34;
            unusual.Length = -250;
            records.push_back(unusual);
            RawAuditRecord longPlay = item(start + 7500, ttPlayCart, "LONGPLAY");
            longPlay.Length = 700000;
            longPlay.Seq = 200;
            longPlay.Fields[4] = std::string(1, '\x0c');
            records.push_back(longPlay);
        }
        // 86400 + 7200 seconds after the start of April 2 is 02:00 on April 3, so this row has to
        // be merged among rows that come from the next day's file.
        if (p.Month == 4 && p.Day == 2) // the last records run past the next day's first
            records.push_back(item(start + 86400 + 7200, ttLdBreak, "LATE"));
        // With equal times the clock can't settle the order, so both routes must break the ties
        // alike for the bytes to match.
        if (p.Month == 5 && p.Day == 20) // more than a thousand records in one second
            for (int i = 0; i < 1003; ++i)
                records.push_back(item(start + 86000, ttAutoOn, ""));
        if (p.Month == 11 && p.Day == 3) {
            // 01:30 daylight time, then 01:30 standard time (the second pass).
            records.push_back(item(start + 5400, ttLdBreak, "EDT130", static_cast<int32_t>(start + 5400)));
            records.push_back(item(start + 9000, ttLdBreak, "EST130", static_cast<int32_t>(start + 9000)));
        }
        if (p.Month == 8 && p.Day == 9) {
            RawAuditRecord longText = item(start + 600, ttPlayCart, "LONG");
            longText.Fields[2] = std::string(40, 'D'); // longer than a description holds
            records.push_back(longText);
        }
        AuditFileWriter w;
        for (const RawAuditRecord& r : records)
            w.add(r);
        if (p.Month == 6 && p.Day == 5)
            w.cutAt(w.bytes().size() - 5); // a copy taken while the last record was written
        std::string message;
        // A fatal assertion leaves just this function; the test that called it goes on and would
        // then fail on the day counts.
        ASSERT_TRUE(w.save(dayFile(dir, day), message)) << message;
    }
}

struct Case {
    const char* Name;
    const char* View;
    int Code;
    bool Header;
    std::function<void(ReportModel&)> Choose; // filters on top of the view
};

TEST(MultiDayRecordLines, WritesTheBytesOfTheWholeRangeOrderedAtOnce)
{
    test::TempDir dir;
    writeYear(dir);
    const GeneralDataRecord wtvx = station(dir.Path());
    const DateTime first = encodeDate(2019, 1, 1), last = encodeDate(2019, 12, 31);
    GeneralDataSet categories;
    // The second category has an empty mask list, to cover a cart filter that names a category but
    // brings no masks.
    categories.add(makeCategoryRow("Spots", "3###,BRK?"));
    categories.add(makeCategoryRow("Nothing", ""));
    const Case cases[] = {
        {"all data", "rvDefault", rfcCSV, true, [](ReportModel&) {}},
        {"unknown shown, rec id hidden", "rvDefault", rfcPadded, false,
         [](ReportModel& m) {
             m.setShowUnknown(true);
             m.setHideXsRecID(true);
         }},
        {"logged only", "rvLoggedOnly", rfcTabbed, true, [](ReportModel&) {}},
        {"types, statuses and channels", "rvDefault", rfcCSV, false,
         [](ReportModel& m) {
             // The raw channel set has bits 1, 2, 4, 5 and 7 on, so some channels are kept and
             // some dropped.
             m.setFilterSets(allTransactionTypes().exclude(ttPcToSwitcher).exclude(ttDCSEnd),
                             allStatusTypes().exclude(stCartMissing), ChannelSet::fromRaw(0b1011'0110));
         }},
        {"cart masks", "rvDefault", rfcPadded, true, [](ReportModel& m) { m.setCartFilter("Spots"); }},
        {"cart filter without masks, logged", "rvLoggedOnly", rfcCSV, true,
         [](ReportModel& m) { m.setCartFilter("Nothing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each route gets a model of its own, built by the same steps, so nothing the first run
        // leaves behind can reach the second.
        const auto model = [&] {
            ReportModel m(ReportKind::MultiDay);
            m.setCategories(&categories);
            EXPECT_TRUE(m.setActiveView(c.View));
            c.Choose(m);
            return m;
        };
        AuditEngine audit;
        ReportModel whole = model();
        // The reference route: load the whole range into the model, let it order and filter the
        // rows, then save what it displays.
        const MultiDayResult walk = generateMultiDay(audit, whole, wtvx, first, last, {});
        std::string message;
        ASSERT_TRUE(saveAudit(ReportViewRowSource(whole), dir.file("whole.txt"), c.Code, 0, false, false, c.Header,
                              "w", message))
            << message;

        ReportModel direct = model();
        // The direct route is meant for views that pass this check, so a case added to the table
        // must pass it too.
        ASSERT_TRUE(viewWrittenFromRecords(direct));
        const StreamedMultiDayReport report =
            writeMultiDayFromRecords(audit, direct, wtvx, first, last, {}, dir.file("direct.txt"), c.Code, c.Header);
        ASSERT_TRUE(report.Ok) << report.Message;
        EXPECT_FALSE(report.OutOfDayOrder);
        EXPECT_EQ(report.RowsWritten, whole.countDisplayed());
        // This floor holds for each case, the category without masks included, so two empty files
        // can't pass as equal.
        EXPECT_GE(report.RowsWritten, 1000u);
        EXPECT_EQ(report.Walk.DaysLoaded, walk.DaysLoaded);
        EXPECT_EQ(report.Walk.MissingDays, std::vector<DateTime>{encodeDate(2019, 7, 4)});
        // The day cut inside its last record and the day with the 40-character description.
        EXPECT_EQ(report.Walk.DamagedDays.size(), 2u);
        EXPECT_EQ(test::readFile(dir.file("direct.txt")), test::readFile(dir.file("whole.txt")));
        // The direct route takes the view and filters from the model but leaves no days in it; its
        // rows go to the file alone.
        EXPECT_EQ(direct.dayCount(), 0u);
    }
}

TEST(MultiDayRecordLines, ADayBeforeRowsAlreadyWrittenLeavesTheWholeRangeToTheCaller)
{
    test::TempDir dir;
    const DateTime first = encodeDate(2019, 11, 2);
    // Midnight of November 2 in UTC seconds; daylight time still holds, hence 240 minutes.
    const int64_t nov2 = dateTimeToUnixSecs(first) + 240 * 60;
    AuditFileWriter day1, day2, day3;
    day1.add(item(nov2 + 60, ttLdBreak, "A1"));
    day2.add(item(nov2 + 86400 + 60, ttLdBreak, "B1")); // A1 is written
    // X1 lies 30 seconds after midnight and A1 60 seconds after it, so X1 belongs in front of a
    // row that is already out. A file written front to back can't take it any more.
    day3.add(item(nov2 + 30, ttLdBreak, "X1"));         // a clock set back: before A1
    day3.add(item(nov2 + 2 * 86400 + 60, ttLdBreak, "C1"));
    std::string message;
    ASSERT_TRUE(day1.save(dayFile(dir, first), message));
    ASSERT_TRUE(day2.save(dayFile(dir, first + 1), message));
    ASSERT_TRUE(day3.save(dayFile(dir, first + 2), message));
    AuditEngine audit;
    ReportModel model(ReportKind::MultiDay);
    const StreamedMultiDayReport report = writeMultiDayFromRecords(audit, model, station(dir.Path()), first,
                                                                   first + 2, {}, dir.file("days.txt"), rfcCSV, false);
    // OutOfDayOrder tells this outcome from other failures: the caller has to produce the range by
    // the route that orders all rows at once.
    EXPECT_TRUE(report.OutOfDayOrder);
    EXPECT_FALSE(report.Ok);
    EXPECT_FALSE(std::filesystem::exists(dir.file("days.txt")));
    // The three entries are the day files themselves.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3); // no temporary left
}

// Each refusal is provoked alone: the sort and the extra filter are put back before the next
// condition is tried, so one that is no longer checked can't hide behind another.
TEST(MultiDayRecordLines, OnlyViewsOfTheRecordsInTimeOrderAreWrittenStraight)
{
    ReportModel model(ReportKind::MultiDay);
    EXPECT_TRUE(viewWrittenFromRecords(model));
    ASSERT_TRUE(model.setActiveView("rvLoggedOnly"));
    EXPECT_TRUE(viewWrittenFromRecords(model));
    ASSERT_TRUE(model.setActiveView("rvDayGroup"));
    EXPECT_FALSE(viewWrittenFromRecords(model));
    ASSERT_TRUE(model.setActiveView("rvDefault"));
    model.setSort(rfRealTime, true);
    EXPECT_FALSE(viewWrittenFromRecords(model));
    model.setSort(rfRealTime, false);
    std::string message;
    ASSERT_TRUE(model.setExtraFilter("Seq > 0", message)) << message;
    EXPECT_FALSE(viewWrittenFromRecords(model));
    ASSERT_TRUE(model.setExtraFilter("", message));
    // A copy of the default view that differs in its name and filter expression, so the refusal
    // below comes from the expression and not from sorting or grouping.
    ReportViewDef filtered = *model.findView("rvDefault");
    filtered.Name = "Spots";
    filtered.FilterExpression = "CartNo LIKE '3%'";
    ASSERT_TRUE(model.addView(filtered, message)) << message;
    ASSERT_TRUE(model.setActiveView("Spots"));
    EXPECT_FALSE(viewWrittenFromRecords(model));
    EXPECT_FALSE(viewWrittenFromRecords(ReportModel(ReportKind::SingleDay)));
}

} // namespace
} // namespace tvx

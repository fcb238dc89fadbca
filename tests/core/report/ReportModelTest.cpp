// Building report rows from audit records: which records become rows and
// how each field of a row reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/engine/SwitcherDecoder.h"
#include "core/report/ReportModel.h"

namespace tvx {
namespace {

using test::at;
using test::kMar15_2024;
using test::Rec;
using test::shownTexts;
using test::utc;

// Checks how a ReportModel turns audit records into rows: the filter first decides whether a
// record is shown, then each field gets its text from the record, its type and the zone. Most
// tests walk a table of cases and build a fresh model for each, so no setting leaks from one case
// to the next. Filters and switches are set before loading where the first result matters, and
// after it where the test wants the loaded records to follow the change. k0630, 06:30:15 UTC,
// serves where the exact time is of no interest.
const int32_t k0630 = at(kMar15_2024, 6, 30, 15);

// Builds a set of just the listed codes, to narrow a filter that otherwise starts from
// allTransactionTypes.
TransactionTypeSet types(std::initializer_list<unsigned> codes)
{
    TransactionTypeSet s;
    for (unsigned c : codes)
        s.include(c);
    return s;
}

// Shown stands behind the members with defaults, and aggregate initialisation fills members in
// order, so a case has to spell out each value before it.
struct FilterCase {
    const char* Name;
    AuditRecord Record;
    TransactionTypeSet TransactionTypes = allTransactionTypes();
    StatusSet StatusTypes = allStatusTypes();
    bool ShowUnknown = false;
    bool Shown;
};

TEST(ReportModelRows, ReportFilterDecidesWhichRecordsBecomeRows)
{
    // Three rules meet here. PlayCart and RmtPlay need a usable channel, while RelayOn is shown on
    // channel 0 as well. A known type or status must be in its set. An unknown code, such as type
    // 24 or status 40, depends on the switch alone: with it on, the row is shown even when the set
    // is empty. The switch does not rescue a PlayCart on channel 200.
    const FilterCase cases[] = {
        {"PlayCart on channel 3", Rec(ttPlayCart, k0630).ch(3), allTransactionTypes(), allStatusTypes(), false, true},
        {"PlayCart on channel 0", Rec(ttPlayCart, k0630).ch(0), allTransactionTypes(), allStatusTypes(), false, false},
        {"PlayCart on channel 9", Rec(ttPlayCart, k0630).ch(9), allTransactionTypes(), allStatusTypes(), false, false},
        {"PlayCart on channel 200", Rec(ttPlayCart, k0630).ch(200), allTransactionTypes(), allStatusTypes(), true, false},
        {"RmtPlay on channel 0", Rec(ttRmtPlay, k0630).ch(0), allTransactionTypes(), allStatusTypes(), false, false},
        {"RelayOn on channel 0", Rec(ttRelayOn, k0630).ch(0), allTransactionTypes(), allStatusTypes(), false, true},
        {"type outside the set", Rec(ttRcrdCart, k0630), types({ttPlayCart}), allStatusTypes(), false, false},
        {"status outside the set", Rec(ttAutoOn, k0630).status(3), allTransactionTypes(),
         allStatusTypes().exclude(3), false, false},
        {"type 24 without the switch", Rec(24, k0630), allTransactionTypes(), allStatusTypes(), false, false},
        {"type 24 with the switch, empty type set", Rec(24, k0630), TransactionTypeSet(), allStatusTypes(), true, true},
        {"status 40 without the switch", Rec(ttAutoOn, k0630).status(40), allTransactionTypes(), allStatusTypes(),
         false, false},
        {"status 40 with the switch, empty status set", Rec(ttAutoOn, k0630).status(40), allTransactionTypes(),
         StatusSet(), true, true},
    };
    for (const FilterCase& c : cases) {
        ReportModel model;
        // The settings go in before the load, so the first build of the rows already uses them.
        model.setShowUnknown(c.ShowUnknown);
        model.setFilterSets(c.TransactionTypes, c.StatusTypes, allChannels());
        ASSERT_TRUE(model.fillReportView({c.Record}, utc()));
        // The record count tells what was loaded and stays 1 when the filter hides the row. The
        // displayed count and empty() follow the filter.
        EXPECT_EQ(model.recordCount(), 1u) << c.Name;
        EXPECT_EQ(model.countDisplayed(), c.Shown ? 1u : 0u) << c.Name;
        EXPECT_EQ(model.empty(), !c.Shown) << c.Name;
    }
}

TEST(ReportModelRows, PlayCartRowReadsEveryColumn)
{
    ReportModel model;
    // Every field gets a different value, so two columns exchanged by mistake cannot pass.
    model.fillReportView({Rec(ttPlayCart, k0630)
                               .logTime(at(kMar15_2024, 6, 30, 0))
                               .ch(3)
                               .seq(2)
                               .length(3050)
                               .cart("1234")
                               .cust("COKE01")
                               .desc("Coca-Cola Summer 30")
                               .agency("McCann NY")
                               .window("Rec 0042")},
                          utc());
    ColumnTexts texts;
    // columnTexts takes a row number, not a display position, and displayOrder translates position
    // 0 into it.
    model.columnTexts(model.displayOrder().at(0), texts);
    // The texts stand in column order. Length counts hundredths of a second: 3050 is 30.50 seconds
    // and reads 00:30.50.
    const ColumnTexts expected = {"06:30:15", "06:30:00", "PlayCart", "Rec 0042", "2", "1234",
                                   "Coca-Cola Summer 30", "00:30.50", "McCann NY", "COKE01", "3", "ok"};
    EXPECT_EQ(texts, expected);
    // The hour reads without a leading zero, unlike the hour within the time text.
    EXPECT_EQ(model.displayText(0, rfHourField), "6");
}

struct TextCase {
    const char* Name;
    AuditRecord Record;
    ReportField Field;
    const char* Text;
};

TEST(ReportModelRows, FieldRulesOfEachTransactionType)
{
    // Some types use the record's fields differently. For ttCfgChngd the cart text moves to
    // Function and leaves CartNo empty. Switcher rows decode Desc from the message and show the
    // raw message as Agency, whatever those fields hold. ttDCSBegin joins cart, customer and
    // description into one Desc (ABC, 12 and Spot give ABC12Spot) and empties the single columns.
    // The customer number is compared as text, so 0 is blank but 00 is kept.
    const TextCase cases[] = {
        {"cfgChngd: Function is the cart text", Rec(ttCfgChngd, k0630).cart("CFG1").window("W"), rfFunction, "CFG1"},
        {"cfgChngd: CartNo stays empty", Rec(ttCfgChngd, k0630).cart("CFG1"), rfCartNo, ""},
        {"other types: Function is the window", Rec(ttLdBreak, k0630).window("Break 7"), rfFunction, "Break 7"},
        {"Seq 0 is empty", Rec(ttRcrdCart, k0630).seq(0), rfSeq, ""},
        {"CustNo 0 is empty", Rec(ttRcrdCart, k0630).cust("0"), rfCustNo, ""},
        {"CustNo 00 is kept", Rec(ttRcrdCart, k0630).cust("00"), rfCustNo, "00"},
        {"channel 0 reads ----", Rec(ttRelayOn, k0630).ch(0), rfChannel, "----"},
        {"PcToSw: Desc decoded", Rec(ttPcToSwitcher, k0630).switcher("x53").desc("ignored"), rfDesc, "Query Bus D Status"},
        {"SwToPc: Desc decoded", Rec(ttSwitcherToPc, k0630).switcher("x31.14"), rfDesc, "Set Bus B Pulse Timing 20 ms"},
        {"PcToSw: Agency is the raw message", Rec(ttPcToSwitcher, k0630).switcher("x53").agency("no"), rfAgency, "x53"},
        {"DCSBegin: Desc runs together", Rec(ttDCSBegin, k0630).cart("ABC").cust("12").desc("Spot"), rfDesc,
         "ABC12Spot"},
        {"DCSBegin: CartNo empty", Rec(ttDCSBegin, k0630).cart("ABC").cust("12"), rfCartNo, ""},
        {"DCSBegin: CustNo empty", Rec(ttDCSBegin, k0630).cart("ABC").cust("12"), rfCustNo, ""},
        {"unknown status code", Rec(ttAutoOn, k0630).status(40), rfStatus, "Unknown:Failed"},
        {"unknown type code", Rec(30, k0630), rfAction, "Unknown:Failed"},
    };
    for (const TextCase& c : cases) {
        ReportModel model;
        // Without the switch the cases with status 40 and type 30 would give no row, and there
        // would be nothing to read at position 0.
        model.setShowUnknown(true);
        model.fillReportView({c.Record}, utc());
        ASSERT_EQ(model.countDisplayed(), 1u) << c.Name;
        EXPECT_EQ(model.displayText(0, c.Field), c.Text) << c.Name;
    }
}

TEST(ReportModelRows, DcsBeginTextThatRunsOnIsCutToFortyCharacters)
{
    AuditRecord r = Rec(ttDCSBegin, k0630);
    const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"; // 52 characters
    // The bytes go in without a terminator and straight across the field boundaries, which the Rec
    // setters cannot do because each writes a single field.
    std::memcpy(reinterpret_cast<char*>(&r) + kAuditTextOffset, text.data(), text.size());
    ReportModel model;
    model.fillReportView({r}, utc());
    // The cut falls after 10 digits, 26 capitals and 4 small letters, so the text ends in abcd.
    EXPECT_EQ(model.displayText(0, rfDesc), text.substr(0, 40));
}

TEST(ReportModelRows, HideXStudioRecIdEmptiesFunctionOfPlayCartAndLogChangedOnly)
{
    struct Case {
        uint16_t Type;
        const char* Hidden;
    } cases[] = {{ttPlayCart, ""}, {ttLogChngd, ""}, {ttLdRelayQ, "REC77"}, {ttRmtPlay, "REC77"}};
    for (const Case& c : cases) {
        ReportModel model;
        // Channel 1 is needed because PlayCart and RmtPlay on channel 0 would be filtered out.
        model.fillReportView({Rec(c.Type, k0630).ch(1).window("REC77")}, utc());
        EXPECT_EQ(model.displayText(0, rfFunction), "REC77") << c.Type;
        // The switch acts on rows already loaded; the next read shows it without another fill.
        model.setHideXsRecID(true);
        EXPECT_EQ(model.displayText(0, rfFunction), c.Hidden) << c.Type;
    }
}

TEST(ReportModelRows, EqualRawTimesGetMillisecondOffsetsInFileOrder)
{
    const int32_t t = at(kMar15_2024, 9, 0, 0);
    ReportModel model;
    // ttRcrdCart is taken out so that a hidden record sits in the middle of the run of equal
    // times.
    model.setFilterSets(allTransactionTypes().exclude(ttRcrdCart), allStatusTypes(), allChannels());
    model.fillReportView({Rec(ttAutoOn, t).cart("A"), Rec(ttAutoOn, t).cart("B"),
                           Rec(ttRcrdCart, t).cart("skipped"), Rec(ttAutoOn, t).cart("C"),
                           Rec(ttAutoOn, t + 1).cart("D")},
                          utc());
    ASSERT_EQ(model.countDisplayed(), 4u);
    std::vector<uint32_t> offsets;
    // displayOrder yields row numbers, which row() expects.
    for (uint32_t r : model.displayOrder())
        offsets.push_back(model.row(r).DupOffsetMs);
    // The hidden record neither uses up an offset nor ends the run: C gets 2, not 3 or 0. D has a
    // new raw time and starts again at 0.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 1, 2, 0}));
    EXPECT_EQ(shownTexts(model, rfCartNo), (std::vector<std::string>{"A", "B", "C", "D"}));
    // The offsets serve ordering and stay invisible, since the text stops at whole seconds.
    EXPECT_EQ(shownTexts(model, rfRealTime), (std::vector<std::string>{"09:00:00", "09:00:00", "09:00:00", "09:00:01"}));

    model.setSort(rfRealTime, true);
    // Because the offsets make the times distinct, descending is the exact reverse of file order,
    // unlike a text sort, where equals keep their order.
    EXPECT_EQ(shownTexts(model, rfCartNo), (std::vector<std::string>{"D", "C", "B", "A"}));
}

TEST(ReportModelRows, HourFieldIsTheHourOfRealTimeWithItsOffset)
{
    // A western zone (UTC-5, bias 300 minutes) takes the local hour, and a
    // run of a thousand and more records in one second runs into the next
    // hour (and past midnight) through the duplicate offset.
    DstState west;
    west.Bias = 300;
    struct Case {
        int32_t RealTime;
        uint32_t DupOffsetMs;
        int Hour;
    };
    // In the second case 10:59:59 plus 999 ms is still hour 10; one millisecond more reaches
    // 11:00:00. In the fourth, 23:59:59 plus 1.5 seconds wraps to hour 0. An unset time takes no
    // zone shift: 2 hours and 5 ms of offset give hour 2.
    const Case cases[] = {
        {at(kMar15_2024, 14, 0, 0), 0, 9},
        {at(kMar15_2024, 15, 59, 59), 999, 10},
        {at(kMar15_2024, 15, 59, 59), 1000, 11},
        {at(kMar15_2024, 4, 59, 59), 1500, 0},     // 23:59:59 the day before, then past midnight
        {-86400 * 400 + 7 * 3600, 0, 2},           // before 1970
        {0, 2 * 3600 * 1000 + 5, 2},               // unset time: the offset alone
    };
    for (const Case& c : cases) {
        const AuditRecord record = Rec(ttAutoOn, c.RealTime);
        // The row is made directly, so large offsets can be tried without loading thousands of
        // records with the same time.
        const ReportRow row = makeReportRow(record, 0, c.DupOffsetMs, 0, west);
        EXPECT_EQ(row.Hour, c.Hour) << c.RealTime << " + " << c.DupOffsetMs;
        // The stored hour must also agree with the hour decoded from the row's own time, or a row
        // could be grouped under an hour it does not show.
        EXPECT_EQ(row.Hour, decodeDateTime(row.RealTime).Hour) << c.RealTime << " + " << c.DupOffsetMs;
    }
}

TEST(ReportModelRows, RowTimesReadAsTheGeneralDatePatternsDo)
{
    // Days one after the other and back again (the date text is kept from
    // row to row), the rounding to the millisecond across midnight, the
    // first day there is, and days past the year 9999.
    const DateTime day = encodeDate(2024, 3, 15);
    // DateTime counts in days, so a millisecond is 1/86400000 of one.
    const double ms = 1.0 / 86400000.0;
    // The order of the values matters: a date text kept from the previous value shows up as an
    // error only when the next value is on another day.
    const DateTime values[] = {day + encodeTime(6, 30, 15),
                               day + 1 + encodeTime(0, 0, 1),
                               day + encodeTime(23, 59, 59, 999),
                               day + 1 - 0.4 * ms,                 // rounds up to midnight of the next day
                               day + 1 - 0.6 * ms,                 // 23:59:59.999 stays on the day
                               day + encodeTime(12, 0, 0) + 2 * ms, // a duplicate offset
                               1.0,
                               encodeDate(9999, 12, 31) + encodeTime(23, 59, 59),
                               encodeDate(9999, 12, 31) + 1 + encodeTime(1, 2, 3),
                               3.5e6};
    for (const DateTime value : values) {
        // formatDateTime serves as the reference, so the row formatter has to agree with the
        // general patterns in each of its three forms.
        EXPECT_EQ(formatRowTime(value, TimePattern::DateTime), formatDateTime(kDatedTimeFormat, value)) << value;
        EXPECT_EQ(formatRowTime(value, TimePattern::Time), formatDateTime(kDayGroupTimeFormat, value)) << value;
        EXPECT_EQ(formatRowTime(value, TimePattern::Date), formatDateTime(kDateFieldFormat, value)) << value;
    }
    // The fixed text guards against both formatters being wrong together. Rounding up has to carry
    // into the date too, not just turn the time to 00:00:00.
    EXPECT_EQ(formatRowTime(day + 1 - 0.4 * ms, TimePattern::DateTime), "03-16-24 00:00:00");
    // 0.5 lies below 1.0, the first day, and reads as no time at all.
    EXPECT_EQ(formatRowTime(0.5, TimePattern::DateTime), "");
}

TEST(ReportModelRows, SwitcherDescriptionsStayTheirOwnAmongManyMessages)
{
    // More distinct messages than the decoded texts kept, each coming back
    // later, and a sort on Description that holds two decoded texts at once.
    std::vector<AuditRecord> records;
    std::vector<std::string> expected;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 150; ++i) {
            const std::string message = "x3" + std::to_string(1000 + i * 7);
            // The second round starts 1000 seconds later and a round spans 150, so the times do
            // not overlap and display order equals file order.
            records.push_back(Rec(ttPcToSwitcher, k0630 + round * 1000 + i).switcher(message));
            expected.push_back(decodeSwitcherMessage(message));
        }
    ReportModel model;
    model.fillReportView(records, utc());
    EXPECT_EQ(shownTexts(model, rfDesc), expected);

    // Repeats the model's text order: case ignored and equal texts left in place. The sort must be
    // stable because each text occurs twice. The cast to unsigned char is needed since toupper is
    // undefined for negative values.
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
        });
    });
    model.setSort(rfDesc, false);
    EXPECT_EQ(shownTexts(model, rfDesc), expected);
}

TEST(ReportModelRows, RowWithoutLogTimeIsLeftOutOfTheLoggedViews)
{
    ReportModel model;
    model.fillReportView({Rec(ttAutoOn, at(kMar15_2024, 1, 0)).cart("UNLOGGED"),
                           Rec(ttAutoOn, at(kMar15_2024, 2, 0)).cart("LOGGED").logTime(at(kMar15_2024, 2, 0))},
                          utc());
    EXPECT_EQ(shownTexts(model, rfLogTime), (std::vector<std::string>{"", "02:00:00"}));
    // Leaving out unlogged rows belongs to these two views, so switching to the plain hour view
    // below brings the row back.
    for (std::string_view view : {kViewLoggedOnly, kViewLoggedByHour}) {
        ASSERT_TRUE(model.setActiveView(view));
        EXPECT_EQ(shownTexts(model, rfCartNo), std::vector<std::string>{"LOGGED"}) << view;
    }
    ASSERT_TRUE(model.setActiveView(kViewHourGroup));
    EXPECT_EQ(model.countDisplayed(), 2u);
}

TEST(ReportModelRows, UnsetTimesReadEmptyEvenWithADuplicateOffset)
{
    ReportModel model;
    // Both records share the raw time 0, so the second gets an offset of 1 ms. That offset must
    // not make it look like a real time just after midnight.
    model.fillReportView({Rec(ttAutoOn, 0).logTime(0), Rec(ttAutoOn, 0)}, utc());
    EXPECT_EQ(shownTexts(model, rfRealTime), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(model.displayText(0, rfLogTime), "");
}

TEST(ReportModelRows, RebuildFollowsFilterChangesOfTheLoadedRecords)
{
    ReportModel model;
    model.fillReportView({Rec(ttAutoOn, k0630), Rec(ttAutoOff, k0630 + 5), Rec(24, k0630 + 9)}, utc());
    // The record of type 24 is loaded but hidden, as unknown types are off by default.
    EXPECT_EQ(model.countDisplayed(), 2u);
    // No second fill follows: the rows are rebuilt from the records the model holds.
    model.setFilterSets(types({ttAutoOff}), allStatusTypes(), allChannels());
    EXPECT_EQ(shownTexts(model, rfAction), std::vector<std::string>{"Auto Off"});
    EXPECT_TRUE(model.changedSinceTemplate());
    model.setShowUnknown(true);
    // Auto Off and the unknown type 24 are shown. The latter is not in the type set, which does
    // not apply to unknown codes.
    EXPECT_EQ(model.countDisplayed(), 2u);
    EXPECT_EQ(model.recordCount(), 3u);
}

} // namespace
} // namespace tvx

// Building report rows from audit records: which records become rows and
// how each field of a row reads.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/report/ReportModel.h"

namespace tvx {
namespace {

using test::At;
using test::kMar15_2024;
using test::Rec;
using test::Shown;
using test::Utc;

const int32_t k0630 = At(kMar15_2024, 6, 30, 15);

TTxnTypeSet Types(std::initializer_list<unsigned> codes)
{
    TTxnTypeSet s;
    for (unsigned c : codes)
        s.Include(c);
    return s;
}

struct FilterCase {
    const char* Name;
    TAuditRecord Record;
    TTxnTypeSet TxnTypes = AllTxnTypes();
    TStatusSet StatusTypes = AllStatusTypes();
    bool ShowUnknown = false;
    bool Shown;
};

TEST(ReportModelRows, ReportFilterDecidesWhichRecordsBecomeRows)
{
    const FilterCase cases[] = {
        {"PlayCart on channel 3", Rec(ttPlayCart, k0630).Ch(3), AllTxnTypes(), AllStatusTypes(), false, true},
        {"PlayCart on channel 0", Rec(ttPlayCart, k0630).Ch(0), AllTxnTypes(), AllStatusTypes(), false, false},
        {"PlayCart on channel 9", Rec(ttPlayCart, k0630).Ch(9), AllTxnTypes(), AllStatusTypes(), false, false},
        {"PlayCart on channel 200", Rec(ttPlayCart, k0630).Ch(200), AllTxnTypes(), AllStatusTypes(), true, false},
        {"RmtPlay on channel 0", Rec(ttRmtPlay, k0630).Ch(0), AllTxnTypes(), AllStatusTypes(), false, false},
        {"RelayOn on channel 0", Rec(ttRelayOn, k0630).Ch(0), AllTxnTypes(), AllStatusTypes(), false, true},
        {"type outside the set", Rec(ttRcrdCart, k0630), Types({ttPlayCart}), AllStatusTypes(), false, false},
        {"status outside the set", Rec(ttAutoOn, k0630).Status(3), AllTxnTypes(),
         AllStatusTypes().Exclude(3), false, false},
        {"type 24 without the switch", Rec(24, k0630), AllTxnTypes(), AllStatusTypes(), false, false},
        {"type 24 with the switch, empty type set", Rec(24, k0630), TTxnTypeSet(), AllStatusTypes(), true, true},
        {"status 40 without the switch", Rec(ttAutoOn, k0630).Status(40), AllTxnTypes(), AllStatusTypes(),
         false, false},
        {"status 40 with the switch, empty status set", Rec(ttAutoOn, k0630).Status(40), AllTxnTypes(),
         TStatusSet(), true, true},
    };
    for (const FilterCase& c : cases) {
        TReportModel model;
        model.SetShowUnknown(c.ShowUnknown);
        model.SetFilterSets(c.TxnTypes, c.StatusTypes, AllChannels());
        ASSERT_TRUE(model.pFillReportView({c.Record}, Utc()));
        EXPECT_EQ(model.RecordCount(), 1u) << c.Name;
        EXPECT_EQ(model.pCountDisplayed(), c.Shown ? 1u : 0u) << c.Name;
        EXPECT_EQ(model.Empty(), !c.Shown) << c.Name;
    }
}

TEST(ReportModelRows, PlayCartRowReadsEveryColumn)
{
    TReportModel model;
    model.pFillReportView({Rec(ttPlayCart, k0630)
                               .LogTime(At(kMar15_2024, 6, 30, 0))
                               .Ch(3)
                               .Seq(2)
                               .Length(3050)
                               .Cart("1234")
                               .Cust("COKE01")
                               .Desc("Coca-Cola Summer 30")
                               .Agency("McCann NY")
                               .Window("Rec 0042")},
                          Utc());
    TColumnTexts texts;
    model.ColumnTexts(model.DisplayOrder().at(0), texts);
    const TColumnTexts expected = {"06:30:15", "06:30:00", "PlayCart", "Rec 0042", "2", "1234",
                                   "Coca-Cola Summer 30", "00:30.50", "McCann NY", "COKE01", "3", "ok"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(model.DisplayText(0, rfHourField), "6");
}

struct TextCase {
    const char* Name;
    TAuditRecord Record;
    TReportField Field;
    const char* Text;
};

TEST(ReportModelRows, FieldRulesOfEachTransactionType)
{
    const TextCase cases[] = {
        {"cfgChngd: Function is the cart text", Rec(ttCfgChngd, k0630).Cart("CFG1").Window("W"), rfFunction, "CFG1"},
        {"cfgChngd: CartNo stays empty", Rec(ttCfgChngd, k0630).Cart("CFG1"), rfCartNo, ""},
        {"other types: Function is the window", Rec(ttLdBreak, k0630).Window("Break 7"), rfFunction, "Break 7"},
        {"Seq 0 is empty", Rec(ttRcrdCart, k0630).Seq(0), rfSeq, ""},
        {"CustNo 0 is empty", Rec(ttRcrdCart, k0630).Cust("0"), rfCustNo, ""},
        {"CustNo 00 is kept", Rec(ttRcrdCart, k0630).Cust("00"), rfCustNo, "00"},
        {"channel 0 reads ----", Rec(ttRelayOn, k0630).Ch(0), rfChannel, "----"},
        {"PcToSw: Desc decoded", Rec(ttPcToSw, k0630).Sw("x53").Desc("ignored"), rfDesc, "Query Bus D Status"},
        {"SwToPc: Desc decoded", Rec(ttSwToPc, k0630).Sw("x31.14"), rfDesc, "Set Bus B Pulse Timing 20 ms"},
        {"PcToSw: Agency is the raw message", Rec(ttPcToSw, k0630).Sw("x53").Agency("no"), rfAgency, "x53"},
        {"DCSBegin: Desc runs together", Rec(ttDCSBegin, k0630).Cart("ABC").Cust("12").Desc("Spot"), rfDesc,
         "ABC12Spot"},
        {"DCSBegin: CartNo empty", Rec(ttDCSBegin, k0630).Cart("ABC").Cust("12"), rfCartNo, ""},
        {"DCSBegin: CustNo empty", Rec(ttDCSBegin, k0630).Cart("ABC").Cust("12"), rfCustNo, ""},
        {"unknown status code", Rec(ttAutoOn, k0630).Status(40), rfStatus, "Unknown:Failed"},
        {"unknown type code", Rec(30, k0630), rfAction, "Unknown:Failed"},
    };
    for (const TextCase& c : cases) {
        TReportModel model;
        model.SetShowUnknown(true);
        model.pFillReportView({c.Record}, Utc());
        ASSERT_EQ(model.pCountDisplayed(), 1u) << c.Name;
        EXPECT_EQ(model.DisplayText(0, c.Field), c.Text) << c.Name;
    }
}

TEST(ReportModelRows, DcsBeginTextThatRunsOnIsCutToFortyCharacters)
{
    TAuditRecord r = Rec(ttDCSBegin, k0630);
    const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"; // 52 characters
    std::memcpy(reinterpret_cast<char*>(&r) + kAuditTextOffset, text.data(), text.size());
    TReportModel model;
    model.pFillReportView({r}, Utc());
    EXPECT_EQ(model.DisplayText(0, rfDesc), text.substr(0, 40));
}

TEST(ReportModelRows, HideXStudioRecIdEmptiesFunctionOfPlayCartAndLogChangedOnly)
{
    struct Case {
        uint16_t Type;
        const char* Hidden;
    } cases[] = {{ttPlayCart, ""}, {ttLogChngd, ""}, {ttLdRelayQ, "REC77"}, {ttRmtPlay, "REC77"}};
    for (const Case& c : cases) {
        TReportModel model;
        model.pFillReportView({Rec(c.Type, k0630).Ch(1).Window("REC77")}, Utc());
        EXPECT_EQ(model.DisplayText(0, rfFunction), "REC77") << c.Type;
        model.SetHideXsRecID(true);
        EXPECT_EQ(model.DisplayText(0, rfFunction), c.Hidden) << c.Type;
    }
}

TEST(ReportModelRows, EqualRawTimesGetMillisecondOffsetsInFileOrder)
{
    const int32_t t = At(kMar15_2024, 9, 0, 0);
    TReportModel model;
    model.SetFilterSets(AllTxnTypes().Exclude(ttRcrdCart), AllStatusTypes(), AllChannels());
    model.pFillReportView({Rec(ttAutoOn, t).Cart("A"), Rec(ttAutoOn, t).Cart("B"),
                           Rec(ttRcrdCart, t).Cart("skipped"), Rec(ttAutoOn, t).Cart("C"),
                           Rec(ttAutoOn, t + 1).Cart("D")},
                          Utc());
    ASSERT_EQ(model.pCountDisplayed(), 4u);
    std::vector<uint32_t> offsets;
    for (uint32_t r : model.DisplayOrder())
        offsets.push_back(model.Row(r).DupOffsetMs);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 1, 2, 0}));
    EXPECT_EQ(Shown(model, rfCartNo), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(Shown(model, rfRealTime), (std::vector<std::string>{"09:00:00", "09:00:00", "09:00:00", "09:00:01"}));

    model.SetSort(rfRealTime, true);
    EXPECT_EQ(Shown(model, rfCartNo), (std::vector<std::string>{"D", "C", "B", "A"}));
}

TEST(ReportModelRows, RowWithoutLogTimeIsLeftOutOfTheLoggedViews)
{
    TReportModel model;
    model.pFillReportView({Rec(ttAutoOn, At(kMar15_2024, 1, 0)).Cart("UNLOGGED"),
                           Rec(ttAutoOn, At(kMar15_2024, 2, 0)).Cart("LOGGED").LogTime(At(kMar15_2024, 2, 0))},
                          Utc());
    EXPECT_EQ(Shown(model, rfLogTime), (std::vector<std::string>{"", "02:00:00"}));
    for (std::string_view view : {kViewLoggedOnly, kViewLoggedByHour}) {
        ASSERT_TRUE(model.SetActiveView(view));
        EXPECT_EQ(Shown(model, rfCartNo), std::vector<std::string>{"LOGGED"}) << view;
    }
    ASSERT_TRUE(model.SetActiveView(kViewHourGroup));
    EXPECT_EQ(model.pCountDisplayed(), 2u);
}

TEST(ReportModelRows, UnsetTimesReadEmptyEvenWithADuplicateOffset)
{
    TReportModel model;
    model.pFillReportView({Rec(ttAutoOn, 0).LogTime(0), Rec(ttAutoOn, 0)}, Utc());
    EXPECT_EQ(Shown(model, rfRealTime), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(model.DisplayText(0, rfLogTime), "");
}

TEST(ReportModelRows, RebuildFollowsFilterChangesOfTheLoadedRecords)
{
    TReportModel model;
    model.pFillReportView({Rec(ttAutoOn, k0630), Rec(ttAutoOff, k0630 + 5), Rec(24, k0630 + 9)}, Utc());
    EXPECT_EQ(model.pCountDisplayed(), 2u);
    model.SetFilterSets(Types({ttAutoOff}), AllStatusTypes(), AllChannels());
    EXPECT_EQ(Shown(model, rfAction), std::vector<std::string>{"Auto Off"});
    EXPECT_TRUE(model.ChangedSinceTemplate());
    model.SetShowUnknown(true);
    EXPECT_EQ(model.pCountDisplayed(), 2u);
    EXPECT_EQ(model.RecordCount(), 3u);
}

} // namespace
} // namespace tvx

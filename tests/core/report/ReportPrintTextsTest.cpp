// Header and footer texts of printed reports, view kinds and print log lines.

#include <gtest/gtest.h>

#include "core/report/ReportPrintTexts.h"

namespace tvx {
namespace {

TReportPrintInfo SingleDay()
{
    TReportPrintInfo info;
    info.StationName = "WXYZ FM";
    info.ReportDate = EncodeDate(2024, 3, 5);
    info.ViewTitle = "Group By Hour";
    info.SortCaption = fSortCaption("Real Time", true);
    info.TxnTypes = TTxnTypeSet().Include(0).Include(16).Include(30); // 30 is no known type
    info.Statuses = TStatusSet().Include(1);
    info.Channels = TChannelSet().Include(1).Include(2);
    info.CartFilterName = "All Carts";
    info.AuditFilePath = "/audit/030524S7.ADT";
    info.Now = EncodeDate(2024, 3, 6) + EncodeTime(14, 5, 0);
    return info;
}

TEST(ReportPrintTexts, SingleDayWithoutTitle)
{
    const TReportPrintInfo info = SingleDay();
    EXPECT_EQ(fPrintHeaderTexts(info, 0),
              (TPrintLineTexts{"", "WXYZ FM Audit Report for March 05,2024", "03/06/2024 2:05 PM", true}));
    EXPECT_EQ(fPrintHeaderTexts(info, 1),
              (TPrintLineTexts{"", "[ Group By Hour View - Sorted on Real Time (Descending) ]", "", false}));
    EXPECT_EQ(fPrintHeaderTexts(info, 2).Centre,
              "Selected Txn Types: 2, Selected Sts Types: 1, Selected Channel Numbers: " +
                  ChannelsToStr(info.Channels) + ", Cart Filter: All Carts");
    EXPECT_EQ(fPrintFooterTexts(info, 0, 3), TPrintLineTexts{});
    EXPECT_EQ(fPrintFooterTexts(info, 1, 3),
              (TPrintLineTexts{"/audit/030524S7.ADT", std::string("Tallyvox ") + kProductNotice, "Page: 3", false}));
}

TEST(ReportPrintTexts, EmptyCustomTitle)
{
    TReportPrintInfo info = SingleDay();
    info.HasCustomTitle = true;
    EXPECT_EQ(fPrintHeaderTexts(info, 0).Centre, " [March 05,2024]");
    EXPECT_EQ(fPrintHeaderTexts(info, 0).Right, "03/06/2024 2:05 PM");
    EXPECT_EQ(fPrintHeaderTexts(info, 1).Centre, "[ Sorted on Real Time (Descending) ]");
    EXPECT_EQ(fPrintHeaderTexts(info, 2), TPrintLineTexts{});
    EXPECT_EQ(fPrintFooterTexts(info, 1, 1), (TPrintLineTexts{kProductNotice, "Tallyvox", "Page: 1", false}));
}

TEST(ReportPrintTexts, MultiDay)
{
    TReportPrintInfo info = SingleDay();
    info.MultiDay = true;
    info.FirstDay = EncodeDate(2024, 3, 1);
    info.LastDay = EncodeDate(2024, 3, 3);
    EXPECT_EQ(fPrintHeaderTexts(info, 0).Centre, "WXYZ FM Multi-Day Audit Report for March 01,2024 - March 03,2024");
    EXPECT_EQ(fPrintFooterTexts(info, 1, 2), (TPrintLineTexts{kProductNotice, "Tallyvox", "Page: 2", false}));
    info.HasCustomTitle = true;
    info.CustomTitle = "Spots";
    EXPECT_EQ(fPrintHeaderTexts(info, 0).Centre, "Spots [March 01,2024 - March 03,2024]");
    EXPECT_EQ(fPrintHeaderTexts(info, 2), TPrintLineTexts{});
}

TEST(ReportPrintTexts, BuiltInViews)
{
    struct Case {
        const char* view;
        bool singleDay, multiDay;
    };
    const Case cases[] = {
        {"rvDefault", true, true},     {"rvLoggedOnly", true, true},  {"rvHourGroup", true, false},
        {"rvLoggedByHour", true, false}, {"rvDayGroup", false, true}, {"rvLoggedByDay", false, true},
        {"My View", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fIsBuiltInView(c.view, false), c.singleDay) << c.view;
        EXPECT_EQ(fIsBuiltInView(c.view, true), c.multiDay) << c.view;
    }
}

TEST(ReportPrintTexts, LogLines)
{
    EXPECT_EQ(fPrintLogLine("AuditRV1", false, "WXYZ FM", "/audit/030524S7.ADT"),
              "AuditRV1: Audit report printed. [ WXYZ FM: /audit/030524S7.ADT ]");
    EXPECT_EQ(fPrintLogLine("AuditRV1", true, "WXYZ FM", "/audit/030524S7.ADT"),
              "AuditRV1: Selected items report printed. [ WXYZ FM: /audit/030524S7.ADT ]");
    EXPECT_EQ(fPrintLogLineMD("MD1", true, "WXYZ FM", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3)),
              "MD1 Selected items report printed. [ WXYZ FM: Mar 1, 2024 thru Mar 3, 2024 ]");
    EXPECT_EQ(fPrintingPageText(12), "Printing Page: 12");
}

} // namespace
} // namespace tvx

// Header and footer texts of printed reports, view kinds and print log lines.

#include <gtest/gtest.h>

#include "core/report/ReportPrintTexts.h"

namespace tvx {
namespace {

// Checks the texts printed around a report, together with the built-in view names and the lines
// logged after printing. singleDay fills a ReportPrintInfo for a one-day report; a test changes a
// few members and asks for the header or footer by line number, starting at 0. The single-day
// flag, the custom title and the page total decide which parts appear, so the tests differ mainly
// in those.
ReportPrintInfo singleDay()
{
    ReportPrintInfo info;
    info.StationName = "WXYZ FM";
    info.ReportDate = encodeDate(2024, 3, 5);
    info.ViewTitle = "Group By Hour";
    info.SortCaption = sortCaptionOf("Real Time", true);
    info.TransactionTypes = TransactionTypeSet().include(0).include(16).include(30); // 30 is no known type
    info.Statuses = StatusSet().include(1);
    info.Channels = ChannelSet().include(1).include(2);
    info.CartFilterName = "All Carts";
    info.AuditFilePath = "/audit/030524S7.ADT";
    info.Now = encodeDate(2024, 3, 6) + encodeTime(14, 5, 0);
    return info;
}

TEST(ReportPrintTexts, SingleDayWithoutTitle)
{
    const ReportPrintInfo info = singleDay();
    EXPECT_EQ(printHeaderTexts(info, 0),
              (PrintLineTexts{"", "WXYZ FM Audit Report for March 05, 2024", "03/06/2024 2:05 PM", true}));
    EXPECT_EQ(printHeaderTexts(info, 1),
              (PrintLineTexts{"", "[ Group By Hour View - Sorted on Real Time (Descending) ]", "", false}));
    // Types and statuses appear as counts, channels as a list. The list comes from channelsToStr,
    // so this test does not fix its format.
    EXPECT_EQ(printHeaderTexts(info, 2).Centre,
              "Selected Txn Types: 2, Selected Sts Types: 1, Selected Channel Numbers: " +
                  channelsToStr(info.Channels) + ", Cart Filter: All Carts");
    EXPECT_EQ(printFooterTexts(info, 0, 3), PrintLineTexts{});
    // The last argument is the page total. Where it is left out, as in the other footer tests, the
    // text stops after the page number.
    EXPECT_EQ(printFooterTexts(info, 1, 3, 7),
              (PrintLineTexts{"/audit/030524S7.ADT", std::string("Tallyvox ") + kProductNotice, "Page 3 of 7", false}));
}

TEST(ReportPrintTexts, EmptyCustomTitle)
{
    ReportPrintInfo info = singleDay();
    // The flag decides, not the text: an empty title still replaces the station line, which leaves
    // a blank before the bracket. It also removes the view name, the filter line and the file
    // path.
    info.HasCustomTitle = true;
    EXPECT_EQ(printHeaderTexts(info, 0).Centre, " [March 05, 2024]");
    EXPECT_EQ(printHeaderTexts(info, 0).Right, "03/06/2024 2:05 PM");
    EXPECT_EQ(printHeaderTexts(info, 1).Centre, "[ Sorted on Real Time (Descending) ]");
    EXPECT_EQ(printHeaderTexts(info, 2), PrintLineTexts{});
    EXPECT_EQ(printFooterTexts(info, 1, 1), (PrintLineTexts{kProductNotice, "Tallyvox", "Page 1", false}));
}

TEST(ReportPrintTexts, MultiDay)
{
    ReportPrintInfo info = singleDay();
    // The report date is still set from singleDay but no longer used; the heading takes the first
    // and last day instead.
    info.MultiDay = true;
    info.FirstDay = encodeDate(2024, 3, 1);
    info.LastDay = encodeDate(2024, 3, 3);
    EXPECT_EQ(printHeaderTexts(info, 0).Centre, "WXYZ FM Multi-Day Audit Report for March 01, 2024 - March 03, 2024");
    EXPECT_EQ(printFooterTexts(info, 1, 2), (PrintLineTexts{kProductNotice, "Tallyvox", "Page 2", false}));
    info.HasCustomTitle = true;
    info.CustomTitle = "Spots";
    EXPECT_EQ(printHeaderTexts(info, 0).Centre, "Spots [March 01, 2024 - March 03, 2024]");
    EXPECT_EQ(printHeaderTexts(info, 2), PrintLineTexts{});
}

TEST(ReportPrintTexts, builtInViews)
{
    struct Case {
        const char* view;
        bool singleDay, multiDay;
    };
    // Hour views belong to single-day reports and day views to multi-day ones. A name from outside
    // the built-in list fits neither.
    const Case cases[] = {
        {"rvDefault", true, true},     {"rvLoggedOnly", true, true},  {"rvHourGroup", true, false},
        {"rvLoggedByHour", true, false}, {"rvDayGroup", false, true}, {"rvLoggedByDay", false, true},
        {"My View", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBuiltInViewName(c.view, false), c.singleDay) << c.view;
        EXPECT_EQ(isBuiltInViewName(c.view, true), c.multiDay) << c.view;
    }
}

TEST(ReportPrintTexts, LogLines)
{
    EXPECT_EQ(printLogLine("AuditRV1", false, "WXYZ FM", "/audit/030524S7.ADT"),
              "AuditRV1: Audit report printed. [ WXYZ FM: /audit/030524S7.ADT ]");
    EXPECT_EQ(printLogLine("AuditRV1", true, "WXYZ FM", "/audit/030524S7.ADT"),
              "AuditRV1: Selected items report printed. [ WXYZ FM: /audit/030524S7.ADT ]");
    // The multi-day line has no colon after the first name, unlike the single-day lines above, and
    // gives the range of days in place of the file path.
    EXPECT_EQ(printLogLineMultiDay("MD1", true, "WXYZ FM", encodeDate(2024, 3, 1), encodeDate(2024, 3, 3)),
              "MD1 Selected items report printed. [ WXYZ FM: Mar 1, 2024 thru Mar 3, 2024 ]");
    EXPECT_EQ(printingPageText(12), "Printing Page: 12");
}

} // namespace
} // namespace tvx

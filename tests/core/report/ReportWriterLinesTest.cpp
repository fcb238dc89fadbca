// Report lines of every format, their header lines and the clipboard text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/ReportCopy.h"
#include "core/report/ReportWriters.h"
#include "core/util/DateTime.h"

namespace tvx {
namespace {

std::string Sp(std::size_t n)
{
    return std::string(n, ' ');
}

TColumnTexts Row(std::string realTime, std::string logTime, std::string action, std::string function,
                 std::string seq, std::string cartNo, std::string desc, std::string length, std::string agency,
                 std::string custNo, std::string channel, std::string status)
{
    return {realTime, logTime, action, function, seq, cartNo, desc, length, agency, custNo, channel, status};
}

const TColumnTexts kPlay = Row("06:59:59", "07:00:00", "PlayCart", "Play", "1", "12345", "Morning Show Intro",
                               "00:30.00", "AGENCY TAPE", "C1001", "1", "ok");

class FakeSource final : public TReportRowSource {
public:
    struct Item {
        TColumnTexts Texts;
        TDateTime RealTime;
    };
    std::vector<Item> Items;

    std::size_t RowCount() const override { return Items.size(); }
    void RowTexts(std::size_t position, TColumnTexts& texts) const override { texts = Items.at(position).Texts; }
    TDateTime RowRealTime(std::size_t position) const override { return Items.at(position).RealTime; }
};

TEST(ReportWriterPad, ThreeRulesNeverCut)
{
    EXPECT_EQ(PadRightStr("ab", 5), "ab   ");
    EXPECT_EQ(PadLeftStr("ab", 5), "   ab");
    EXPECT_EQ(CenterStr("ab", 7), "  ab   "); // (7 - 2) div 2 = 2 before
    EXPECT_EQ(CenterStr("abc", 8), "  abc   ");
    for (const char* text : {"abcde", "abcdefg"}) {
        EXPECT_EQ(PadRightStr(text, 5), text);
        EXPECT_EQ(PadLeftStr(text, 5), text);
        EXPECT_EQ(CenterStr(text, 5), text);
    }
    const std::string longText(300, 'x');
    EXPECT_EQ(PadRightStr(longText, 9), longText);
}

TEST(ReportWriterPadded, RowsAndOverflow)
{
    struct Case {
        const char* name;
        TColumnTexts texts;
        std::string expected;
    };
    const std::string dcsDesc = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"; // 40 characters
    const std::vector<Case> cases = {
        {"play", kPlay,
         "06:59:59 07:00:00 PlayCart Play" + Sp(8) + "1" + Sp(3) + "12345" + Sp(3) + "Morning Show Intro" + Sp(11) +
             "00:30.00 AGENCY TAPE" + Sp(6) + "C1001" + Sp(3) + "1" + Sp(4) + "ok" + Sp(13)},
        {"dcs begin shifts by 11",
         Row("07:00:05", "07:00:00", "DCSBegin", "Begin", "", "", dcsDesc, "00:00.00", "", "", "", "ok"),
         "07:00:05 07:00:00 DCSBegin Begin" + Sp(7) + Sp(4) + Sp(8) + dcsDesc + "00:00.00 " + Sp(17) + Sp(8) +
             Sp(5) + "ok" + Sp(13)},
        {"unknown type, no log time",
         Row("07:01:02", "", "Unknown:Failed", "", "", "", "", "", "", "", "", "Unknown:Failed"),
         "07:01:02 " + Sp(9) + "Unknown:Failed" + Sp(12 + 4 + 8 + 29 + 9 + 17 + 8 + 5) + "Unknown:Failed "},
        {"switcher", Row("08:00:00", "", "SwToPc", "", "", "", "Row A: 1 2", "", "R0A00000011", "", "", "ok"),
         "08:00:00 " + Sp(9) + "SwToPc" + Sp(3) + Sp(12 + 4 + 8) + "Row A: 1 2" + Sp(19) + Sp(9) + "R0A00000011" +
             Sp(6) + Sp(8 + 5) + "ok" + Sp(13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportRowLine(rfcPadded, c.texts), c.expected);
        EXPECT_EQ(ReportRowLine(rfcClipboard, c.texts), c.expected);
    }
    EXPECT_EQ(cases[0].expected.size(), 134u);
    EXPECT_EQ(cases[1].expected.size(), 145u);
    EXPECT_EQ(cases[1].expected.substr(91, 8), "00:00.00");
}

TEST(ReportWriterPadded, HeaderLine)
{
    const std::string expected = "RealTime Log Time Action   Function    Seq CartNo  Description" + Sp(18) +
                                 "Length   Agency" + Sp(11) + "CustNo  Chnl Status" + Sp(9);
    EXPECT_EQ(expected.size(), 134u);
    EXPECT_EQ(ReportHeaderLine(rfcPadded), expected);
    EXPECT_EQ(ReportHeaderLine(rfcClipboard), expected);
    EXPECT_EQ(ReportHeaderLine(rfcPadded, 18), "RealTime" + Sp(10) + expected.substr(9));
}

TEST(ReportWriterCSV, QuotesWrittenAsTheyAre)
{
    TColumnTexts t = kPlay;
    t[rfDesc] = "Say \"Hi\" Promo";
    EXPECT_EQ(ReportRowLine(rfcCSV, t), "\"06:59:59\",\"07:00:00\",\"PlayCart\",\"Play\",\"1\",\"12345\","
                                        "\"Say \"Hi\" Promo\",\"00:30.00\",\"AGENCY TAPE\",\"C1001\",\"1\",\"ok\"");
    EXPECT_EQ(ReportHeaderLine(rfcCSV), "\"RealTime\",\"Log Time\",\"Action\",\"Function\",\"Seq\",\"CartNo\","
                                        "\"Description\",\"Length\",\"Agency\",\"CustNo\",\"Chnl\",\"Status\"");
}

TEST(ReportWriterTabbed, HeaderHasOneMoreTab)
{
    const TColumnTexts empty{};
    EXPECT_EQ(ReportRowLine(rfcTabbed, empty), std::string(11, '\t'));
    EXPECT_EQ(ReportRowLine(rfcTabbed, kPlay),
              "06:59:59\t07:00:00\tPlayCart\tPlay\t1\t12345\tMorning Show Intro\t00:30.00\tAGENCY TAPE\tC1001\t1\tok");
    EXPECT_EQ(ReportHeaderLine(rfcTabbed), "RealTime\tLog Time\tAction\tFunction\tSeq\tCartNo\tDescription\t"
                                           "Length\tAgency\tCustNo\tChnl\tStatus\t");
}

TEST(ReportWriterCBSI, StatusWidthDependsOnOk)
{
    const std::string head = "06:59:59 07:00:00 PlayCart 12345   Morning Show Intro" + Sp(7) + " 00:30.00 C1001   ";
    const std::string ok = head + Sp(4) + "ok" + Sp(4) + Sp(4) + " " + Sp(4) + "1 ";
    TColumnTexts canceled = kPlay;
    canceled[rfStatus] = "CANCELED";
    const std::string other = head + Sp(3) + "CANCELED" + Sp(3) + " " + Sp(4) + "1 ";
    EXPECT_EQ(ok.size(), 99u);
    EXPECT_EQ(other.size(), 99u);
    EXPECT_EQ(ReportRowLine(rfcCBSI, kPlay), ok);
    EXPECT_EQ(ReportRowLine(rfcCBSI, canceled), other);
}

TEST(ReportWriterCBSI, HeaderBlockAlwaysWritten)
{
    const std::string rule(130, '-');
    const std::string columns = "RealTime Log Time  Action  CartNum " + Sp(7) + "Description" + Sp(7) +
                                " Length  " + " CustNo  " + Sp(3) + "Status" + Sp(3) + Sp(3) + " Chnl ";
    EXPECT_EQ(columns.size(), 99u);
    const std::vector<std::string> expected = {rule, columns, rule, "WXYZ 03/15/24"};
    for (bool header : {false, true})
        EXPECT_EQ(ReportFileHeaderLines(rfcCBSI, header, "WXYZ", EncodeDate(2024, 3, 15)), expected);
    EXPECT_TRUE(ReportFileHeaderLines(rfcSelector, true, "WXYZ", EncodeDate(2024, 3, 15)).empty());
    EXPECT_TRUE(ReportFileHeaderLines(rfcPadded, false, "WXYZ", EncodeDate(2024, 3, 15)).empty());
}

TEST(ReportWriterSelector, Rows)
{
    const std::string desc = "Morning Show Intro" + Sp(6);
    TColumnTexts canceled = kPlay;
    canceled[rfStatus] = "CANCELED";
    TColumnTexts noLength = kPlay;
    noLength[rfLength] = "";
    TColumnTexts noLogTime = kPlay;
    noLogTime[rfLogTime] = "";

    const std::string ok = "07:00:00" "12345" + Sp(6) + "00:30" + Sp(30) + desc + "S06:59:5900:30" + Sp(30);
    EXPECT_EQ(ok.size(), 122u);
    EXPECT_EQ(ReportRowLine(rfcSelector, kPlay), ok);
    EXPECT_EQ(ReportRowLine(rfcSelector, canceled),
              "07:00:00" "12345" + Sp(6) + "00:30" + Sp(30) + desc + "S" + Sp(8) + "00:30" + Sp(30));
    EXPECT_EQ(ReportRowLine(rfcSelector, noLength),
              "07:00:00" "12345" + Sp(6) + Sp(5) + Sp(30) + desc + "S06:59:59" + Sp(5) + Sp(30));
    EXPECT_EQ(ReportRowLine(rfcSelector, noLogTime), Sp(8) + ok.substr(8));
}

FakeSource TenRows()
{
    FakeSource source;
    for (int i = 0; i < 10; ++i) {
        TColumnTexts t{};
        t[rfRealTime] = "0" + std::to_string(i) + ":00:00";
        t[rfStatus] = "ok";
        source.Items.push_back({t, EncodeDate(2019, 3, 10) + EncodeTime(i, 0, 0)});
    }
    return source;
}

TEST(ReportWriterCopy, SelectedRowsInDisplayOrderUnderHeader)
{
    const FakeSource source = TenRows();
    std::string text;
    ASSERT_TRUE(fCopyRecsText(source, {7, 2, 4}, text));
    const std::string header = ReportHeaderLine(rfcPadded);
    auto row = [](int hour) { return "0" + std::to_string(hour) + ":00:00 " + Sp(134 - 9 - 15) + "ok" + Sp(13); };
    EXPECT_EQ(text, header + "\r\n" + row(2) + "\r\n" + row(4) + "\r\n" + row(7) + "\r\n");
}

TEST(ReportWriterCopy, MultiDayPadsRealTimeTo18)
{
    const FakeSource source = TenRows();
    std::string text;
    ASSERT_TRUE(fCopyRecsTextMD(source, {1}, "mm-dd-yy hh:nn:ss", text));
    const std::string header = "RealTime" + Sp(10) + ReportHeaderLine(rfcPadded).substr(9);
    EXPECT_EQ(text, header + "\r\n" + "03-10-19 01:00:00 " + Sp(134 - 9 - 15) + "ok" + Sp(13) + "\r\n");
    ASSERT_TRUE(fCopyRecsTextMD(source, {1}, "hh:nn:ss", text));
    EXPECT_EQ(text.substr(header.size() + 2, 18), "01:00:00" + Sp(10));
}

} // namespace
} // namespace tvx

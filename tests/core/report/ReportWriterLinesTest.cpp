// Report lines of every format, their header lines and the clipboard text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/ReportCopy.h"
#include "core/report/ReportWriters.h"
#include "core/util/DateTime.h"

namespace tvx {
namespace {

// Blank runs are written as counts so that column widths can be read off the expected lines. A sum
// such as sp(12 + 4 + 8) stands for three neighbouring empty columns.
std::string sp(std::size_t n)
{
    return std::string(n, ' ');
}

// The parameters follow the column order of the report, because the list initialises the texts by
// position. Swapping two of them still compiles, as they are strings alike.
ColumnTexts Row(std::string realTime, std::string logTime, std::string action, std::string function,
                 std::string seq, std::string cartNo, std::string desc, std::string length, std::string agency,
                 std::string custNo, std::string channel, std::string status)
{
    return {realTime, logTime, action, function, seq, cartNo, desc, length, agency, custNo, channel, status};
}

// The common base row. Tests that need a variation copy it and change a single column, so any
// difference in the line comes from that column.
const ColumnTexts kPlay = Row("06:59:59", "07:00:00", "PlayCart", "Play", "1", "12345", "Morning Show Intro",
                               "00:30.00", "AGENCY TAPE", "C1001", "1", "ok");

// Holds rows in memory for the copy functions, which read through the ReportRowSource interface
// and so need no report model here.
class FakeSource final : public ReportRowSource {
public:
    struct Item {
        ColumnTexts Texts;
        // Kept apart from the real time text because the multi-day copy formats the time itself,
        // with a format given by the caller.
        DateTime RealTime;
    };
    std::vector<Item> Items;

    std::size_t rowCount() const override { return Items.size(); }
    // The assignment replaces the whole set of texts, so nothing of an earlier row remains when
    // the caller reuses one buffer. A position past the end throws from at().
    void rowTexts(std::size_t position, ColumnTexts& texts) const override { texts = Items.at(position).Texts; }
    DateTime rowRealTime(std::size_t position) const override { return Items.at(position).RealTime; }
};

TEST(ReportWriterPad, ThreeRulesNeverCut)
{
    EXPECT_EQ(padRightStr("ab", 5), "ab   ");
    EXPECT_EQ(padLeftStr("ab", 5), "   ab");
    EXPECT_EQ(centerStr("ab", 7), "  ab   "); // (7 - 2) div 2 = 2 before
    // With an odd remainder the extra blank goes behind: 8 - 3 = 5, so 2 before and 3 after.
    EXPECT_EQ(centerStr("abc", 8), "  abc   ");
    // One text exactly fills the width and one exceeds it; both come back unchanged, so padding
    // never shortens a text.
    for (const char* text : {"abcde", "abcdefg"}) {
        EXPECT_EQ(padRightStr(text, 5), text);
        EXPECT_EQ(padLeftStr(text, 5), text);
        EXPECT_EQ(centerStr(text, 5), text);
    }
    const std::string longText(300, 'x');
    EXPECT_EQ(padRightStr(longText, 9), longText);
}

// The padded widths are 9, 9, 9, 12, 4, 8, 29, 9, 17, 8, 5 and 15, together 134. A text that fits
// is filled up to its width; a longer one is written whole and pushes the rest of the line to the
// right. The clipboard format gives the same line.
TEST(ReportWriterPadded, RowsAndOverflow)
{
    struct Case {
        const char* name;
        ColumnTexts texts;
        std::string expected;
    };
    const std::string dcsDesc = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"; // 40 characters
    // The overflow can be followed in numbers. The description column is 29 wide, so the 40
    // characters of dcsDesc add 11 and the line grows from 134 to 145. The length column, which
    // normally starts at 80, then starts at 91. In the unknown type, 14 characters stand in the 9
    // wide action column and no blank separates them from what follows.
    const std::vector<Case> cases = {
        {"play", kPlay,
         "06:59:59 07:00:00 PlayCart Play" + sp(8) + "1" + sp(3) + "12345" + sp(3) + "Morning Show Intro" + sp(11) +
             "00:30.00 AGENCY TAPE" + sp(6) + "C1001" + sp(3) + "1" + sp(4) + "ok" + sp(13)},
        {"dcs begin shifts by 11",
         Row("07:00:05", "07:00:00", "DCSBegin", "Begin", "", "", dcsDesc, "00:00.00", "", "", "", "ok"),
         "07:00:05 07:00:00 DCSBegin Begin" + sp(7) + sp(4) + sp(8) + dcsDesc + "00:00.00 " + sp(17) + sp(8) +
             sp(5) + "ok" + sp(13)},
        {"unknown type, no log time",
         Row("07:01:02", "", "Unknown:Failed", "", "", "", "", "", "", "", "", "Unknown:Failed"),
         "07:01:02 " + sp(9) + "Unknown:Failed" + sp(12 + 4 + 8 + 29 + 9 + 17 + 8 + 5) + "Unknown:Failed "},
        {"switcher", Row("08:00:00", "", "SwToPc", "", "", "", "Row A: 1 2", "", "R0A00000011", "", "", "ok"),
         "08:00:00 " + sp(9) + "SwToPc" + sp(3) + sp(12 + 4 + 8) + "Row A: 1 2" + sp(19) + sp(9) + "R0A00000011" +
             sp(6) + sp(8 + 5) + "ok" + sp(13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reportRowLine(rfcPadded, c.texts), c.expected);
        EXPECT_EQ(reportRowLine(rfcClipboard, c.texts), c.expected);
    }
    EXPECT_EQ(cases[0].expected.size(), 134u);
    EXPECT_EQ(cases[1].expected.size(), 145u);
    EXPECT_EQ(cases[1].expected.substr(91, 8), "00:00.00");
}

// The captions are padded with the same widths as the rows, so header and rows line up as long as
// no text overflows.
TEST(ReportWriterPadded, HeaderLine)
{
    const std::string expected = "RealTime Log Time Action   Function    Seq CartNo  Description" + sp(18) +
                                 "Length   Agency" + sp(11) + "CustNo  Chnl Status" + sp(9);
    EXPECT_EQ(expected.size(), 134u);
    EXPECT_EQ(reportHeaderLine(rfcPadded), expected);
    EXPECT_EQ(reportHeaderLine(rfcClipboard), expected);
    // The optional width applies to the first column alone. At 18 the caption gets 10 blanks
    // instead of 1, and from the second column on the line is the same, hence the substr(9).
    EXPECT_EQ(reportHeaderLine(rfcPadded, 18), "RealTime" + sp(10) + expected.substr(9));
}

TEST(ReportWriterCSV, QuotesWrittenAsTheyAre)
{
    // The header captions below are quoted and separated in the same way as row texts, with no
    // comma after the last column.
    ColumnTexts t = kPlay;
    t[rfDesc] = "Say \"Hi\" Promo";
    EXPECT_EQ(reportRowLine(rfcCSV, t), "\"06:59:59\",\"07:00:00\",\"PlayCart\",\"Play\",\"1\",\"12345\","
                                        "\"Say \"Hi\" Promo\",\"00:30.00\",\"AGENCY TAPE\",\"C1001\",\"1\",\"ok\"");
    EXPECT_EQ(reportHeaderLine(rfcCSV), "\"RealTime\",\"Log Time\",\"Action\",\"Function\",\"Seq\",\"CartNo\","
                                        "\"Description\",\"Length\",\"Agency\",\"CustNo\",\"Chnl\",\"Status\"");
}

TEST(ReportWriterLines, TextsOfEveryLengthAreCopiedWhole)
{
    // Each column a different text, its length running from empty past the
    // longest a record holds (a DCS text runs to 40, a decoded switcher
    // message to about 60), so every way a text is copied shows.
    for (std::size_t length = 0; length <= 70; ++length) {
        ColumnTexts t;
        // Characters run from 'A' to 'z', 58 in all, and each column starts 7 further than the one
        // before: column 0 with 'A', column 1 with 'H'. Neighbouring columns therefore never hold
        // the same text, and neither a quote, a comma, a tab nor a blank can appear that might be
        // taken for a separator.
        for (int c = 0; c < kReportColumnCount; ++c)
            for (std::size_t i = 0; i < length; ++i)
                t[c] += static_cast<char>('A' + (c * 7 + static_cast<int>(i)) % 58);
        // The expected lines are put together here in the plainest way, column by column, so that
        // they do not depend on how the writer copies its texts.
        std::string csv = "\"", tabbed, padded;
        for (int c = 0; c < kReportColumnCount; ++c) {
            csv += t[c] + (c + 1 < kReportColumnCount ? "\",\"" : "\"");
            tabbed += t[c] + (c + 1 < kReportColumnCount ? "\t" : "");
            // The first column takes the wider dated width, matching the argument passed to
            // reportRowLine below. Lengths beyond a column's width go through unpadded.
            padded += padRightStr(t[c], c == rfRealTime ? kDatedRealTimeWidth : kPaddedWidths[c]);
        }
        EXPECT_EQ(reportRowLine(rfcCSV, t), csv) << length;
        EXPECT_EQ(reportRowLine(rfcTabbed, t), tabbed) << length;
        EXPECT_EQ(reportRowLine(rfcPadded, t, kDatedRealTimeWidth), padded) << length;
        std::string after = "kept|"; // a row appended after what the line holds
        appendReportRow(after, rfcCSV, t);
        EXPECT_EQ(after, "kept|" + csv) << length;
    }
}

// Twelve columns need 11 tabs between them, and that is what a row has, even with all texts empty.
// The header puts a tab after each caption, the last included, which makes 12. Code reading these
// lines must not expect equal tab counts.
TEST(ReportWriterTabbed, HeaderHasOneMoreTab)
{
    const ColumnTexts empty{};
    EXPECT_EQ(reportRowLine(rfcTabbed, empty), std::string(11, '\t'));
    EXPECT_EQ(reportRowLine(rfcTabbed, kPlay),
              "06:59:59\t07:00:00\tPlayCart\tPlay\t1\t12345\tMorning Show Intro\t00:30.00\tAGENCY TAPE\tC1001\t1\tok");
    EXPECT_EQ(reportHeaderLine(rfcTabbed), "RealTime\tLog Time\tAction\tFunction\tSeq\tCartNo\tDescription\t"
                                           "Length\tAgency\tCustNo\tChnl\tStatus\t");
}

// This format leaves out function, sequence and agency, and puts the status before the channel.
// The status takes 14 characters either way: 4 + 2 + 4 + 4 for "ok", and 3 + 8 + 3 for "CANCELED".
// Both lines therefore stay at 99 and the channel keeps its place.
TEST(ReportWriterCBSI, StatusWidthDependsOnOk)
{
    const std::string head = "06:59:59 07:00:00 PlayCart 12345   Morning Show Intro" + sp(7) + " 00:30.00 C1001   ";
    const std::string ok = head + sp(4) + "ok" + sp(4) + sp(4) + " " + sp(4) + "1 ";
    ColumnTexts canceled = kPlay;
    canceled[rfStatus] = "CANCELED";
    const std::string other = head + sp(3) + "CANCELED" + sp(3) + " " + sp(4) + "1 ";
    EXPECT_EQ(ok.size(), 99u);
    EXPECT_EQ(other.size(), 99u);
    EXPECT_EQ(reportRowLine(rfcCBSI, kPlay), ok);
    EXPECT_EQ(reportRowLine(rfcCBSI, canceled), other);
}

// The flag that asks for a header makes no difference to this format: the block of four lines
// comes with false as well as with true. The other two formats give no lines here, Selector even
// when asked and Padded when not asked.
TEST(ReportWriterCBSI, HeaderBlockAlwaysWritten)
{
    const std::string rule(130, '-');
    // The caption line has the 99 characters of a row, so the captions stand over their columns;
    // the rules around it are longer, at 130.
    const std::string columns = "RealTime Log Time  Action  CartNum " + sp(7) + "Description" + sp(7) +
                                " Length  " + " CustNo  " + sp(3) + "Status" + sp(3) + sp(3) + " Chnl ";
    EXPECT_EQ(columns.size(), 99u);
    const std::vector<std::string> expected = {rule, columns, rule, "WXYZ 03/15/24"};
    for (bool header : {false, true})
        EXPECT_EQ(reportFileHeaderLines(rfcCBSI, header, "WXYZ", encodeDate(2024, 3, 15)), expected);
    EXPECT_TRUE(reportFileHeaderLines(rfcSelector, true, "WXYZ", encodeDate(2024, 3, 15)).empty());
    EXPECT_TRUE(reportFileHeaderLines(rfcPadded, false, "WXYZ", encodeDate(2024, 3, 15)).empty());
}

// Fixed positions without separators: log time 8, cart 11, length 5, 30 blanks, description 24,
// the letter S, real time 8, length 5 again and 30 blanks, together 122. The length loses its
// fraction, so "00:30.00" becomes "00:30". A missing text has to leave blanks of its full width,
// or the later fields would move.
TEST(ReportWriterSelector, Rows)
{
    const std::string desc = "Morning Show Intro" + sp(6);
    ColumnTexts canceled = kPlay;
    canceled[rfStatus] = "CANCELED";
    ColumnTexts noLength = kPlay;
    noLength[rfLength] = "";
    ColumnTexts noLogTime = kPlay;
    noLogTime[rfLogTime] = "";

    const std::string ok = "07:00:00" "12345" + sp(6) + "00:30" + sp(30) + desc + "S06:59:5900:30" + sp(30);
    EXPECT_EQ(ok.size(), 122u);
    EXPECT_EQ(reportRowLine(rfcSelector, kPlay), ok);
    // A status other than "ok" blanks the real time, while the S and the second length stay.
    EXPECT_EQ(reportRowLine(rfcSelector, canceled),
              "07:00:00" "12345" + sp(6) + "00:30" + sp(30) + desc + "S" + sp(8) + "00:30" + sp(30));
    // The length is written twice, so an empty one leaves 5 blanks in both places.
    EXPECT_EQ(reportRowLine(rfcSelector, noLength),
              "07:00:00" "12345" + sp(6) + sp(5) + sp(30) + desc + "S06:59:59" + sp(5) + sp(30));
    EXPECT_EQ(reportRowLine(rfcSelector, noLogTime), sp(8) + ok.substr(8));
}

// Position i holds the row of hour i, so a test can tell from the time which row was copied. The
// leading "0" of the text holds because i stays below 10.
FakeSource tenRows()
{
    FakeSource source;
    for (int i = 0; i < 10; ++i) {
        ColumnTexts t{};
        t[rfRealTime] = "0" + std::to_string(i) + ":00:00";
        t[rfStatus] = "ok";
        // Date and time of day add up to one DateTime, here 2019-03-10 at i o'clock.
        source.Items.push_back({t, encodeDate(2019, 3, 10) + encodeTime(i, 0, 0)});
    }
    return source;
}

TEST(ReportWriterCopy, SelectedRowsInDisplayOrderUnderHeader)
{
    const FakeSource source = tenRows();
    std::string text;
    // The selection is given out of order on purpose: 7, 2, 4 must come out as 2, 4, 7.
    ASSERT_TRUE(copyRecordsText(source, {7, 2, 4}, text));
    const std::string header = reportHeaderLine(rfcPadded);
    // Between the 9 characters of the time and the 15 of the status, 110 blanks stand for the ten
    // empty columns. Lines end in CR LF, the last one too.
    auto row = [](int hour) { return "0" + std::to_string(hour) + ":00:00 " + sp(134 - 9 - 15) + "ok" + sp(13); };
    EXPECT_EQ(text, header + "\r\n" + row(2) + "\r\n" + row(4) + "\r\n" + row(7) + "\r\n");
}

TEST(ReportWriterCopy, MultiDayPadsRealTimeTo18)
{
    const FakeSource source = tenRows();
    std::string text;
    // The time comes from rowRealTime with the given format, not from the row's text, which holds
    // no date. "03-10-19 01:00:00" has 17 characters and is padded to 18.
    ASSERT_TRUE(copyRecordsTextMultiDay(source, {1}, "mm-dd-yy hh:nn:ss", text));
    const std::string header = "RealTime" + sp(10) + reportHeaderLine(rfcPadded).substr(9);
    EXPECT_EQ(text, header + "\r\n" + "03-10-19 01:00:00 " + sp(134 - 9 - 15) + "ok" + sp(13) + "\r\n");
    ASSERT_TRUE(copyRecordsTextMultiDay(source, {1}, "hh:nn:ss", text));
    // The row starts after the header and its two line end characters. A format without a date
    // still fills 18 places, 8 of time and 10 blank, so the header fits both formats.
    EXPECT_EQ(text.substr(header.size() + 2, 18), "01:00:00" + sp(10));
}

} // namespace
} // namespace tvx

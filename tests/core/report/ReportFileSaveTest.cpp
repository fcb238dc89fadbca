// Saving report files: single-day formats, multi-day whole and daily files,
// the event log lines, and failures that must leave the old file intact.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportFileSave.h"
#include "core/settings/Stations.h"
#include "eventlog/LogTestSupport.h"

namespace tvx {
namespace {

using test::readFile;
using test::TempDir;

std::string sp(std::size_t n)
{
    return std::string(n, ' ');
}

// An in-memory row source whose failures and threading can be set by the test. A row's position is
// its index in Items.
class FakeSource final : public ReportRowSource {
public:
    struct Item {
        ColumnTexts Texts;
        DateTime RealTime;
    };
    std::vector<Item> Items;
    // The largest size_t is no row's position, so nothing throws until a test sets a real one.
    std::size_t ThrowAt = static_cast<std::size_t>(-1);
    // Passed on by readableByTwoThreads, so the same rows can be saved with and without a second
    // thread. rowTexts changes no member, which lets two threads call it at once.
    bool TwoThreads = false;

    std::size_t rowCount() const override { return Items.size(); }
    bool readableByTwoThreads() const override { return TwoThreads; }
    void rowTexts(std::size_t position, ColumnTexts& texts) const override
    {
        if (position == ThrowAt)
            throw std::runtime_error("row source broke");
        texts = Items.at(position).Texts;
    }
    DateTime rowRealTime(std::size_t position) const override { return Items.at(position).RealTime; }

    // The RealTime text holds the time alone and the date goes only into the row's DateTime, so a
    // date seen in a saved report must have come from rowRealTime. Columns not set here stay
    // empty.
    void add(int day, int hour, const std::string& cartNo, const std::string& status = "ok")
    {
        ColumnTexts t{};
        t[rfRealTime] = (hour < 10 ? "0" : "") + std::to_string(hour) + ":00:00";
        t[rfCartNo] = cartNo;
        t[rfStatus] = status;
        Items.push_back({t, encodeDate(2024, 3, day) + encodeTime(hour, 0, 0)});
    }
};

// Two rows on 1 March, one on 3 March 2024.
FakeSource threeRows()
{
    FakeSource source;
    source.add(1, 6, "100");
    source.add(1, 7, "200", "CANCELED");
    source.add(3, 8, "300");
    return source;
}

// The directory is listed in no fixed order, so a test expecting several names has to sort them
// first.
std::vector<std::string> leftovers(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    return names;
}

// The header line has a tab after its last column, while the rows end right after the status.
// CartNo is the sixth field, hence the five tabs between the time and the number.
TEST(ReportFileSave, TabbedWithHeaderEveryLineEndsWithCrLf)
{
    TempDir dir;
    const FakeSource source = threeRows();
    const std::string file = dir.file("report.RPT");
    std::string message;
    ASSERT_TRUE(saveReport(source, file, 5, true, "WXYZ", encodeDate(2024, 3, 1), "AuditRV1", message)) << message;
    EXPECT_EQ(readFile(file),
              "RealTime\tLog Time\tAction\tFunction\tSeq\tCartNo\tDescription\tLength\tAgency\tCustNo\tChnl\t"
              "Status\t\r\n"
              "06:00:00\t\t\t\t\t100\t\t\t\t\t\tok\r\n"
              "07:00:00\t\t\t\t\t200\t\t\t\t\t\tCANCELED\r\n"
              "08:00:00\t\t\t\t\t300\t\t\t\t\t\tok\r\n");
}

TEST(ReportFileSave, HeaderRulesPerFormat)
{
    TempDir dir;
    const FakeSource source = threeRows();
    struct Case {
        int code;
        bool header;
        std::size_t lines;       // header lines + 3 rows
        std::string firstLine;
    };
    // Code 6 writes four lines before the rows even when no header is asked for, and code 7 writes
    // none even when one is. In the padded format of code 3, the blanks before CartNo are the
    // empty columns Log Time, Action, Function and Seq: 9 + 9 + 12 + 4.
    const std::vector<Case> cases = {
        {3, false, 3, "06:00:00 " + sp(9 + 9 + 12 + 4) + "100     "},
        {4, true, 4, "\"RealTime\",\"Log Time\""},
        {6, false, 7, std::string(130, '-')},
        {7, true, 3, sp(8) + "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string file = dir.file("r" + std::to_string(c.code));
        std::string message;
        ASSERT_TRUE(saveReport(source, file, c.code, c.header, "WXYZ", encodeDate(2024, 3, 1), "W", message));
        const std::vector<std::string> lines = test::fileLines(file);
        // Must stop the case on a wrong count, since the lines are indexed below.
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0].substr(0, c.firstLine.size()), c.firstLine);
        if (c.code == 6) {
            EXPECT_EQ(lines[3], "WXYZ 03/01/24");
        }
    }
}

TEST(ReportFileSave, UnwritableTargetGivesMessage)
{
    TempDir dir;
    const FakeSource source = threeRows();
    std::string message;
    const std::string file = dir.file("missing/report.RPT");
    EXPECT_FALSE(saveReport(source, file, 3, true, "WXYZ", 0, "W", message));
    EXPECT_NE(message.find("Cannot create file \"" + file + "\""), std::string::npos) << message;
    // Code 2 is not in the format table, so this save fails although the folder can be written to.
    EXPECT_FALSE(saveReport(source, dir.file("x"), 2, true, "WXYZ", 0, "W", message));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST(ReportFileSave, FailureMidwayLeavesOldFileIntact)
{
    TempDir dir;
    const std::string file = dir.write("report.CSV", "old contents\r\n");
    FakeSource source = threeRows();
    // The first two rows can be read and the third throws, so the save breaks off partway through
    // the data.
    source.ThrowAt = 2;
    std::string message;
    EXPECT_FALSE(saveReport(source, file, 4, true, "WXYZ", 0, "W", message));
    EXPECT_NE(message.find("row source broke"), std::string::npos);
    EXPECT_EQ(readFile(file), "old contents\r\n");
    // The old report being the one entry also shows that no temporary file was left beside it.
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{"report.CSV"});

    // The multi-day save has to keep the old file in the same way.
    EXPECT_FALSE(saveAudit(source, file, 4, 0, false, false, true, "W", message));
    EXPECT_EQ(readFile(file), "old contents\r\n");
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{"report.CSV"});
}

// Enough rows for the writers to format on two threads, in several blocks;
// every row's CartNo is its number.
FakeSource manyRows(bool twoThreads)
{
    FakeSource source;
    source.TwoThreads = twoThreads;
    // Rows 0 to 29999 fall on 1 March, the next 30000 on the 2nd and the rest on the 3rd. The hour
    // wraps within a day: row 23999 has hour 23 and row 24000 has hour 0. The rows are thus not in
    // time order, and a writer that sorted them would be noticed.
    for (int i = 0; i < 70001; ++i)
        source.add(1 + i / 30000, (i / 1000) % 24, std::to_string(i));
    return source;
}

TEST(ReportFileSave, LargeReportsFormattedOnTwoThreadsKeepTheRowOrder)
{
    TempDir dir;
    std::string message;
    ASSERT_TRUE(saveReport(manyRows(true), dir.file("two.TXT"), 5, true, "WXYZ", 0, "W", message)) << message;
    ASSERT_TRUE(saveReport(manyRows(false), dir.file("one.TXT"), 5, true, "WXYZ", 0, "W", message)) << message;
    const std::string two = readFile(dir.file("two.TXT"));
    // The one-threaded file is the reference: using a second thread must not change a byte.
    EXPECT_EQ(two, readFile(dir.file("one.TXT")));
    // Past the header, each line's CartNo (the sixth field) is its number.
    std::size_t rows = 0;
    // Starts after the header and moves to just past each line end. After the last line that
    // position equals the size of the text, which ends the loop.
    for (std::size_t at = two.find("\r\n") + 2; at < two.size(); at = two.find("\r\n", at) + 2, ++rows) {
        std::size_t field = at;
        // Skips as many tabs as there are columns before CartNo, leaving field at its first
        // character.
        for (int i = 0; i < rfCartNo; ++i)
            field = two.find('\t', field) + 1;
        ASSERT_EQ(two.substr(field, two.find('\t', field) - field), std::to_string(rows)) << "line " << rows;
    }
    // Together with the numbers checked in the loop, this shows that no row was lost or written
    // twice.
    EXPECT_EQ(rows, 70001u);

    // The same comparison for the padded format through the multi-day save.
    ASSERT_TRUE(saveAudit(manyRows(true), dir.file("two.RPT"), 3, 0, false, false, false, "W", message)) << message;
    ASSERT_TRUE(saveAudit(manyRows(false), dir.file("one.RPT"), 3, 0, false, false, false, "W", message)) << message;
    EXPECT_EQ(readFile(dir.file("two.RPT")), readFile(dir.file("one.RPT")));
}

TEST(ReportFileSave, RowFailingOnTheSecondThreadLeavesOldFileIntact)
{
    TempDir dir;
    const std::string file = dir.write("report.CSV", "old contents\r\n");
    FakeSource source = manyRows(true);
    source.ThrowAt = 60000; // in the second half of the last full block
    std::string message;
    EXPECT_FALSE(saveReport(source, file, 4, true, "WXYZ", 0, "W", message));
    // An exception that leaves a std::thread's function uncaught ends the program. Finding its
    // text in the message shows that a failure while reading is handed back as an ordinary failed
    // save.
    EXPECT_NE(message.find("row source broke"), std::string::npos);
    EXPECT_EQ(readFile(file), "old contents\r\n");
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{"report.CSV"});
}

TEST(ReportFileSaveMultiDay, WholeReportShowsDateInRealTime)
{
    TempDir dir;
    const FakeSource source = threeRows();
    const std::string file = dir.file("md.RPT");
    std::string message;
    bool written = false;
    // Day 0 means the whole range. The fifth argument is true, which removes the date in the daily
    // files tested below; in a whole report the date is shown all the same.
    ASSERT_TRUE(saveAudit(source, file, 3, 0, true, false, true, "MD1", message, &written)) << message;
    EXPECT_TRUE(written);
    const std::vector<std::string> lines = test::fileLines(file);
    ASSERT_EQ(lines.size(), 4u);
    // The heading is padded to 18 characters, the width of "03-01-24 06:00:00 ", so the next
    // column still lines up.
    EXPECT_EQ(lines[0].substr(0, 27), "RealTime" + sp(10) + "Log Time ");
    EXPECT_EQ(lines[1].substr(0, 18), "03-01-24 06:00:00 ");
    EXPECT_EQ(lines[3].substr(0, 18), "03-03-24 08:00:00 ");
    // The date and its space add 9 characters to a line of 134.
    EXPECT_EQ(lines[1].size(), 134u + 9);

    // Saving to the same path replaces the padded report, so the first line is now a tabbed row
    // with no header.
    ASSERT_TRUE(saveAudit(source, file, 5, 0, false, false, false, "MD1", message));
    EXPECT_EQ(test::fileLines(file)[0], "03-01-24 06:00:00\t\t\t\t\t100\t\t\t\t\t\tok");
}

TEST(ReportFileSaveMultiDay, DailyFilesWithAndWithoutDate)
{
    TempDir dir;
    const FakeSource source = threeRows();
    std::string message;
    const std::string file = dir.file("03012412.CSV");
    // The day given selects the rows, so the one of 3 March is left out. With the fifth and sixth
    // arguments both true, the time is written without its date.
    ASSERT_TRUE(saveAudit(source, file, 4, encodeDate(2024, 3, 1), true, true, false, "MD1", message));
    EXPECT_EQ(readFile(file), "\"06:00:00\",\"\",\"\",\"\",\"\",\"100\",\"\",\"\",\"\",\"\",\"\",\"ok\"\r\n"
                              "\"07:00:00\",\"\",\"\",\"\",\"\",\"200\",\"\",\"\",\"\",\"\",\"\",\"CANCELED\"\r\n");

    const std::string padded = dir.file("03032412.RPT");
    // With the fifth argument false a daily file keeps the date, and its RealTime column is 18
    // wide instead of 9.
    ASSERT_TRUE(saveAudit(source, padded, 3, encodeDate(2024, 3, 3), false, true, true, "MD1", message));
    const std::vector<std::string> lines = test::fileLines(padded);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 26), "03-03-24 08:00:00 " + sp(8));

    // The same day without the date: RealTime shrinks to 9 characters in the row and in the
    // heading alike.
    ASSERT_TRUE(saveAudit(source, padded, 3, encodeDate(2024, 3, 3), true, true, true, "MD1", message));
    EXPECT_EQ(test::fileLines(padded)[1].substr(0, 18), "08:00:00 " + sp(9));
    EXPECT_EQ(test::fileLines(padded)[0].substr(0, 18), "RealTime Log Time ");
}

TEST(ReportFileSaveMultiDay, NothingToWriteGivesNoFile)
{
    TempDir dir;
    const FakeSource source = threeRows();
    std::string message;
    // Starts as true so that the check below proves the save itself set it to false.
    bool written = true;
    const std::string file = dir.file("03022412.RPT");
    // A day without rows is a success, not a failure. A caller must look at written to learn
    // whether there is a file; the message gives the day without leading zeros.
    EXPECT_TRUE(saveAudit(source, file, 3, encodeDate(2024, 3, 2), false, true, true, "MD1", message, &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(message, "MD1 No daily audit data for 3/2/2024.");

    const FakeSource empty;
    // The header is asked for here, yet an empty source still gives no file.
    EXPECT_TRUE(saveAudit(empty, file, 5, 0, false, false, true, "MD1", message, &written));
    EXPECT_EQ(message, "MD1 No audit data to save.");
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST(ReportFileSaveMultiDay, OnlyPaddedCsvAndTabbed)
{
    TempDir dir;
    const FakeSource source = threeRows();
    // Codes 6 and 7 are accepted by saveReport but refused here. Code 8 is not in the list because
    // saveAudit does take it, as the workbook tests show.
    for (int code : {2, 6, 7}) {
        std::string message;
        EXPECT_FALSE(saveAudit(source, dir.file("x.RPT"), code, 0, false, false, true, "MD1", message));
        EXPECT_EQ(message, "Report type not supported in multi-day reports.");
    }
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST(ReportFileSave, LogLines)
{
    TempDir dir;
    const std::string log = dir.file("log.txt");
    ASSERT_TRUE(startEventLog(log, 1024, false));
    const FakeSource source = threeRows();
    std::string message;
    ASSERT_TRUE(saveReport(source, dir.file("a.RPT"), 3, true, "WXYZ", 0, "AuditRV1", message));
    ASSERT_TRUE(saveAudit(source, dir.file("b.RPT"), 3, 0, false, false, true, "MD1", message));
    // There are no rows on 2 March, so no file is written, but the log must still say so.
    ASSERT_TRUE(saveAudit(source, dir.file("c.RPT"), 3, encodeDate(2024, 3, 2), false, true, true, "MD1", message));
    stopEventLog();
    const std::string text = readFile(log);
    // The two saves log under different names in brackets, and only the single-day line has a
    // colon after the caller's prefix.
    EXPECT_NE(text.find("[Tallyvox] AuditRV1: Audit report saved: " + dir.file("a.RPT") + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("[pSaveAdt] MD1 Audit report saved: " + dir.file("b.RPT") + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("[pSaveAdt] MD1 No daily audit data for 3/2/2024.\r\n"), std::string::npos);
}

TEST(ReportFileSave, CallLettersOfRemovedStation)
{
    GeneralDataSet stations;
    GeneralDataRecord row = newStationRecord();
    row.setValue(scGUID, std::string("{11111111-1111-1111-1111-111111111111}"));
    row.setValue(scID, std::string("KABC"));
    stations.add(row);
    // A station still in the set gives its current ID. One that is gone gives the last argument,
    // so a report can still be labelled.
    EXPECT_EQ(reportCallLetters(stations, "{11111111-1111-1111-1111-111111111111}", "OLD"), "KABC");
    EXPECT_EQ(reportCallLetters(stations, "{22222222-2222-2222-2222-222222222222}", "OLD"), "OLD");
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

// The worksheet parts a workbook holds: their names stand uncompressed in
// the zip archive's directory (the cells are checked by reading workbooks
// back with a spreadsheet reader in the command-line tests).
int sheetCount(const std::string& bytes)
{
    int sheets = 0;
    // Counts up from sheet1 and stops at the first number not found. A name may occur more than
    // once in the archive without being counted twice, but a gap in the numbering would end the
    // count early.
    while (bytes.find("xl/worksheets/sheet" + std::to_string(sheets + 1) + ".xml") != std::string::npos)
        ++sheets;
    return sheets;
}

TEST(ReportFileSaveWorkbook, SheetsPerDayThroughBothSaves)
{
    TempDir dir;
    const FakeSource source = threeRows();
    std::string message;
    bool written = false;
    // A range: 1 and 3 March, and the totals.
    ASSERT_TRUE(saveAudit(source, dir.file("range.xlsx"), 8, 0, false, false, true, "MD1", message, &written))
        << message;
    EXPECT_TRUE(written);
    const std::string range = readFile(dir.file("range.xlsx"));
    // A zip archive begins with this signature, that of its first local file header.
    EXPECT_EQ(range.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(sheetCount(range), 3);
    // A daily workbook: the day's sheet and the totals; a day without rows none.
    ASSERT_TRUE(saveAudit(source, dir.file("day3.xlsx"), 8, encodeDate(2024, 3, 3), false, true, true, "MD1", message,
                          &written));
    EXPECT_EQ(sheetCount(readFile(dir.file("day3.xlsx"))), 2);
    ASSERT_TRUE(saveAudit(source, dir.file("day2.xlsx"), 8, encodeDate(2024, 3, 2), false, true, true, "MD1", message,
                          &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(message, "MD1 No daily audit data for 3/2/2024.");
    // A single day: every row on the day's sheet, even rows of another date.
    ASSERT_TRUE(saveReport(source, dir.file("day.xlsx"), 8, true, "WXYZ", encodeDate(2024, 3, 1), "W", message))
        << message;
    // Two sheets, the day's and the totals, although one of the rows is dated 3 March; the same
    // rows gave three sheets as a range.
    EXPECT_EQ(sheetCount(readFile(dir.file("day.xlsx"))), 2);
    std::vector<std::string> names = leftovers(dir);
    std::sort(names.begin(), names.end());
    // day2.xlsx is not among them, since a day without rows leaves no workbook.
    EXPECT_EQ(names, (std::vector<std::string>{"day.xlsx", "day3.xlsx", "range.xlsx"}));
}

TEST(ReportFileSaveWorkbook, FailureLeavesOldFileIntact)
{
    TempDir dir;
    const std::string file = dir.write("report.xlsx", "old contents");
    FakeSource source = threeRows();
    source.ThrowAt = 1;
    std::string message;
    EXPECT_FALSE(saveReport(source, file, 8, true, "WXYZ", encodeDate(2024, 3, 1), "W", message));
    EXPECT_NE(message.find("row source broke"), std::string::npos) << message;
    EXPECT_EQ(readFile(file), "old contents");
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{"report.xlsx"});

    // Makes the source readable again, so that the missing folder is the one cause of the next
    // failure.
    source.ThrowAt = static_cast<std::size_t>(-1);
    EXPECT_FALSE(saveReport(source, dir.file("missing/report.xlsx"), 8, true, "WXYZ", 0, "W", message));
    EXPECT_NE(message.find("missing/report.xlsx"), std::string::npos) << message;
}

} // namespace
} // namespace tvx

/*
 * Checks the text dump of audit records: a title line, a rule of dashes and then one line of
 * padded columns per record, each ended by CR LF. The tests go through dumpAuditRecords, which
 * writes a file, and through auditDumpText, which gives the same layout as a string that
 * splitLines takes apart. The padding helper padStr is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "core/engine/AuditDump.h"
#include "core/engine/AuditEngine.h"
#include "core/util/TextPad.h"

namespace tvx {
namespace {

// The column widths are 15, 15, 9, 15, 15, 4, 3, 9, 8, 25, 17, 12 and 15, which add up to the
// rule's 162.
const std::string kTitle =
    "RealTime       Log Time       Txn Type Length         Status         Seq Ch CartNo   CustNo  "
    "Description              AgencyTape       SwMsg       WindowName     ";
const std::string kRule(162, '-');

// Cuts the text at each CR LF and drops the pair. Text after the last pair isn't returned but
// fails the check below.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0, eol;
    while ((eol = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, eol - start));
        start = eol + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

TEST(AuditDump, EmptyArrayGivesTitleAndRule)
{
    test::TempDir dir;
    AuditEngine audit;
    const std::string path = dir.file("empty.DMP");
    ASSERT_TRUE(audit.dumpAuditRecords({}, path));
    EXPECT_EQ(test::readFile(path), kTitle + "\r\n" + kRule + "\r\n");
    EXPECT_EQ(kTitle.size(), 162u);
}

TEST(AuditDump, RecordLinesUseTheTitleColumns)
{
    AuditRecord a = makeEmptyAuditRecord();
    a.RealTime = 1552201200;
    a.LogTime = 1552201170;
    a.TransactionType = ttPlayCart;
    a.Length = 18050;
    a.Status = stOk;
    a.Seq = 2;
    a.Ch = 5;
    setFieldText(a.CartNo, "12345678");
    setFieldText(a.CustNo, "COKE01");
    setFieldText(a.Description, "Coca-Cola Summer 30");
    setFieldText(a.AgencyTape, "McCann NY");
    setFieldText(a.WindowName, "XS1234");

    AuditRecord b = makeEmptyAuditRecord();
    b.TransactionType = ttLogChngd;          // nine characters: fills its column
    b.Status = 40;
    setFieldText(b.SwMsg, "x53");
    setFieldText(b.WindowName, "A window name of 27 letters"); // wider than its column

    const auto lines = splitLines(auditDumpText({a, b}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], kTitle);
    EXPECT_EQ(lines[1], kRule);
    const auto sp = [](int n) { return std::string(n, ' '); };
    // Each value is written with the spaces that fill its column: "PlayCart" has 8 characters and
    // 1 space for a width of 9.
    EXPECT_EQ(lines[2], "1552201200" + sp(5) + "1552201170" + sp(5) + "PlayCart" + sp(1) + "18050" + sp(10) + "ok" +
                            sp(13) + "2" + sp(3) + "5" + sp(2) + "12345678" + sp(1) + "COKE01" + sp(2) +
                            "Coca-Cola Summer 30" + sp(6) + "McCann NY" + sp(8) + sp(12) + "XS1234" + sp(9));
    // A full column leaves no gap, so "LogChngd*" runs into the length 0. The window name keeps
    // its 27 characters in a column of 15, and the line grows to 174.
    EXPECT_EQ(lines[3], "0" + sp(14) + "0" + sp(14) + "LogChngd*" + "0" + sp(14) + "Unknown:Failed" + sp(1) + "0" +
                            sp(3) + "0" + sp(2) + sp(9 + 8 + 25 + 17) + "x53" + sp(9) + "A window name of 27 letters");
}

TEST(AuditDump, UnwritableTargetFails)
{
    test::TempDir dir;
    AuditEngine audit;
    // The dump doesn't create folders on the way to its target; it returns false.
    EXPECT_FALSE(audit.dumpAuditRecords({}, dir.file("no/such/folder/x.DMP")));
}

TEST(TextPad, padStr)
{
    // Text longer than the width is cut only when truncate is set, and a negative width adds no
    // padding.
    struct Case { const char* text; int width; bool truncate; char pad; const char* result; };
    const Case cases[] = {
        {"ab", 5, false, ' ', "ab   "}, {"abcdef", 3, false, ' ', "abcdef"}, {"abcdef", 3, true, ' ', "abc"},
        {"abc", 3, true, ' ', "abc"},   {"", 2, false, '.', ".."},           {"x", 0, true, ' ', ""},
        {"x", -4, false, ' ', "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padStr(c.text, c.width, c.truncate, c.pad), c.result) << c.text << "/" << c.width;
}

} // namespace
} // namespace tvx

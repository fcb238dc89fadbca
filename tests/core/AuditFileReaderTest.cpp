/*
 * Checks that audit files are read into fixed-size records, mostly by encoding records with
 * AuditFileWriter and loading the bytes again. The bytes reach the parser in three ways: from a
 * file through AuditEngine, from memory through parseAuditBytes, and in pieces through an
 * AuditByteSource; the same bytes must give the same records whichever way is used. Other tests
 * cover damaged input: texts too long for their field, unprintable bytes, files that end inside a
 * record and sources that fail. Besides the records, a load gives a message and, when asked, facts
 * about the cut and the first bad record.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>

#include "TestFiles.h"
#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"

namespace tvx {
namespace {

using test::TempDir;

// Builds a record as it stands in the file. The six texts are, in order, cart number, customer
// number, description, agency tape, switcher message and window name. There is no argument for the
// channel, because a PlayCart record carries it as the first byte of the fifth text.
RawAuditRecord raw(uint16_t txnType, std::array<std::string, 6> fields, int32_t realTime = 1552201200)
{
    RawAuditRecord r;
    r.RealTime = realTime;
    r.TransactionType = txnType;
    r.LogTime = realTime - 30;
    r.Length = 18050;
    r.Status = stOk;
    r.Seq = 2;
    r.Fields = std::move(fields);
    return r;
}

// What one load gave, kept together so that a test can compare the status, the message and the
// records.
struct Loaded {
    bool ok = false;
    std::string message;
    AuditRecordArray records;
};

// Goes through a real file and the engine, not just the parser. The file name is fixed, so each
// call with the same folder overwrites the file of the call before.
Loaded loadBytes(const TempDir& dir, const std::string& bytes)
{
    Loaded l;
    const std::string path = dir.write("031524S7.ADT", bytes);
    AuditEngine audit;
    l.ok = audit.loadAuditFile(l.records, path, l.message);
    return l;
}

// The message contains the full path, so the name here must stay the same as the one in loadBytes.
std::string okMessage(const TempDir& dir) { return "Load of " + dir.file("031524S7.ADT") + " successful."; }

TEST(AuditFileReader, RoundTripsEveryField)
{
    TempDir dir;
    AuditFileWriter w;
    w.add(raw(ttPlayCart, {"12345678", "COKE01", "Coca-Cola Summer 30", "McCann NY", std::string("\x05", 1),
                           "XS123456789012345678901234567"}));
    w.add(raw(ttPcToSwitcher, {"", "", "", "", "x1000C0C", "Switcher"}, -5));
    // Values at the edges of their types: a negative length, the largest 16-bit status and the
    // largest 8-bit sequence number must come back without a change of sign or a cut.
    RawAuditRecord extremes = raw(ttLdBreak, {"BRK01", "", "", "", "", ""});
    extremes.LogTime = 0;
    extremes.Length = -1;
    extremes.Status = 65535;
    extremes.Seq = 255;
    w.add(extremes);
    const Loaded l = loadBytes(dir, w.bytes());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.message, okMessage(dir));
    ASSERT_EQ(l.records.size(), 3u);

    const AuditRecord& a = l.records[0];
    // The unary plus makes a temporary value, so the reference parameters of EXPECT_EQ bind to
    // that copy and not to the field inside the record.
    EXPECT_EQ(+a.RealTime, 1552201200);
    EXPECT_EQ(+a.TransactionType, ttPlayCart);
    EXPECT_EQ(+a.LogTime, 1552201170);
    EXPECT_EQ(+a.Length, 18050);
    EXPECT_EQ(+a.Status, stOk);
    EXPECT_EQ(a.Seq, 2);
    // The byte 5 written as the fifth text is read as the channel. Being unprintable, it doesn't
    // appear in SwMsg, which is empty below.
    EXPECT_EQ(a.Ch, 5);
    EXPECT_EQ(fieldText(a.CartNo), "12345678");
    EXPECT_EQ(fieldText(a.CustNo), "COKE01");
    EXPECT_EQ(fieldText(a.Description), "Coca-Cola Summer 30");
    EXPECT_EQ(fieldText(a.AgencyTape), "McCann NY");
    EXPECT_EQ(fieldText(a.SwMsg), "");
    EXPECT_EQ(fieldText(a.WindowName), "XS123456789012345678901234567");

    EXPECT_EQ(+l.records[1].RealTime, -5);
    // Only PlayCart records carry a channel. In this one the fifth text is all message and Ch
    // stays 0.
    EXPECT_EQ(l.records[1].Ch, 0);
    EXPECT_EQ(fieldText(l.records[1].SwMsg), "x1000C0C");
    EXPECT_EQ(+l.records[2].LogTime, 0);
    EXPECT_EQ(+l.records[2].Length, -1);
    EXPECT_EQ(+l.records[2].Status, 65535);
    EXPECT_EQ(l.records[2].Seq, 255);

    // A record read back and written again gives the same bytes.
    AuditFileWriter again;
    for (const auto& r : l.records)
        again.add(r);
    // For the bytes to match, the writer has to put the channel back in front of the fifth text
    // from Ch, since SwMsg no longer holds it.
    EXPECT_EQ(again.bytes(), w.bytes());
}

TEST(AuditFileReader, EmptyAndTinyFilesLoadNoRecords)
{
    TempDir dir;
    // A single byte can't hold a record's head, not even when it is the terminator 0xFF. Such a
    // file still loads successfully, with no records.
    for (const std::string& bytes : {std::string(), std::string("\x01", 1), std::string("\xFF", 1)}) {
        const Loaded l = loadBytes(dir, bytes);
        EXPECT_TRUE(l.ok);
        EXPECT_EQ(l.message, okMessage(dir));
        EXPECT_TRUE(l.records.empty()) << bytes.size();
    }
}

// The limits are 8, 7, 25, 16, 11 and 30 characters. A longer text is cut to its limit and the
// load still succeeds, but the message then names a record and field, both counted from 1.
TEST(AuditFileReader, OverLongFieldsAreCutAndTheLastIsReported)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<RawAuditRecord> records;
        std::string message;
    };
    // With two over-long texts the later one is named: record 1 has 9 characters in field 2 and
    // record 3 has 31 in field 6, so the message speaks of record 3. Texts exactly at their limits
    // aren't reported.
    const std::vector<Case> cases = {
        {"cart of 9", {raw(ttPlayCart, {"123456789", "", "", "", "", ""}), raw(ttPlayCart, {"42", "C", "", "", "", ""})},
         "Bad record 1 at field 1"},
        {"two over-long", {raw(ttLdBreak, {"", "CUST12345", "", "", "", ""}), raw(ttLdBreak, {"", "", "", "", "", ""}),
                           raw(ttLdBreak, {"", "", "", "", "", std::string(31, 'W')})},
         "Bad record 3 at field 6"},
        {"exact limits", {raw(ttLdBreak, {"12345678", "1234567", std::string(25, 'd'), std::string(16, 'a'),
                                          std::string(11, 's'), std::string(30, 'w')})},
         ""},
    };
    for (const auto& c : cases) {
        AuditFileWriter w;
        for (const auto& r : c.records)
            w.add(r);
        const Loaded l = loadBytes(dir, w.bytes());
        EXPECT_TRUE(l.ok) << c.name;
        // An empty message in the table stands for the usual success message, which depends on the
        // temporary folder and so can't be written there.
        EXPECT_EQ(l.message, c.message.empty() ? okMessage(dir) : c.message) << c.name;
        EXPECT_EQ(l.records.size(), c.records.size()) << c.name;
    }
    AuditFileWriter w;
    w.add(raw(ttPlayCart, {"123456789", "", "", "", "", ""}));
    w.add(raw(ttPlayCart, {"42", "C", "", "", "", ""}));
    const Loaded l = loadBytes(dir, w.bytes());
    // The ninth digit is dropped and doesn't spill into the customer number. The next record must
    // still start at the right byte, which its "42" and "C" show.
    EXPECT_EQ(fieldText(l.records[0].CartNo), "12345678");
    EXPECT_EQ(fieldText(l.records[0].CustNo), "");
    EXPECT_EQ(fieldText(l.records[1].CartNo), "42");
    EXPECT_EQ(fieldText(l.records[1].CustNo), "C");
}

TEST(AuditFileReader, RecordsReadTheSameInTheMiddleOfAFileAsAtItsEnd)
{
    // A usual record is read in one step when plenty of bytes follow it and
    // field by field near the end of the bytes: both give the same record.
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    // Each text fills its field to the last character, so no room is left for a terminator in the
    // stored field.
    const std::array<std::string, 6> atLimits = {full.substr(0, 8),  full.substr(0, 7),  full.substr(0, 25),
                                                 full.substr(0, 16), full.substr(0, 11), full};
    const RawAuditRecord cases[] = {
        raw(ttPlayCart, {"3712", "COKE01", "Cola", "McCann", std::string("\x03", 1), "XS1"}),
        raw(ttPlayCart, {"3712", "", "", "", "7", ""}),                           // a printable channel byte
        raw(ttPlayCart, {"3712", "", "", "", std::string("\x03" "AB", 3), ""}), // the channel, then text
        raw(ttPlayCart, {"3712", "", "", "", "", ""}),                           // no channel byte at all
        raw(ttPlayCart, {"3712", "", "", "", std::string("A\x03", 2), ""}),     // a byte dropped later on
        raw(ttLdBreak, atLimits),
        raw(ttLdBreak, {"", "", full.substr(0, 26), "", "", ""}),                 // one over: named
        raw(ttLdBreak, {"BRK", "", std::string("Bre\x07" "ak", 6), "", "", ""}),   // a control character dropped
        raw(ttLdBreak, {"BRK", "", std::string("Caf\xE9", 4), "", "", ""}),
        raw(ttDCSBegin, {full + "run on", "", "", "", "", ""}),
        raw(ttRmtPlay, {"", "", "", "", "", ""}),
    };
    // Puts twelve ordinary records behind each case, so that the reader has plenty of bytes left
    // while it reads the case.
    AuditFileWriter filler;
    for (int i = 0; i < 12; ++i)
        filler.add(raw(ttLdBreak, {"BRK01", "", "Break 00:00", "", "", ""}));
    const std::string after = filler.bytes();
    TempDir dir;
    int index = 0;
    for (const RawAuditRecord& c : cases) {
        AuditFileWriter one;
        one.add(c);
        const Loaded middle = loadBytes(dir, one.bytes() + after);
        const Loaded end = loadBytes(dir, one.bytes());
        ASSERT_FALSE(middle.records.empty()) << index;
        ASSERT_EQ(end.records.size(), 1u) << index;
        // Compares the raw storage, including the bytes behind each text. Both ways of reading
        // must therefore leave the unused bytes the same too, not only the visible texts.
        EXPECT_EQ(std::memcmp(&middle.records[0], &end.records[0], sizeof(AuditRecord)), 0) << index;
        // The case is the first record in both files, so even a message that names a bad record
        // has to be the same.
        EXPECT_EQ(middle.message, end.message) << index;
        ++index;
    }
    // What the cases read, beyond agreeing.
    AuditFileWriter all;
    for (const RawAuditRecord& c : cases)
        all.add(c);
    const Loaded l = loadBytes(dir, all.bytes() + after);
    ASSERT_EQ(l.records.size(), std::size(cases) + 12);
    EXPECT_EQ(l.records[0].Ch, 3);
    EXPECT_EQ(fieldText(l.records[0].SwMsg), "");
    // A printable channel byte counts twice: as the channel and as the first character of the
    // message.
    EXPECT_EQ(l.records[1].Ch, '7');
    EXPECT_EQ(fieldText(l.records[1].SwMsg), "7");
    EXPECT_EQ(fieldText(l.records[2].SwMsg), "AB");
    EXPECT_EQ(l.records[3].Ch, 0xFF); // the first byte of the field is its terminator
    EXPECT_EQ(fieldText(l.records[4].SwMsg), "A");
    EXPECT_EQ(fieldText(l.records[5].WindowName), full);
    EXPECT_EQ(fieldText(l.records[5].Description), full.substr(0, 25));
    EXPECT_EQ(fieldText(l.records[6].Description), full.substr(0, 25));
    EXPECT_EQ(fieldText(l.records[7].Description), "Break");
    EXPECT_EQ(fieldText(l.records[8].Description), "Caf");
    // Read from the start of CartNo across the fields behind it: 30 characters and then "run on",
    // 36 in all.
    EXPECT_EQ(std::string(l.records[9].CartNo, 36), full + "run on");
    // The seventh case has a description of 26 characters. The tenth case's long text isn't
    // reported, or the message would name record 10, as the last one wins.
    EXPECT_EQ(l.message, "Bad record 7 at field 3");
}

// A ttDCSBegin record may hold one text longer than the cart field. It is stored from CartNo
// onwards over the fields that follow and isn't counted as over-long.
TEST(AuditFileReader, DcsBeginTextRunsOnThroughTheFollowingFields)
{
    TempDir dir;
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    AuditFileWriter w;
    w.add(raw(ttDCSBegin, {thirty, "", "", "", "", ""}));
    w.add(raw(ttDCSBegin, {thirty, "CU", "", "", "", ""}));     // a later field keeps its own text
    w.add(raw(ttDCSBegin, {std::string(120, 'x'), "", "", "", "", ""})); // cut at the storage end
    const Loaded l = loadBytes(dir, w.bytes());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.message, okMessage(dir));
    ASSERT_EQ(l.records.size(), 3u);

    const AuditRecord& a = l.records[0];
    EXPECT_EQ(fieldText(a.CartNo), "ABCDEFGH");
    EXPECT_EQ(fieldText(a.CustNo), "IJKLMNO");
    EXPECT_EQ(fieldText(a.Description), "PQRSTUVWXYZ1234");
    // The text fields lie next to each other without gaps, so 8 + 7 + 15 characters read from
    // CartNo give the whole text again. Moving a field or adding one between them would break
    // this.
    EXPECT_EQ(std::string(a.CartNo, 30), thirty);

    // "CU" replaces the part of the long text that lay in CustNo, while the part in Description
    // stays as it was.
    EXPECT_EQ(fieldText(l.records[1].CustNo), "CU");
    EXPECT_EQ(fieldText(l.records[1].Description), "PQRSTUVWXYZ1234");

    const AuditRecord& c = l.records[2];
    EXPECT_EQ(fieldText(c.WindowName), std::string(30, 'x'));
    // 120 characters don't fit, and the rest is dropped at the end of the text storage instead of
    // being written past it.
    EXPECT_EQ(std::string(c.CartNo, kAuditTextStorage), std::string(kAuditTextStorage, 'x'));
}

TEST(AuditFileReader, PlayCartChannelIsTheFirstByteOfFieldFive)
{
    TempDir dir;
    // field5 is a std::string built with an explicit length where it holds a control byte; ch is
    // the value expected in Ch as a number, so '7' stands for its character code.
    struct Case { uint16_t type; std::string field5; int ch; const char* swMsg; };
    const Case cases[] = {
        {ttPlayCart, std::string("\x03", 1), 3, ""},
        {ttPlayCart, "", 255, ""},                 // the terminator itself
        {ttPlayCart, "7x1", '7', "7x1"},           // printable: also part of the text
        {ttPcToSwitcher, std::string("\x03", 1) + "x53", 0, "x53"},
    };
    AuditFileWriter w;
    for (const auto& c : cases)
        w.add(raw(c.type, {"1", "", "", "", c.field5, ""}));
    const Loaded l = loadBytes(dir, w.bytes());
    ASSERT_EQ(l.records.size(), std::size(cases));
    // All cases are loaded from one file, so a channel byte read wrongly would also move the
    // records after it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(l.records[i].Ch, cases[i].ch) << i;
        EXPECT_EQ(fieldText(l.records[i].SwMsg), cases[i].swMsg) << i;
    }
}

TEST(AuditFileReader, UnprintableBytesAreDropped)
{
    TempDir dir;
    AuditFileWriter w;
    // The tab, the byte 0xE9 and the control characters are left out and the text closes up, so
    // "12", tab, "3" is read as "123".
    w.add(raw(ttLdBreak, {"12\t3", "", "Caf\xE9\x01 Mix\x7F", "", "", "\x00\x80"}));
    const Loaded l = loadBytes(dir, w.bytes());
    ASSERT_EQ(l.records.size(), 1u);
    EXPECT_EQ(fieldText(l.records[0].CartNo), "123");
    EXPECT_EQ(fieldText(l.records[0].Description), "Caf Mix");
    EXPECT_EQ(fieldText(l.records[0].WindowName), "");
}

// A record the file ends inside is kept when its head, cart number and
// customer number were read whole, holding the texts read; cut earlier it is
// dropped.
TEST(AuditFileReader, RecordCutByTheEndOfTheFile)
{
    TempDir dir;
    const RawAuditRecord firstRecord = raw(ttPlayCart, {"1001", "C1", "First", "", "\x01", "XS1"});
    AuditFileWriter full;
    full.add(firstRecord);
    full.add(raw(ttPlayCart, {"1002", "C2", "Second spot", "AG", "\x02", "XS2"}, 1552201260));
    const std::size_t first = encodeAuditRecord(firstRecord).size();
    // Byte positions in the file, worked out from the start of the second record: its head, then 4
    // digits and a terminator, then 2 characters and a terminator. Changing a text of that record
    // means changing these sums.
    const std::size_t cart = first + kAuditHeadSize;      // "1002" and its terminator
    const std::size_t customer = cart + 5;                // "C2" and its terminator
    const std::size_t description = customer + 3;

    struct Case {
        const char* name;
        std::size_t cut;
        bool kept;
        const char* description; // of the kept record
    };
    // cut is the length that the file is left with. The terminator decides: with all of "1002"
    // present but not its terminator, the number could have gone on, so the record is dropped.
    // From the description on, a missing terminator just shortens the text, as "Second" shows.
    const Case cases[] = {
        {"one trailing byte", first + 1, false, ""},
        {"inside the head", first + 3, false, ""},
        {"inside the cart number", cart + 2, false, ""},
        {"before the cart number's terminator", cart + 4, false, ""},
        {"inside the customer number", customer + 1, false, ""},
        {"before the customer number's terminator", customer + 2, false, ""},
        {"after the customer number", description, true, ""},
        {"inside the description", description + 6, true, "Second"},
        {"the last terminator missing", full.bytes().size() - 1, true, "Second spot"},
    };
    for (const Case& c : cases) {
        // Works on a copy, so every cut is made from the full bytes and not from those of the case
        // before.
        AuditFileWriter w = full;
        w.cutAt(c.cut);
        const std::string path = dir.write("031524S7.ADT", w.bytes());
        AuditEngine audit;
        AuditRecordArray records;
        std::string message;
        AuditLoadFacts facts;
        EXPECT_TRUE(audit.loadAuditFile(records, path, message, &facts)) << c.name;
        EXPECT_EQ(message, okMessage(dir)) << c.name;
        // CutBytes counts what follows the last whole record, whether or not the cut record is
        // kept. Together with WholeBytes it gives the file's length.
        EXPECT_EQ(facts.CutBytes, static_cast<int64_t>(c.cut - first)) << c.name;
        EXPECT_EQ(facts.WholeBytes, static_cast<int64_t>(first)) << c.name;
        EXPECT_EQ(facts.CutRecordKept, c.kept) << c.name;
        EXPECT_EQ(facts.FirstBadRecord, 0u) << c.name;
        ASSERT_EQ(records.size(), c.kept ? 2u : 1u) << c.name;
        EXPECT_EQ(fieldText(records[0].Description), "First");
        if (!c.kept)
            continue;
        const AuditRecord& cutRecord = records[1];
        // The head is read before the texts, so a kept record has its true time and status.
        EXPECT_EQ(+cutRecord.RealTime, 1552201260) << c.name;
        EXPECT_EQ(+cutRecord.Status, stOk) << c.name;
        EXPECT_EQ(fieldText(cutRecord.CartNo), "1002") << c.name;
        EXPECT_EQ(fieldText(cutRecord.CustNo), "C2") << c.name;
        EXPECT_EQ(fieldText(cutRecord.Description), c.description) << c.name;
    }

    // Cut in its last field, the record has every other text and its channel.
    AuditFileWriter lastField = full;
    // Takes off the terminator and the "3" of "XS2", which leaves "XS".
    lastField.cutAt(full.bytes().size() - 2);
    AuditRecordArray records;
    std::string message;
    AuditLoadFacts facts;
    ASSERT_TRUE(parseAuditBytes(reinterpret_cast<const uint8_t*>(lastField.bytes().data()), lastField.bytes().size(),
                                records, message, "memory", &facts));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(fieldText(records[1].AgencyTape), "AG");
    EXPECT_EQ(records[1].Ch, 2);
    EXPECT_EQ(fieldText(records[1].WindowName), "XS");

    // A reader that follows the file takes the cut record off again.
    dropCutRecord(records, facts);
    // The first call also clears CutRecordKept. Without that, the second call would take off the
    // whole record that is left.
    EXPECT_EQ(records.size(), 1u);
    EXPECT_FALSE(facts.CutRecordKept);
    dropCutRecord(records, facts);
    EXPECT_EQ(records.size(), 1u);
}

// A text longer than its field tells of bytes overwritten inside the file:
// the first such record is named, whole or cut.
TEST(AuditFileReader, FirstOverLongRecordIsNamedInTheFacts)
{
    AuditFileWriter w;
    w.add(raw(ttPlayCart, {"1001", "C1", "First", "", "", ""}));
    w.add(raw(ttPlayCart, {"1002", "C2", std::string(30, 'S'), "", "", ""}));
    w.add(raw(ttPlayCart, {"1003", "C3", "Third", "", "", ""}));
    w.add(raw(ttPlayCart, {"1004", "C4", "", std::string(17, 'A'), "", ""}));
    // Parses from memory and returns the message. The caller passes in records and facts, so they
    // can be checked after the call.
    const auto load = [](const std::string& bytes, AuditRecordArray& records, AuditLoadFacts& facts) {
        std::string message;
        EXPECT_TRUE(parseAuditBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records, message,
                                    "memory", &facts));
        return message;
    };
    AuditRecordArray records;
    AuditLoadFacts facts;
    // Message and facts differ on purpose of the test data: records 2 and 4 both have a text that
    // is too long; the message names the last and FirstBadRecord the first.
    EXPECT_EQ(load(w.bytes(), records, facts), "Bad record 4 at field 4");
    EXPECT_EQ(records.size(), 4u);
    EXPECT_EQ(facts.FirstBadRecord, 2u);

    // Over-long in the text a cut record ends in.
    AuditFileWriter cut;
    cut.add(raw(ttPlayCart, {"1001", "C1", "First", "", "", ""}));
    cut.add(raw(ttPlayCart, {"1002", "C2", std::string(30, 'S'), "", "", ""}));
    // The last 6 bytes are the four closing terminators and two characters of the description.
    // That leaves 28 characters, still more than the 25 allowed.
    cut.cutAt(cut.bytes().size() - 6);
    EXPECT_EQ(load(cut.bytes(), records, facts), "Bad record 2 at field 3");
    EXPECT_TRUE(facts.CutRecordKept);
    EXPECT_EQ(facts.FirstBadRecord, 2u);
    dropCutRecord(records, facts);
    // The bad record was the one dropped, so the facts must not point to it any longer.
    EXPECT_EQ(facts.FirstBadRecord, 0u);
}

TEST(AuditFileReader, GarbageWithoutTerminatorsHoldsNoWholeRecord)
{
    TempDir dir;
    // Without a terminator the first cart number never ends, so there is neither a whole record
    // nor a cut one to keep, however many bytes follow.
    const Loaded l = loadBytes(dir, std::string(5000, 'A'));
    EXPECT_TRUE(l.ok);
    EXPECT_TRUE(l.records.empty());
    EXPECT_EQ(l.message, okMessage(dir));

    // All terminators: every 23 bytes is an empty record.
    const Loaded t = loadBytes(dir, std::string(23 * 4, '\xFF'));
    // 23 bytes are a head of 17 and six terminators. The bytes of the head are taken by their
    // position, so 0xFF there doesn't end anything.
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.records.size(), 4u);
}

TEST(AuditFileReader, UnopenableFileKeepsTheArrayAndFiresNothing)
{
    TempDir dir;
    // Tries a file that doesn't exist and a folder. Some systems let a folder be opened for
    // reading, so it has a reason of its own in the message.
    for (const std::string& path : {dir.file("missing.adt"), dir.Path()}) {
        AuditEngine audit;
        int events = 0;
        audit.OnLoadBegin = [&](AuditEngine*, int, const std::string&) { ++events; };
        audit.OnLoadEnd = [&](AuditEngine*, int, bool) { ++events; };
        AuditRecordArray records(2, makeEmptyAuditRecord());
        std::string message;
        EXPECT_FALSE(audit.loadAuditFile(records, path, message));
        EXPECT_EQ(message, "Unable to open the file: " + path +
                               (path == dir.Path() ? " (a folder, not a regular file)" : ""));
        // The array passed in keeps its two records, so a caller can go on showing the last good
        // load after a failure.
        EXPECT_EQ(records.size(), 2u);
        EXPECT_EQ(events, 0);
    }
}

TEST(AuditFileReader, ProgressEveryTwentiethRecord)
{
    TempDir dir;
    AuditFileWriter w;
    // Numbers from 100 to 144 all have three digits, which gives every record the same size. The
    // percentages below depend on it.
    for (int i = 0; i < 45; ++i)
        w.add(raw(ttPlayCart, {std::to_string(100 + i), "", "", "", "\x01", ""}));
    const std::string path = dir.write("p.adt", w.bytes());
    AuditEngine audit;
    std::vector<std::string> seen;
    audit.OnLoadBegin = [&](AuditEngine* s, int p, const std::string& f) {
        EXPECT_EQ(s, &audit);
        seen.push_back("begin " + std::to_string(p) + " " + f);
    };
    audit.OnLoadProgress = [&](AuditEngine*, int p) { seen.push_back("progress " + std::to_string(p)); };
    audit.OnLoadEnd = [&](AuditEngine*, int p, bool ok) { seen.push_back("end " + std::to_string(p) + (ok ? " ok" : " failed")); };
    AuditRecordArray records;
    std::string message;
    ASSERT_TRUE(audit.loadAuditFile(records, path, message));
    const std::size_t recordSize = w.bytes().size() / 45;
    // Progress is counted in bytes read. With equal records, 1, 21 and 41 of 45 give 2, 46 and 91,
    // rounded down.
    const auto percent = [&](int records) { return std::to_string(records * recordSize * 100 / w.bytes().size()); };
    // The whole sequence is compared, so an extra call, a missing one or a change of order fails
    // the test. The end is reported as 100.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin 0 " + path, "progress " + percent(1), "progress " + percent(21),
                                              "progress " + percent(41), "end 100 ok"}));
}

TEST(AuditFileReader, ReadFailureKeepsTheRecordsSoFar)
{
    // A source that fails after its first chunk, as a disk error would.
    class FailingSource final : public AuditByteSource {
    public:
        explicit FailingSource(std::string bytes) : m_bytes(std::move(bytes)) {}
        // Sets b and e to the bytes handed over and returns true. They point into m_bytes, which
        // the source owns, so they stay valid as long as the source does.
        bool next(const uint8_t*& b, const uint8_t*& e) override
        {
            if (m_given)
                throw std::runtime_error("Input/output error");
            m_given = true;
            b = reinterpret_cast<const uint8_t*>(m_bytes.data());
            e = b + m_bytes.size();
            return true;
        }
    private:
        std::string m_bytes;
        bool m_given = false;
    };
    AuditFileWriter w;
    for (int i = 0; i < 3; ++i)
        w.add(raw(ttPlayCart, {"100" + std::to_string(i), "", "", "", "\x01", ""}));
    const std::size_t all = w.bytes().size();
    // Each record here has 28 bytes, so the third is left with 23: its head, cart number and
    // customer number, just enough to be kept if the file simply ended there.
    FailingSource source(w.bytes().substr(0, all - 5));
    AuditRecordArray records;
    std::string message;
    EXPECT_FALSE(loadAuditRecords(source, static_cast<int64_t>(all), records, message, "f.adt", {}));
    EXPECT_EQ(message, "Audit File Load Error: \"Input/output error\" Failure on record: 3");
    // After a read failure the unfinished record isn't kept, unlike at a normal end of the file.
    // The two whole ones stay although the load returns false.
    EXPECT_EQ(records.size(), 2u);
}

TEST(AuditFileReader, LargeFileReadInBlocksMatchesTheBytesInMemory)
{
    TempDir dir;
    AuditGeneratorOptions options;
    options.Records = 40000; // a few megabytes: several read blocks
    AuditFileWriter w;
    for (const auto& r : generateAuditRecords(options))
        w.add(r);
    // Makes sure that the generated data stays large enough to need several blocks, should the
    // generator's records get smaller.
    ASSERT_GT(w.bytes().size(), 2u << 20);
    const Loaded l = loadBytes(dir, w.bytes());
    AuditRecordArray fromMemory;
    std::string message;
    ASSERT_TRUE(parseAuditBytes(reinterpret_cast<const uint8_t*>(w.bytes().data()), w.bytes().size(), fromMemory, message));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.records.size(), 40000u);
    ASSERT_EQ(fromMemory.size(), 40000u);
    // The first record that differs isn't shown; the check covers every byte of all records, so a
    // text damaged where two blocks meet can't be missed.
    EXPECT_EQ(std::memcmp(l.records.data(), fromMemory.data(), 40000 * sizeof(AuditRecord)), 0);
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

// Feeds the same bytes to the reader in pieces of several sizes and expects the records and the
// message that parsing them in one go gives.
TEST(AuditFileReader, ChunkBoundariesDoNotChangeTheRecords)
{
    // Hands the bytes out in small pieces, so fields and heads straddle them.
    class ChunkedSource final : public AuditByteSource {
    public:
        // Keeps a reference and doesn't copy the bytes, so the string has to outlive the source
        // and stay unchanged.
        ChunkedSource(const std::string& bytes, std::size_t chunk) : m_bytes(bytes), m_chunk(chunk) {}
        bool next(const uint8_t*& b, const uint8_t*& e) override
        {
            if (m_at >= m_bytes.size())
                return false;
            b = reinterpret_cast<const uint8_t*>(m_bytes.data()) + m_at;
            // The last piece may be shorter. After it m_at equals the size, and the next call
            // returns false.
            m_at = std::min(m_bytes.size(), m_at + m_chunk);
            e = reinterpret_cast<const uint8_t*>(m_bytes.data()) + m_at;
            return true;
        }
    private:
        const std::string& m_bytes;
        std::size_t m_chunk;
        std::size_t m_at = 0;
    };
    AuditGeneratorOptions options;
    options.Records = 400;
    AuditFileWriter w;
    for (const auto& r : generateAuditRecords(options))
        w.add(r);
    w.add(raw(ttDCSBegin, {std::string(120, 'd'), "", "", "", "", ""}));
    // A description of 80 printable characters with a tab between them: it is too long and has a
    // byte to drop, and small pieces split it many times.
    w.add(raw(ttLdBreak, {"", "", std::string(40, 'x') + "\t" + std::string(40, 'y'), "", "", ""}));
    // Removes the terminators of the last three fields, so the file ends inside its last record.
    w.cutAt(w.bytes().size() - 3);
    const std::string& bytes = w.bytes();

    AuditRecordArray whole;
    std::string wholeMessage;
    ASSERT_TRUE(parseAuditBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), whole, wholeMessage));
    ASSERT_EQ(whole.size(), 402u); // the cut record is kept: its cart and customer number are whole
    // 1 splits everything, 16 and 17 lie just below and at the size of the head, and 4096 holds
    // many records in one piece.
    for (std::size_t chunk : {1u, 7u, 16u, 17u, 33u, 4096u}) {
        ChunkedSource source(bytes, chunk);
        AuditRecordArray records;
        std::string message;
        ASSERT_TRUE(loadAuditRecords(source, static_cast<int64_t>(bytes.size()), records, message, "memory", {}));
        EXPECT_EQ(message, wholeMessage) << chunk;
        ASSERT_EQ(records.size(), whole.size()) << chunk;
        EXPECT_EQ(std::memcmp(records.data(), whole.data(), whole.size() * sizeof(AuditRecord)), 0) << chunk;
    }
}

} // namespace
} // namespace tvx

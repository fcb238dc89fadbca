#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileTail.h"
#include "core/engine/AuditFileWriter.h"

namespace tvx {
namespace {

using test::TempDir;

std::string recordBytes(const std::string& cart, int32_t realTime)
{
    RawAuditRecord r;
    r.RealTime = realTime;
    r.TransactionType = ttPlayCart;
    r.LogTime = realTime;
    r.Status = stOk;
    r.Fields = {cart, "CUST", "A description", "", std::string("\x01", 1), "W"};
    return encodeAuditRecord(r);
}

void appendTo(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

std::vector<std::string> carts(const AuditRecordArray& records)
{
    std::vector<std::string> texts;
    for (const AuditRecord& r : records)
        texts.push_back(fieldText(r.CartNo));
    return texts;
}

TEST(AuditFileTail, ReadsOnlyWholeRecordsAppendedSinceTheLastRead)
{
    TempDir dir;
    const std::string path = dir.write("121726S7.ADT", recordBytes("C1", 100) + recordBytes("C2", 101));
    AuditFileTail tail(path);
    AuditTailRead all = tail.readAll();
    ASSERT_EQ(all.Change, AuditTailChange::Reloaded) << all.Message;
    EXPECT_EQ(carts(all.Records), (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(tail.readAppended().Change, AuditTailChange::None);

    // Two whole records at once.
    appendTo(path, recordBytes("C3", 102) + recordBytes("C4", 103));
    AuditTailRead next = tail.readAppended();
    ASSERT_EQ(next.Change, AuditTailChange::Appended);
    EXPECT_EQ(carts(next.Records), (std::vector<std::string>{"C3", "C4"}));

    // A record cut inside a field, then inside its head: nothing yet; then
    // the rest of both.
    const std::string fifth = recordBytes("C5", 104);
    const std::string sixth = recordBytes("C6", 105);
    appendTo(path, fifth.substr(0, 20));
    EXPECT_EQ(tail.readAppended().Change, AuditTailChange::None);
    appendTo(path, fifth.substr(20) + sixth.substr(0, 5));
    next = tail.readAppended();
    ASSERT_EQ(next.Change, AuditTailChange::Appended);
    EXPECT_EQ(carts(next.Records), std::vector<std::string>{"C5"});
    EXPECT_EQ(+next.Records[0].RealTime, 104);
    EXPECT_EQ(tail.readAppended().Change, AuditTailChange::None);
    appendTo(path, sixth.substr(5));
    next = tail.readAppended();
    EXPECT_EQ(carts(next.Records), std::vector<std::string>{"C6"});
    EXPECT_EQ(next.Records[0].Ch, 1);

    // The records read in steps are those of a load of the whole file.
    AuditEngine audit;
    AuditRecordArray whole;
    std::string message;
    AuditLoadFacts facts;
    ASSERT_TRUE(audit.loadAuditFile(whole, path, message, &facts));
    EXPECT_EQ(whole.size(), 6u);
    EXPECT_EQ(facts.WholeBytes, tail.wholeBytes());
}

// A load keeps a record cut inside its description; the tail gives records
// only once their bytes are all written, whether it reads all or what was appended.
TEST(AuditFileTail, RecordCutInItsTextsWaitsUntilItIsWhole)
{
    TempDir dir;
    const std::string second = recordBytes("C2", 101);
    const std::size_t inDescription = 17 + 3 + 5 + 4; // head, "C2", "CUST", "A de"
    const std::string path = dir.write("121726S7.ADT", recordBytes("C1", 100) + second.substr(0, inDescription));
    AuditEngine audit;
    AuditRecordArray loaded;
    std::string message;
    AuditLoadFacts facts;
    ASSERT_TRUE(audit.loadAuditFile(loaded, path, message, &facts));
    EXPECT_EQ(carts(loaded), (std::vector<std::string>{"C1", "C2"}));

    AuditFileTail tail(path);
    AuditTailRead all = tail.readAll();
    ASSERT_EQ(all.Change, AuditTailChange::Reloaded);
    EXPECT_EQ(carts(all.Records), std::vector<std::string>{"C1"});
    EXPECT_FALSE(all.Facts.CutRecordKept);
    EXPECT_EQ(tail.wholeBytes(), facts.WholeBytes);

    // Appended up to the same point of the next record: still nothing.
    const std::string third = recordBytes("C3", 102);
    appendTo(path, second.substr(inDescription) + third.substr(0, inDescription));
    AuditTailRead next = tail.readAppended();
    ASSERT_EQ(next.Change, AuditTailChange::Appended);
    EXPECT_EQ(carts(next.Records), std::vector<std::string>{"C2"});
    EXPECT_EQ(fieldText(next.Records[0].Description), "A description");
    appendTo(path, third.substr(inDescription));
    next = tail.readAppended();
    EXPECT_EQ(carts(next.Records), std::vector<std::string>{"C3"});
}

TEST(AuditFileTail, FollowsOnFromAFullLoad)
{
    TempDir dir;
    const std::string path = dir.write("121726S7.ADT", recordBytes("C1", 100) + recordBytes("C2", 101).substr(0, 9));
    AuditEngine audit;
    AuditRecordArray loaded;
    std::string message;
    AuditLoadFacts facts;
    ASSERT_TRUE(audit.loadAuditFile(loaded, path, message, &facts));
    ASSERT_EQ(loaded.size(), 1u);

    AuditFileTail tail(path);
    ASSERT_TRUE(tail.follow(facts.WholeBytes, message)) << message;
    appendTo(path, recordBytes("C2", 101).substr(9));
    const AuditTailRead next = tail.readAppended();
    ASSERT_EQ(next.Change, AuditTailChange::Appended);
    EXPECT_EQ(carts(next.Records), std::vector<std::string>{"C2"});

    // A file cut shorter between the load and the start of following.
    AuditFileTail late(path);
    ASSERT_TRUE(late.follow(facts.WholeBytes + 500, message)) << message;
    EXPECT_EQ(late.readAppended().Change, AuditTailChange::Shrunk);

    AuditFileTail missing(dir.file("NOFILE.ADT"));
    EXPECT_FALSE(missing.follow(0, message));
}

TEST(AuditFileTail, ReportsAReplacedOrShrunkFileAndReadsItAnew)
{
    TempDir dir;
    const std::string path = dir.write("121726S7.ADT", recordBytes("C1", 100) + recordBytes("C2", 101));
    AuditFileTail tail(path);
    ASSERT_EQ(tail.readAll().Change, AuditTailChange::Reloaded);

    // Another file renamed over the path, even a longer one.
    const std::string other =
        dir.write("new.tmp", recordBytes("N1", 200) + recordBytes("N2", 201) + recordBytes("N3", 202));
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(tail.readAppended().Change, AuditTailChange::Replaced);
    EXPECT_EQ(tail.readAppended().Change, AuditTailChange::None) << "stopped until read anew";
    AuditTailRead all = tail.readAll();
    ASSERT_EQ(all.Change, AuditTailChange::Reloaded);
    EXPECT_EQ(carts(all.Records), (std::vector<std::string>{"N1", "N2", "N3"}));

    // The same file cut shorter than what was read.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(recordBytes("N1", 200).size())), 0);
    EXPECT_EQ(tail.readAppended().Change, AuditTailChange::Shrunk);
    all = tail.readAll();
    EXPECT_EQ(carts(all.Records), std::vector<std::string>{"N1"});

}

// Whatever stands in the file's place, the tail says the file was removed,
// without waiting on it, and reads the file anew once it is back.
TEST(AuditFileTail, SaysARemovedFileIsGoneAndReadsItWhenItIsBack)
{
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"deleted", [](const std::string&) {}},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link loop", [](const std::string& path) { std::filesystem::create_symlink(path, path); }},
        {"dangling link", [](const std::string& path) { std::filesystem::create_symlink(path + ".gone", path); }},
    };
    for (const auto& [what, putInPlace] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        const std::string path = dir.write("121726S7.ADT", recordBytes("C1", 100));
        AuditFileTail tail(path);
        ASSERT_EQ(tail.readAll().Change, AuditTailChange::Reloaded);

        ASSERT_EQ(std::remove(path.c_str()), 0);
        putInPlace(path);
        const AuditTailRead gone = tail.readAppended();
        EXPECT_EQ(gone.Change, AuditTailChange::Removed);
        EXPECT_EQ(gone.Message, path + " was removed; waiting for it");
        EXPECT_FALSE(tail.following());
        EXPECT_EQ(tail.readAll().Change, AuditTailChange::Removed) << "still gone";

        std::filesystem::remove(path);
        dir.write("121726S7.ADT", recordBytes("R1", 300) + recordBytes("R2", 301));
        AuditTailRead back = tail.readAll();
        ASSERT_EQ(back.Change, AuditTailChange::Reloaded) << back.Message;
        EXPECT_EQ(carts(back.Records), (std::vector<std::string>{"R1", "R2"}));
        appendTo(path, recordBytes("R3", 302));
        EXPECT_EQ(carts(tail.readAppended().Records), std::vector<std::string>{"R3"});
    }
}

// An append longer than a piece comes piece by piece, each read holding the
// records of one piece only, with More set until the last.
TEST(AuditFileTail, ReadsALongAppendPieceByPiece)
{
    TempDir dir;
    const std::string path = dir.write("121726S7.ADT", recordBytes("C00", 100));
    AuditFileTail tail(path);
    ASSERT_EQ(tail.readAll().Change, AuditTailChange::Reloaded);
    const std::size_t one = recordBytes("C00", 100).size();
    tail.setPieceBytes(static_cast<int64_t>(3 * one));

    // Nine records of one length, one whose description is ten records long
    // (read in a piece grown until it holds it whole: with the record after
    // it), then five more.
    const auto cart = [](int i) { return std::string(i < 10 ? "C0" : "C") + std::to_string(i); };
    std::string appended;
    for (int i = 1; i <= 9; ++i)
        appended += recordBytes(cart(i), 100 + i);
    RawAuditRecord longRecord;
    longRecord.RealTime = 200;
    longRecord.TransactionType = ttPlayCart;
    longRecord.Status = stOk;
    longRecord.Fields = {"LONG", "CUST", std::string(10 * one, 'x'), "", std::string("\x01", 1), "W"};
    appended += encodeAuditRecord(longRecord);
    for (int i = 10; i <= 15; ++i)
        appended += recordBytes(cart(i), 200 + i);
    appendTo(path, appended);

    std::vector<std::size_t> pieces;
    std::vector<std::string> read;
    std::vector<bool> more;
    for (int reads = 0; reads < 20; ++reads) {
        AuditTailRead next = tail.readAppended();
        if (next.Change == AuditTailChange::None)
            break;
        ASSERT_EQ(next.Change, AuditTailChange::Appended) << next.Message;
        pieces.push_back(next.Records.size());
        more.push_back(next.More);
        for (const std::string& text : carts(next.Records))
            read.push_back(text);
    }
    EXPECT_EQ(pieces, (std::vector<std::size_t>{3, 3, 3, 2, 3, 2}));
    EXPECT_EQ(more, (std::vector<bool>{true, true, true, true, true, false}));
    std::vector<std::string> expected;
    for (int i = 1; i <= 9; ++i)
        expected.push_back(cart(i));
    expected.push_back("LONG");
    for (int i = 10; i <= 15; ++i)
        expected.push_back(cart(i));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(tail.wholeBytes(), static_cast<int64_t>(one + appended.size()));
}

} // namespace
} // namespace tvx

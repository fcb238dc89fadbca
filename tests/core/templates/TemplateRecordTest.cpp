/*
 * Checks template records against bytes assembled by the fixtures, so a mistake shared by encoder
 * and decoder cannot cancel out in a round trip. The first tests go between bytes and record
 * fields, in the current layout and in version 1; the later ones sort and search arrays in memory.
 * Sorting and searching both ignore the case of a to z and compare other bytes as they are.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/TemplateRecord.h"
#include "templates/TemplateFixtures.h"

namespace tvx {
namespace {

using test::nameOf;
using test::RawTemplate;
using test::makeTemplate;

const uint8_t* byteData(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(TemplateRecord, EncodesTheStoredLayout)
{
    // The status value has bits 1, 33 and 39 set, so it needs all five bytes of its field, and
    // channel bit 8 falls in the second byte of two. A field cut short or stored in the wrong byte
    // order would not match.
    const RawTemplate raw{"Morning drive", 0x00410001u, 0x80'0000'0002ull | (1ull << 33), 0x0102u, "rvDefault", "Spots"};
    const std::string expected = test::templateV2Bytes(raw);
    ASSERT_EQ(expected.size(), kTemplateRecordSize);

    const TemplateRecord r = makeTemplateRecord(raw.Name, TransactionTypeSet::fromRaw(raw.TransactionTypes),
                                                 StatusSet::fromRaw(raw.StatusTypes),
                                                 ChannelSet::fromRaw(raw.Channels), raw.DataView, raw.CartMask);
    // The 0x55 fill exposes any byte the encoder leaves unwritten, including the zero fill behind
    // short texts.
    std::string encoded(kTemplateRecordSize, '\x55');
    encodeTemplateRecord(r, reinterpret_cast<uint8_t*>(encoded.data()));
    EXPECT_EQ(encoded, expected);

    const TemplateRecord back = decodeTemplateRecord(byteData(expected));
    EXPECT_EQ(back, r);
    EXPECT_TRUE(back.StatusTypes.contains(39));
    EXPECT_TRUE(back.StatusTypes.contains(33));
    EXPECT_TRUE(back.Channels.contains(8));
    EXPECT_EQ(back.CartMask.text(), "Spots");
}

TEST(TemplateRecord, DecodeIgnoresBytesPastTheLengthAndClampsLengths)
{
    std::string bytes = test::templateV2Bytes({"abc", 1, 2, 4, "rvX", "Cart"});
    // Byte 0 holds the length 3 and bytes 1 to 3 the text. The data view's length byte is at 42,
    // after 31 bytes of name and 4 + 5 + 2 bytes of sets.
    bytes[4] = 'Z';          // past the name's three characters
    bytes[42 + 20] = 'Q';    // past the data view's three characters
    TemplateRecord r = decodeTemplateRecord(byteData(bytes));
    EXPECT_EQ(r.TemplateName.text(), "abc");
    EXPECT_EQ(r.DataView.text(), "rvX");

    std::string reencoded(kTemplateRecordSize, '\0');
    encodeTemplateRecord(r, reinterpret_cast<uint8_t*>(reencoded.data()));
    EXPECT_EQ(reencoded, test::templateV2Bytes({"abc", 1, 2, 4, "rvX", "Cart"}));

    // Garbage length bytes: each text stops at its own field.
    std::string garbage(kTemplateRecordSize, 'x');
    // The fields hold 30, 30 and 20 characters. A length of 31 is the smallest bad one: taken as
    // given, it would pull the cart mask's length byte at 73 into the data view.
    garbage[0] = static_cast<char>(255);
    garbage[42] = static_cast<char>(31);
    garbage[73] = static_cast<char>(200);
    r = decodeTemplateRecord(byteData(garbage));
    EXPECT_EQ(r.TemplateName.text(), std::string(30, 'x'));
    EXPECT_EQ(r.DataView.text(), std::string(30, 'x'));
    EXPECT_EQ(r.CartMask.text(), std::string(20, 'x'));
    encodeTemplateRecord(r, reinterpret_cast<uint8_t*>(reencoded.data()));
    EXPECT_EQ(static_cast<uint8_t>(reencoded[0]), 30);
    EXPECT_EQ(static_cast<uint8_t>(reencoded[73]), 20);
}

TEST(TemplateRecord, AssignCutsTextToTheField)
{
    ShortString<20> s;
    s.assign(std::string(25, 'k'));
    EXPECT_EQ(s.Length, 20);
    EXPECT_EQ(s.text(), std::string(20, 'k'));
    s.assign("ab");
    EXPECT_EQ(s.text(), "ab");
    EXPECT_EQ(s.Chars[2], '\0'); // the old characters are cleared
}

TEST(TemplateRecord, VersionOneRecordConvertsAndDropsStatusBit31)
{
    // Version 1 stores the statuses in four bytes, which makes the record 93 bytes instead of 94.
    // All 32 bits are set here and 0x7FFFFFFF comes back.
    const std::string v1 = test::templateV1Bytes({"Old", 0x7FFFFFu, 0xFFFFFFFFu, 0x1FEu, "rvOld", "Jingles"});
    ASSERT_EQ(v1.size(), kTemplateRecordV1Size);
    const TemplateRecord r = decodeTemplateRecordV1(byteData(v1));
    EXPECT_EQ(r.TemplateName.text(), "Old");
    EXPECT_EQ(r.TransactionTypes.raw(), 0x7FFFFFu);
    EXPECT_EQ(r.StatusTypes.raw(), 0x7FFFFFFFu);
    EXPECT_EQ(r.Channels.raw(), 0x1FEu);
    EXPECT_EQ(r.DataView.text(), "rvOld");
    EXPECT_EQ(r.CartMask.text(), "Jingles");
}

// Takes the array by value because sortTemplates reorders it in place.
std::vector<std::string> sortedKeys(TemplateArray array)
{
    sortTemplates(array);
    std::vector<std::string> keys;
    for (const auto& r : array)
        keys.push_back(nameOf(r) + "/" + r.DataView.text());
    return keys;
}

TEST(TemplateRecord, SortsByNameThenDataViewIgnoringCase)
{
    EXPECT_EQ(sortedKeys({makeTemplate("beta"), makeTemplate("Alpha")}),
              (std::vector<std::string>{"Alpha/rvDefault", "beta/rvDefault"}));
    // With equal names the data view decides. Plain byte order would put 'B' (0x42) before 'a'
    // (0x61); folded, 'A' precedes 'B'.
    EXPECT_EQ(sortedKeys({makeTemplate("News", "rvB"), makeTemplate("News", "rva")}),
              (std::vector<std::string>{"News/rva", "News/rvB"}));
    // A prefix sorts first; a to z fold onto A to Z, so letters come before '_'.
    EXPECT_EQ(sortedKeys({makeTemplate("_x"), makeTemplate("Ab"), makeTemplate("a")}),
              (std::vector<std::string>{"a/rvDefault", "Ab/rvDefault", "_x/rvDefault"}));
}

TEST(TemplateRecord, SortKeepsTheOrderOfEqualKeys)
{
    // The keys differ only in case and so compare equal; the markers 1, 2 and 3 tell the records
    // apart.
    TemplateArray a{makeTemplate("same", "rv", 1), makeTemplate("SAME", "RV", 2), makeTemplate("Same", "Rv", 3)};
    sortTemplates(a);
    EXPECT_EQ(a[0].TransactionTypes.raw(), 1u);
    EXPECT_EQ(a[1].TransactionTypes.raw(), 2u);
    EXPECT_EQ(a[2].TransactionTypes.raw(), 3u);
}

TEST(TemplateRecord, FindTemplateMatchesWholeNameIgnoringCase)
{
    const TemplateArray a{makeTemplate("Alpha"), makeTemplate("beta"), makeTemplate("BETA", "rvOther"), makeTemplate("\xC9t\xE9")};
    EXPECT_EQ(findTemplate(a, "ALPHA"), 0);
    EXPECT_EQ(findTemplate(a, "Beta"), 1); // the first match
    EXPECT_EQ(findTemplate(a, "Alph"), -1);
    EXPECT_EQ(findTemplate(a, "Alphabet"), -1);
    EXPECT_EQ(findTemplate(a, "\xC9t\xE9"), 3);
    // 0xC9 and 0xE9 differ by 0x20, just as 'A' and 'a' do, so a wider fold would match here.
    EXPECT_EQ(findTemplate(a, "\xE9t\xE9"), -1); // only a to z fold
    EXPECT_EQ(findTemplate({}, "Alpha"), -1);
}

} // namespace
} // namespace tvx

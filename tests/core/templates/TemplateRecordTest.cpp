#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/TemplateRecord.h"
#include "templates/TemplateFixtures.h"

namespace tvx {
namespace {

using test::NameOf;
using test::RawTemplate;
using test::Tmplt;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(TemplateRecord, EncodesTheStoredLayout)
{
    const RawTemplate raw{"Morning drive", 0x00410001u, 0x80'0000'0002ull | (1ull << 33), 0x0102u, "rvDefault", "Spots"};
    const std::string expected = test::TemplateV2Bytes(raw);
    ASSERT_EQ(expected.size(), kTemplateRecordSize);

    const TTemplateRecord r = MakeTemplateRecord(raw.Name, TTxnTypeSet::FromRaw(raw.TxnTypes),
                                                 TStatusSet::FromRaw(raw.StatusTypes),
                                                 TChannelSet::FromRaw(raw.Channels), raw.DataView, raw.CartMask);
    std::string encoded(kTemplateRecordSize, '\x55');
    EncodeTemplateRecord(r, reinterpret_cast<uint8_t*>(encoded.data()));
    EXPECT_EQ(encoded, expected);

    const TTemplateRecord back = DecodeTemplateRecord(Bytes(expected));
    EXPECT_EQ(back, r);
    EXPECT_TRUE(back.StatusTypes.Contains(39));
    EXPECT_TRUE(back.StatusTypes.Contains(33));
    EXPECT_TRUE(back.Channels.Contains(8));
    EXPECT_EQ(back.CartMask.Text(), "Spots");
}

TEST(TemplateRecord, DecodeIgnoresBytesPastTheLengthAndClampsLengths)
{
    std::string bytes = test::TemplateV2Bytes({"abc", 1, 2, 4, "rvX", "Cart"});
    bytes[4] = 'Z';          // past the name's three characters
    bytes[42 + 20] = 'Q';    // past the data view's three characters
    TTemplateRecord r = DecodeTemplateRecord(Bytes(bytes));
    EXPECT_EQ(r.TemplateName.Text(), "abc");
    EXPECT_EQ(r.DataView.Text(), "rvX");

    std::string reencoded(kTemplateRecordSize, '\0');
    EncodeTemplateRecord(r, reinterpret_cast<uint8_t*>(reencoded.data()));
    EXPECT_EQ(reencoded, test::TemplateV2Bytes({"abc", 1, 2, 4, "rvX", "Cart"}));

    // Garbage length bytes: each text stops at its own field.
    std::string garbage(kTemplateRecordSize, 'x');
    garbage[0] = static_cast<char>(255);
    garbage[42] = static_cast<char>(31);
    garbage[73] = static_cast<char>(200);
    r = DecodeTemplateRecord(Bytes(garbage));
    EXPECT_EQ(r.TemplateName.Text(), std::string(30, 'x'));
    EXPECT_EQ(r.DataView.Text(), std::string(30, 'x'));
    EXPECT_EQ(r.CartMask.Text(), std::string(20, 'x'));
    EncodeTemplateRecord(r, reinterpret_cast<uint8_t*>(reencoded.data()));
    EXPECT_EQ(static_cast<uint8_t>(reencoded[0]), 30);
    EXPECT_EQ(static_cast<uint8_t>(reencoded[73]), 20);
}

TEST(TemplateRecord, AssignCutsTextToTheField)
{
    TShortString<20> s;
    s.Assign(std::string(25, 'k'));
    EXPECT_EQ(s.Length, 20);
    EXPECT_EQ(s.Text(), std::string(20, 'k'));
    s.Assign("ab");
    EXPECT_EQ(s.Text(), "ab");
    EXPECT_EQ(s.Chars[2], '\0'); // the old characters are cleared
}

TEST(TemplateRecord, VersionOneRecordConvertsAndDropsStatusBit31)
{
    const std::string v1 = test::TemplateV1Bytes({"Old", 0x7FFFFFu, 0xFFFFFFFFu, 0x1FEu, "rvOld", "Jingles"});
    ASSERT_EQ(v1.size(), kTemplateRecordV1Size);
    const TTemplateRecord r = DecodeTemplateRecordV1(Bytes(v1));
    EXPECT_EQ(r.TemplateName.Text(), "Old");
    EXPECT_EQ(r.TxnTypes.Raw(), 0x7FFFFFu);
    EXPECT_EQ(r.StatusTypes.Raw(), 0x7FFFFFFFu);
    EXPECT_EQ(r.Channels.Raw(), 0x1FEu);
    EXPECT_EQ(r.DataView.Text(), "rvOld");
    EXPECT_EQ(r.CartMask.Text(), "Jingles");
}

std::vector<std::string> SortedKeys(TTemplateArray array)
{
    SortTemplates(array);
    std::vector<std::string> keys;
    for (const auto& r : array)
        keys.push_back(NameOf(r) + "/" + r.DataView.Text());
    return keys;
}

TEST(TemplateRecord, SortsByNameThenDataViewIgnoringCase)
{
    EXPECT_EQ(SortedKeys({Tmplt("beta"), Tmplt("Alpha")}),
              (std::vector<std::string>{"Alpha/rvDefault", "beta/rvDefault"}));
    EXPECT_EQ(SortedKeys({Tmplt("News", "rvB"), Tmplt("News", "rva")}),
              (std::vector<std::string>{"News/rva", "News/rvB"}));
    // A prefix sorts first; a to z fold onto A to Z, so letters come before '_'.
    EXPECT_EQ(SortedKeys({Tmplt("_x"), Tmplt("Ab"), Tmplt("a")}),
              (std::vector<std::string>{"a/rvDefault", "Ab/rvDefault", "_x/rvDefault"}));
}

TEST(TemplateRecord, SortKeepsTheOrderOfEqualKeys)
{
    TTemplateArray a{Tmplt("same", "rv", 1), Tmplt("SAME", "RV", 2), Tmplt("Same", "Rv", 3)};
    SortTemplates(a);
    EXPECT_EQ(a[0].TxnTypes.Raw(), 1u);
    EXPECT_EQ(a[1].TxnTypes.Raw(), 2u);
    EXPECT_EQ(a[2].TxnTypes.Raw(), 3u);
}

TEST(TemplateRecord, FindTmpltMatchesWholeNameIgnoringCase)
{
    const TTemplateArray a{Tmplt("Alpha"), Tmplt("beta"), Tmplt("BETA", "rvOther"), Tmplt("\xC9t\xE9")};
    EXPECT_EQ(FindTmplt(a, "ALPHA"), 0);
    EXPECT_EQ(FindTmplt(a, "Beta"), 1); // the first match
    EXPECT_EQ(FindTmplt(a, "Alph"), -1);
    EXPECT_EQ(FindTmplt(a, "Alphabet"), -1);
    EXPECT_EQ(FindTmplt(a, "\xC9t\xE9"), 3);
    EXPECT_EQ(FindTmplt(a, "\xE9t\xE9"), -1); // only a to z fold
    EXPECT_EQ(FindTmplt({}, "Alpha"), -1);
}

} // namespace
} // namespace tvx

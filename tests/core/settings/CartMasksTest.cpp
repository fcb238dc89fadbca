#include <gtest/gtest.h>

#include "TestFiles.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"

namespace tvx {
namespace {

TEST(CartMasks, MatchRules)
{
    struct Case { const char* text; const char* mask; bool match; };
    const Case cases[] = {
        {"1234", "12##", true}, {"12A4", "12##", false}, {"ab12", "AB??", true}, {"AB12", "ab??", true},
        {"123", "123?", false}, {"1234", "****", true},  {"12345", "1234", false}, {"", "", true},
        {"X!{}", "x!{}", true}, {"1 34", "1#34", false}, {"1#34", "1#34", false}, {"9999", "####", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fMatchCartMask(c.text, c.mask), c.match) << c.text << " / " << c.mask;
}

TEST(CartMasks, MatchList)
{
    EXPECT_FALSE(fMatchCartMaskList("1234", {}));
    const auto masks = CommaTextToList("1###,2###");
    EXPECT_TRUE(fMatchCartMaskList("1000", masks));
    EXPECT_TRUE(fMatchCartMaskList("2999", masks));
    EXPECT_FALSE(fMatchCartMaskList("3000", masks));
    EXPECT_FALSE(fMatchCartMaskList("2A00", masks));
}

TEST(CartMasks, CommaText)
{
    struct Case { const char* text; std::vector<std::string> items; };
    const Case cases[] = {
        {"1###,2###", {"1###", "2###"}},
        {"1### 2###", {"1###", "2###"}},           // unquoted blanks separate too
        {"  A???  ,  B??? ", {"A???", "B???"}},
        {"\"A ??\",\"B,?\",\"C\"\"?\"", {"A ??", "B,?", "C\"?"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
        {"\"open", {"open"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommaTextToList(c.text), c.items) << c.text;

    const std::vector<std::string> items = {"1###", "A ??", "B,?", "C\"?"};
    EXPECT_EQ(ListToCommaText(items), "1###,\"A ??\",\"B,?\",\"C\"\"?\"");
    EXPECT_EQ(CommaTextToList(ListToCommaText(items)), items);
    EXPECT_EQ(ListToCommaText({}), "");
}

TEST(CartMasks, EditorChecks)
{
    struct Case { const char* mask; TCartMaskCheck check; const char* message; };
    const Case cases[] = {
        {"12##", TCartMaskCheck::Valid, ""},
        {"ab{}", TCartMaskCheck::Valid, ""},
        {"12#", TCartMaskCheck::WrongLength, "Mask must be 4 characters long"},
        {"12345", TCartMaskCheck::WrongLength, "Mask must be 4 characters long"},
        {"12 4", TCartMaskCheck::BadCharacter, "Invalid mask character:  "},
        {"1-3%", TCartMaskCheck::BadCharacter, "Invalid mask character: -"},
        {"?*?*", TCartMaskCheck::AllWildCards,
         "All mask characters are wild cards.\r\nAny cart number will match this mask.\r\nAre you sure you want this mask?"},
        {"??#?", TCartMaskCheck::Valid, ""},
    };
    for (const auto& c : cases) {
        const auto v = fCheckCartMask(c.mask);
        EXPECT_EQ(v.Check, c.check) << c.mask;
        EXPECT_EQ(v.Message, c.message) << c.mask;
    }
    EXPECT_EQ(CartMaskToUpper("ab1?"), "AB1?");
}

TEST(CartMasks, SaveLoadAndDefaults)
{
    test::TempDir dir;
    const std::string ini = dir.Write("Tallyvox.ini", "[General]\r\nDefaultStation=KXYZ\r\n"
                                                      "[Cart Masks]\r\nCount=3\r\nName0=Spots\r\nColor0=clRed\r\n"
                                                      "BkColor0=$00FFFFFF\r\nMasks0=1###,2###\r\nName1=Music\r\n"
                                                      "Color1=purple-ish\r\n");
    TGeneralDataSet list;
    pLoadCategoryInfo(list, ini, kCartMasksSection, false);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Row(0).Text(ccName), "Spots");
    EXPECT_EQ(list.Row(0).Integer(ccColor), 0x0000FF);
    EXPECT_EQ(list.Row(0).Integer(ccBkColor), 0xFFFFFF);
    EXPECT_EQ(list.Row(1).Text(ccName), "Music");
    EXPECT_EQ(list.Row(1).Text(ccMasks), "????");
    EXPECT_EQ(list.Row(1).Integer(ccColor), 0x800000);           // unreadable colour: the default
    EXPECT_EQ(list.Row(2).Text(ccName), "Unknown");
    EXPECT_EQ(static_cast<uint32_t>(list.Row(2).Integer(ccBkColor)), 0xFF00000Fu); // clBtnFace
    EXPECT_EQ(fGetCategoryMasks(list, "Spots"), "1###,2###");
    EXPECT_EQ(fGetCategoryMasks(list, "spots"), "");

    pLoadCategoryInfo(list, ini, kCartMasksSection, true);
    EXPECT_EQ(list.Count(), 6);

    const std::string out = dir.File("export.ccf");
    pSaveCategoryInfo(list, out, kCartMasksSection);
    TGeneralDataSet again;
    pLoadCategoryInfo(again, out, kCartMasksSection, false);
    EXPECT_EQ(again.Rows(), list.Rows());
    TvxIniFile saved(out);
    EXPECT_EQ(saved.ReadString(kCartMasksSection, "Color0", ""), "clRed");
    EXPECT_EQ(saved.ReadString(kCartMasksSection, "BkColor2", ""), "clBtnFace");

    // An empty list leaves no section; the rest of the file stays.
    pSaveCategoryInfo(TGeneralDataSet{}, ini, kCartMasksSection);
    TvxIniFile cleared(ini);
    EXPECT_FALSE(cleared.SectionExists(kCartMasksSection));
    EXPECT_EQ(cleared.ReadString("General", "DefaultStation", ""), "KXYZ");
}

TEST(CartMasks, ConvertsTheOldLayout)
{
    test::TempDir dir;
    const std::string ini = dir.Write("Tallyvox.ini", "[General]\r\nDefaultStation=KXYZ\r\n"
                                                      "[Masks]\r\nCount=2\r\n0=Spots\r\n1=Music\r\n"
                                                      "[SpotsMask]\r\nCount=2\r\n0=1###\r\n1=2###\r\n"
                                                      "[MusicMask]\r\nCount=1\r\n0=5###\r\n"
                                                      "[MaskTS]\r\nx=1\r\n[Harlowden]\r\ny=2\r\n");
    EXPECT_TRUE(fOldCartMasksExist(ini));
    TGeneralDataSet list;
    list.Add(MakeCategoryRow("Zebra", "Z???"));
    pConvertCartMasks(list, ini);

    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Row(0).Text(ccName), "Music");
    EXPECT_EQ(list.Row(0).Text(ccMasks), "5###");
    EXPECT_EQ(list.Row(1).Text(ccName), "Spots");
    EXPECT_EQ(list.Row(1).Text(ccMasks), "1###,2###");
    EXPECT_EQ(list.Row(1).Integer(ccColor), 0x800000);
    EXPECT_EQ(list.Row(2).Text(ccName), "Zebra");

    TvxIniFile file(ini);
    for (const char* gone : {"Masks", "SpotsMask", "MusicMask", "MaskTS", "Harlowden"})
        EXPECT_FALSE(file.SectionExists(gone)) << gone;
    EXPECT_FALSE(fOldCartMasksExist(ini));
    EXPECT_EQ(file.ReadString(kCartMasksSection, "Name0", ""), "Music");
    EXPECT_EQ(file.ReadString(kCartMasksSection, "Name1", ""), "Spots");
    EXPECT_EQ(file.ReadString(kCartMasksSection, "Masks1", ""), "1###,2###");
    EXPECT_EQ(file.ReadString("General", "DefaultStation", ""), "KXYZ");
}

} // namespace
} // namespace tvx

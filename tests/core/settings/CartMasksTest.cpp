/*
 * Checks the cart mask rules, the comma text that holds a list of masks, the editor's verdicts and
 * the storage of categories in an INI file. The first tests run tables of cases through pure
 * functions. The later ones write a settings file to a temporary folder, load it into a
 * GeneralDataSet and read the rows by column, then save or convert and open the file anew to see
 * what was written. Category rows hold a name, masks and two colours, and missing or unreadable
 * entries take defaults on loading.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"

namespace tvx {
namespace {

// A mask covers the whole text, so unequal lengths never match. A # accepts digits only, which is
// why even the text "1#34" fails against the mask "1#34". Both ? and * stand for exactly one
// character, and letters compare without case.
TEST(cartMasks, MatchRules)
{
    struct Case { const char* text; const char* mask; bool match; };
    const Case cases[] = {
        {"1234", "12##", true}, {"12A4", "12##", false}, {"ab12", "AB??", true}, {"AB12", "ab??", true},
        {"123", "123?", false}, {"1234", "****", true},  {"12345", "1234", false}, {"", "", true},
        {"X!{}", "x!{}", true}, {"1 34", "1#34", false}, {"1#34", "1#34", false}, {"9999", "####", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchCartMask(c.text, c.mask), c.match) << c.text << " / " << c.mask;
}

TEST(cartMasks, MatchList)
{
    // An empty list matches nothing, so a category without masks claims no cart.
    EXPECT_FALSE(matchCartMaskList("1234", {}));
    const auto masks = commaTextToList("1###,2###");
    EXPECT_TRUE(matchCartMaskList("1000", masks));
    EXPECT_TRUE(matchCartMaskList("2999", masks));
    EXPECT_FALSE(matchCartMaskList("3000", masks));
    // The 2 fits the second mask, but the A falls on a # and the first mask already fails at its
    // first character.
    EXPECT_FALSE(matchCartMaskList("2A00", masks));
}

// Blanks and commas separate items unless they are quoted, and a doubled quote inside quotes is
// one quote. An empty text gives no items, while a comma always has an item on both sides: "a,"
// gives "a" and an empty one. A quote left open runs to the end of the text.
TEST(cartMasks, CommaText)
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
        EXPECT_EQ(commaTextToList(c.text), c.items) << c.text;

    const std::vector<std::string> items = {"1###", "A ??", "B,?", "C\"?"};
    // Only items holding a blank, a comma or a quote are quoted, so plain masks such as 1### stay
    // bare.
    EXPECT_EQ(listToCommaText(items), "1###,\"A ??\",\"B,?\",\"C\"\"?\"");
    EXPECT_EQ(commaTextToList(listToCommaText(items)), items);
    EXPECT_EQ(listToCommaText({}), "");
}

// The character message names the first offender only: "1-3%" reports the hyphen, not the percent
// sign. For "12 4" the offender is the blank itself, hence the two blanks at the end of that
// message. One # is enough to escape the wild card question, since it limits the mask to digits.
TEST(cartMasks, EditorChecks)
{
    struct Case { const char* mask; CartMaskCheck check; const char* message; };
    const Case cases[] = {
        {"12##", CartMaskCheck::Valid, ""},
        {"ab{}", CartMaskCheck::Valid, ""},
        {"12#", CartMaskCheck::WrongLength, "Mask must be 4 characters long"},
        {"12345", CartMaskCheck::WrongLength, "Mask must be 4 characters long"},
        {"12 4", CartMaskCheck::BadCharacter, "Invalid mask character:  "},
        {"1-3%", CartMaskCheck::BadCharacter, "Invalid mask character: -"},
        {"?*?*", CartMaskCheck::AllWildCards,
         "All mask characters are wild cards.\r\nAny cart number will match this mask.\r\nAre you sure you want this mask?"},
        {"??#?", CartMaskCheck::Valid, ""},
    };
    for (const auto& c : cases) {
        const auto v = checkCartMask(c.mask);
        EXPECT_EQ(v.Check, c.check) << c.mask;
        EXPECT_EQ(v.Message, c.message) << c.mask;
    }
    EXPECT_EQ(cartMaskToUpper("ab1?"), "AB1?");
}

// [Cart Masks] Count is read as at most the keys the section holds: a wild
// count gives the categories there, once named as damage, and returns at
// once (it would otherwise make a hundred million rows).
TEST(cartMasks, ACountPastTheKeysIsHeldToTheCategoriesThere)
{
    test::TempDir dir;
    const std::string ini = dir.write("Tallyvox.ini", "[Cart Masks]\r\nCount=100000000\r\nName0=Spots\r\n"
                                                      "Masks0=1###\r\nName1=Music\r\nMasks1=2###\r\n");
    GeneralDataSet list;
    std::string damage;
    loadCategoryInfo(list, ini, kCartMasksSection, false, &damage);
    // An ASSERT, because row(1) is read next.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.row(1).text(ccName), "Music");
    // The text quotes Count as written, followed by the number of categories actually read.
    EXPECT_EQ(damage, "The settings file " + ini +
                          " is damaged: [Cart Masks] Count=100000000 names more cart categories than the file holds; "
                          "the 2 there are read.");
}

TEST(cartMasks, SaveLoadAndDefaults)
{
    test::TempDir dir;
    // Count promises three categories, but the file names two and describes the second only in
    // part, so rows 1 and 2 show the defaults. The section holds seven keys, so a count of 3 is
    // not cut down.
    const std::string ini = dir.write("Tallyvox.ini", "[General]\r\nDefaultStation=KXYZ\r\n"
                                                      "[Cart Masks]\r\nCount=3\r\nName0=Spots\r\nColor0=clRed\r\n"
                                                      "BkColor0=$00FFFFFF\r\nMasks0=1###,2###\r\nName1=Music\r\n"
                                                      "Color1=purple-ish\r\n");
    GeneralDataSet list;
    loadCategoryInfo(list, ini, kCartMasksSection, false);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.row(0).text(ccName), "Spots");
    // Colours keep red in the lowest byte, so clRed is 0x0000FF and the default 0x800000 further
    // down is a dark blue.
    EXPECT_EQ(list.row(0).integer(ccColor), 0x0000FF);
    EXPECT_EQ(list.row(0).integer(ccBkColor), 0xFFFFFF);
    EXPECT_EQ(list.row(1).text(ccName), "Music");
    EXPECT_EQ(list.row(1).text(ccMasks), "????");
    EXPECT_EQ(list.row(1).integer(ccColor), 0x800000);           // unreadable colour: the default
    EXPECT_EQ(list.row(2).text(ccName), "Unknown");
    // The value has its top bit set and reads as a negative int, so it is cast before the
    // comparison.
    EXPECT_EQ(static_cast<uint32_t>(list.row(2).integer(ccBkColor)), 0xFF00000Fu); // clBtnFace
    EXPECT_EQ(getCategoryMasks(list, "Spots"), "1###,2###");
    // Category names are looked up with case, unlike carts against masks; an unknown name gives an
    // empty text.
    EXPECT_EQ(getCategoryMasks(list, "spots"), "");

    // With true the loaded rows are added to those in the list, 3 and 3 making 6; with false, as
    // in the other calls, they are not.
    loadCategoryInfo(list, ini, kCartMasksSection, true);
    EXPECT_EQ(list.count(), 6);

    const std::string out = dir.file("export.ccf");
    saveCategoryInfo(list, out, kCartMasksSection);
    GeneralDataSet again;
    loadCategoryInfo(again, out, kCartMasksSection, false);
    EXPECT_EQ(again.rows(), list.rows());
    IniFile saved(out);
    // A colour that has a name is written by that name and not as a number. Row 2 had no keys of
    // its own, yet its default background is now stored explicitly.
    EXPECT_EQ(saved.readString(kCartMasksSection, "Color0", ""), "clRed");
    EXPECT_EQ(saved.readString(kCartMasksSection, "BkColor2", ""), "clBtnFace");

    // An empty list leaves no section; the rest of the file stays.
    saveCategoryInfo(GeneralDataSet{}, ini, kCartMasksSection);
    IniFile cleared(ini);
    EXPECT_FALSE(cleared.sectionExists(kCartMasksSection));
    EXPECT_EQ(cleared.readString("General", "DefaultStation", ""), "KXYZ");
}

// In the old layout [Masks] lists the names, and each name followed by "Mask" is a section with
// numbered masks. Conversion joins those masks into one comma text, adds the categories to the
// list, writes the new section and deletes the old ones.
TEST(cartMasks, ConvertsTheOldLayout)
{
    test::TempDir dir;
    const std::string ini = dir.write("Tallyvox.ini", "[General]\r\nDefaultStation=KXYZ\r\n"
                                                      "[Masks]\r\nCount=2\r\n0=Spots\r\n1=Music\r\n"
                                                      "[SpotsMask]\r\nCount=2\r\n0=1###\r\n1=2###\r\n"
                                                      "[MusicMask]\r\nCount=1\r\n0=5###\r\n"
                                                      "[MaskTS]\r\nx=1\r\n[Harlowden]\r\ny=2\r\n");
    EXPECT_TRUE(oldCartMasksExist(ini));
    GeneralDataSet list;
    // A category already in the list survives. The result is ordered by name, so Music comes
    // before Spots although the file lists Spots first, and Zebra ends up last.
    list.add(makeCategoryRow("Zebra", "Z???"));
    convertCartMasks(list, ini);

    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.row(0).text(ccName), "Music");
    EXPECT_EQ(list.row(0).text(ccMasks), "5###");
    EXPECT_EQ(list.row(1).text(ccName), "Spots");
    EXPECT_EQ(list.row(1).text(ccMasks), "1###,2###");
    // The old layout in this file has no colours, so a converted category gets the default.
    EXPECT_EQ(list.row(1).integer(ccColor), 0x800000);
    EXPECT_EQ(list.row(2).text(ccName), "Zebra");

    IniFile file(ini);
    for (const char* gone : {"Masks", "SpotsMask", "MusicMask", "MaskTS", "Harlowden"})
        EXPECT_FALSE(file.sectionExists(gone)) << gone;
    // With the old sections gone the check turns false, so a caller that asks it first will not
    // convert twice.
    EXPECT_FALSE(oldCartMasksExist(ini));
    EXPECT_EQ(file.readString(kCartMasksSection, "Name0", ""), "Music");
    EXPECT_EQ(file.readString(kCartMasksSection, "Name1", ""), "Spots");
    EXPECT_EQ(file.readString(kCartMasksSection, "Masks1", ""), "1###,2###");
    EXPECT_EQ(file.readString("General", "DefaultStation", ""), "KXYZ");
}

} // namespace
} // namespace tvx

#include "core/settings/GeneralDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvx;

namespace {

TGeneralDataSet NamesIn(int column, const std::vector<std::string>& names)
{
    TGeneralDataSet set;
    for (const std::string& name : names) {
        TGeneralDataRecord row;
        row.SetValue(column, name);
        set.Add(row);
    }
    return set;
}

std::vector<std::string> Column(const TGeneralDataSet& set, int column)
{
    std::vector<std::string> texts;
    for (const TGeneralDataRecord& row : set.Rows())
        texts.push_back(row.Text(column));
    return texts;
}

} // namespace

TEST(GeneralDataRecordTest, ValuesReadInEveryForm)
{
    const TGeneralDataRecord row{"KABC", 42, true, std::string("yes"), false, std::string("x7")};
    struct Case { int column; std::string text; int integer; bool boolean; };
    const Case cases[] = {
        {0, "KABC", 0, false},
        {1, "42", 42, true},
        {2, "True", 1, true},
        {3, "yes", 0, true},
        {4, "False", 0, false},
        {5, "x7", 0, false},
        {6, "", 0, false},   // never set
        {16, "", 0, false},  // outside the 16 columns
        {-1, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(row.Text(c.column), c.text);
        EXPECT_EQ(row.Integer(c.column), c.integer);
        EXPECT_EQ(row.Boolean(c.column), c.boolean);
    }
    // A text literal is text, not a boolean.
    EXPECT_TRUE(std::holds_alternative<std::string>(row.Value(0)));
}

TEST(GeneralDataRecordTest, SixteenColumnsAndNoMore)
{
    TGeneralDataRecord row;
    row.SetValue(15, 7);
    row.SetValue(16, 8);
    EXPECT_EQ(row.Integer(15), 7);
    EXPECT_EQ(row.Text(16), "");
}

TEST(GeneralDataSetTest, AddInsertDeleteAndBounds)
{
    TGeneralDataSet set = NamesIn(0, {"b", "d"});
    EXPECT_TRUE(set.Insert(0, TGeneralDataRecord{"a"}));
    EXPECT_TRUE(set.Insert(2, TGeneralDataRecord{"c"}));
    EXPECT_TRUE(set.Insert(4, TGeneralDataRecord{"e"}));  // at the end
    EXPECT_FALSE(set.Insert(6, TGeneralDataRecord{"z"}));
    EXPECT_FALSE(set.Insert(-1, TGeneralDataRecord{"z"}));
    EXPECT_EQ(Column(set, 0), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    EXPECT_TRUE(set.Delete(1));
    EXPECT_FALSE(set.Delete(4));
    EXPECT_FALSE(set.Delete(-1));
    EXPECT_EQ(Column(set, 0), (std::vector<std::string>{"a", "c", "d", "e"}));

    TGeneralDataRecord row{"untouched"};
    EXPECT_TRUE(set.ReadRow(3, row));
    EXPECT_EQ(row.Text(0), "e");
    EXPECT_FALSE(set.ReadRow(4, row));
    EXPECT_EQ(row.Text(0), "e");
    EXPECT_EQ(set.Row(99).Text(0), "");
    EXPECT_TRUE(set.SetRow(0, TGeneralDataRecord{"A"}));
    EXPECT_FALSE(set.SetRow(4, TGeneralDataRecord{"A"}));
    EXPECT_EQ(set.Row(0).Text(0), "A");

    set.Clear();
    EXPECT_EQ(set.Count(), 0);
}

TEST(GeneralDataSetTest, SortedMark)
{
    TGeneralDataSet set = NamesIn(0, {"b", "a"});
    EXPECT_FALSE(set.Sorted());
    set.Sort(0, TGeneralSortRule::CharCodeNoCase);
    EXPECT_TRUE(set.Sorted());
    set.Delete(0);
    EXPECT_TRUE(set.Sorted());
    set.Add(TGeneralDataRecord{"c"});
    EXPECT_FALSE(set.Sorted());
    set.Sort(0, TGeneralSortRule::CharCodeNoCase);
    set.Insert(0, TGeneralDataRecord{"d"});
    EXPECT_FALSE(set.Sorted());
    set.Sort(0, TGeneralSortRule::CharCodeNoCase);
    set.SetRow(0, TGeneralDataRecord{"z"});
    EXPECT_FALSE(set.Sorted());
}

TEST(GeneralDataSetTest, StationRuleCollatesIgnoringCase)
{
    // Column 1, as the station list: punctuation before letters, accented
    // letters beside their base letter, case ignored.
    TGeneralDataSet set = NamesIn(1, {"zulu", "_test", "Échelle", "beta", "Zeta", "alpha2", "Alpha", "ecole"});
    set.Sort(1, TGeneralSortRule::LocaleNoCase);
    EXPECT_EQ(Column(set, 1),
              (std::vector<std::string>{"_test", "Alpha", "alpha2", "beta", "Échelle", "ecole", "Zeta", "zulu"}));
}

TEST(GeneralDataSetTest, CategoryRuleComparesFoldedCharacterCodes)
{
    // Column 0, as the category list: "_" (0x5F) comes after the folded
    // letters, a non-ASCII letter after everything ASCII.
    TGeneralDataSet set = NamesIn(0, {"zulu", "_test", "Échelle", "beta", "Zeta", "alpha2", "Alpha", "ecole"});
    set.Sort(0, TGeneralSortRule::CharCodeNoCase);
    EXPECT_EQ(Column(set, 0),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "ecole", "Zeta", "zulu", "_test", "Échelle"}));
}

TEST(GeneralDataSetTest, CompareTextNoCase)
{
    EXPECT_EQ(CompareTextNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareTextNoCase("ab", "ABC"), 0);
    EXPECT_GT(CompareTextNoCase("b", "A"), 0);
    EXPECT_GT(CompareTextNoCase("_", "z"), 0);       // folded: '_' after 'Z'
    EXPECT_NE(CompareTextNoCase("é", "É"), 0);      // only a to z fold
}

TEST(GeneralDataSetTest, FindFirstRowBeginningWithText)
{
    const TGeneralDataSet set = NamesIn(1, {"KABC", "WXYZ-FM", "wxaa", "Éclair"});
    struct Case { std::string text; int index; };
    const Case cases[] = {
        {"wx", 1},        // the first from the top, not the best
        {"WXA", 2},
        {"kabc", 0},
        {"KABC-FM", -1},  // longer than the value
        {"XY", -1},       // inside, not at the start
        {"éc", -1},       // only a to z compare without case
        {"Éc", 3},
        {"", 0},          // empty text: the first row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(set.Find(1, c.text), c.index);
    }
    EXPECT_EQ(set.Find(2, "K"), -1);
    EXPECT_EQ(TGeneralDataSet().Find(0, ""), -1);
}

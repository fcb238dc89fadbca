/*
 * Checks the record of 16 loosely typed columns and the set that keeps such records in rows.
 * Values go in as text, number or boolean and can be read in each of the three forms. The set is
 * changed by row index, sorted on one column by one of two rules and searched by the beginning of
 * a value. Bad indexes are answered with false, an empty value or -1. The two helpers turn a list
 * of names into a set and one column back into a list, so order can be compared at a glance.
 */
#include "core/settings/GeneralDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvx;

namespace {

GeneralDataSet namesIn(int column, const std::vector<std::string>& names)
{
    GeneralDataSet set;
    for (const std::string& name : names) {
        GeneralDataRecord row;
        row.setValue(column, name);
        set.add(row);
    }
    return set;
}

std::vector<std::string> column(const GeneralDataSet& set, int column)
{
    std::vector<std::string> texts;
    for (const GeneralDataRecord& row : set.rows())
        texts.push_back(row.text(column));
    return texts;
}

} // namespace

// Each value is read in all three forms. Text that is not wholly a number reads as 0, so "x7"
// gives no 7; "yes" counts as true while "KABC" does not; a boolean reads as "True" or "False" and
// as 1 or 0.
TEST(GeneralDataRecordTest, ValuesReadInEveryForm)
{
    const GeneralDataRecord row{"KABC", 42, true, std::string("yes"), false, std::string("x7")};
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
        EXPECT_EQ(row.text(c.column), c.text);
        EXPECT_EQ(row.integer(c.column), c.integer);
        EXPECT_EQ(row.boolean(c.column), c.boolean);
    }
    // A text literal is text, not a boolean.
    EXPECT_TRUE(std::holds_alternative<std::string>(row.value(0)));
}

TEST(GeneralDataRecordTest, SixteenColumnsAndNoMore)
{
    GeneralDataRecord row;
    row.setValue(15, 7);
    // Column 16 is one past the last; the write is dropped without an error and leaves column 15
    // alone.
    row.setValue(16, 8);
    EXPECT_EQ(row.integer(15), 7);
    EXPECT_EQ(row.text(16), "");
}

TEST(GeneralDataSetTest, AddInsertDeleteAndBounds)
{
    GeneralDataSet set = namesIn(0, {"b", "d"});
    EXPECT_TRUE(set.insert(0, GeneralDataRecord{"a"}));
    // After the first insertion the rows are a, b, d, so index 2 puts c before d.
    EXPECT_TRUE(set.insert(2, GeneralDataRecord{"c"}));
    EXPECT_TRUE(set.insert(4, GeneralDataRecord{"e"}));  // at the end
    // Five rows allow insertion at 0 to 5; 6 would leave a gap.
    EXPECT_FALSE(set.insert(6, GeneralDataRecord{"z"}));
    EXPECT_FALSE(set.insert(-1, GeneralDataRecord{"z"}));
    EXPECT_EQ(column(set, 0), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    EXPECT_TRUE(set.remove(1));
    // Removal needs an existing row, and after b is gone the last index is 3.
    EXPECT_FALSE(set.remove(4));
    EXPECT_FALSE(set.remove(-1));
    EXPECT_EQ(column(set, 0), (std::vector<std::string>{"a", "c", "d", "e"}));

    GeneralDataRecord row{"untouched"};
    EXPECT_TRUE(set.readRow(3, row));
    EXPECT_EQ(row.text(0), "e");
    // A failed read leaves the caller's record as it was, here still holding the "e" from the read
    // before.
    EXPECT_FALSE(set.readRow(4, row));
    EXPECT_EQ(row.text(0), "e");
    // Reading a row that does not exist gives an empty record.
    EXPECT_EQ(set.row(99).text(0), "");
    EXPECT_TRUE(set.setRow(0, GeneralDataRecord{"A"}));
    EXPECT_FALSE(set.setRow(4, GeneralDataRecord{"A"}));
    EXPECT_EQ(set.row(0).text(0), "A");

    set.clear();
    EXPECT_EQ(set.count(), 0);
}

// The mark says that no change since the last sort could have broken the order. Removing a row
// keeps it. Adding, inserting or replacing clears it without looking at the value: "c" after "b"
// is still in order, yet the mark goes.
TEST(GeneralDataSetTest, SortedMark)
{
    GeneralDataSet set = namesIn(0, {"b", "a"});
    EXPECT_FALSE(set.sorted());
    set.sort(0, GeneralSortRule::CharCodeNoCase);
    EXPECT_TRUE(set.sorted());
    set.remove(0);
    EXPECT_TRUE(set.sorted());
    set.add(GeneralDataRecord{"c"});
    EXPECT_FALSE(set.sorted());
    set.sort(0, GeneralSortRule::CharCodeNoCase);
    set.insert(0, GeneralDataRecord{"d"});
    EXPECT_FALSE(set.sorted());
    set.sort(0, GeneralSortRule::CharCodeNoCase);
    set.setRow(0, GeneralDataRecord{"z"});
    EXPECT_FALSE(set.sorted());
}

TEST(GeneralDataSetTest, StationRuleCollatesIgnoringCase)
{
    // Column 1, as the station list: punctuation before letters, accented
    // letters beside their base letter, case ignored.
    GeneralDataSet set = namesIn(1, {"zulu", "_test", "Échelle", "beta", "Zeta", "alpha2", "Alpha", "ecole"});
    set.sort(1, GeneralSortRule::LocaleNoCase);
    EXPECT_EQ(column(set, 1),
              (std::vector<std::string>{"_test", "Alpha", "alpha2", "beta", "Échelle", "ecole", "Zeta", "zulu"}));
}

TEST(GeneralDataSetTest, CategoryRuleComparesFoldedCharacterCodes)
{
    // Column 0, as the category list: "_" (0x5F) comes after the folded
    // letters, a non-ASCII letter after everything ASCII.
    GeneralDataSet set = namesIn(0, {"zulu", "_test", "Échelle", "beta", "Zeta", "alpha2", "Alpha", "ecole"});
    // Folding goes to upper case, where Z is 0x5A and lies below "_"; folding to lower case would
    // put "_" first.
    set.sort(0, GeneralSortRule::CharCodeNoCase);
    EXPECT_EQ(column(set, 0),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "ecole", "Zeta", "zulu", "_test", "Échelle"}));
}

// Only the sign of the result matters. A text that is the beginning of the other counts as
// smaller.
TEST(GeneralDataSetTest, compareTextNoCase)
{
    EXPECT_EQ(compareTextNoCase("abc", "ABC"), 0);
    EXPECT_LT(compareTextNoCase("ab", "ABC"), 0);
    EXPECT_GT(compareTextNoCase("b", "A"), 0);
    EXPECT_GT(compareTextNoCase("_", "z"), 0);       // folded: '_' after 'Z'
    EXPECT_NE(compareTextNoCase("é", "É"), 0);      // only a to z fold
}

TEST(GeneralDataSetTest, FindFirstRowBeginningWithText)
{
    const GeneralDataSet set = namesIn(1, {"KABC", "WXYZ-FM", "wxaa", "Éclair"});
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
        EXPECT_EQ(set.find(1, c.text), c.index);
    }
    // Column 2 was never set, so its values are empty and cannot begin with "K".
    EXPECT_EQ(set.find(2, "K"), -1);
    // Empty text matches the first row only if there is one.
    EXPECT_EQ(GeneralDataSet().find(0, ""), -1);
}

#pragma once
// The record list that holds the process-wide station list and cart category
// list: an ordered list of rows, each row up to 16 values of mixed type (text,
// integer, boolean) addressed by column number from 0.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tvx {

using GeneralDataValue = std::variant<std::string, int, bool>;

// One row. A column that was never set holds empty text. Each value can be
// read in any of the three forms:
//   Text:    text as is, an integer in decimal, a boolean "True"/"False";
//   Integer: an integer as is, a boolean 1/0, text in decimal (0 if unreadable);
//   Boolean: a boolean as is, an integer not 0, text "TRUE"/"YES" (any case) or "1".
// A column outside 0 to 15 reads as empty text, 0 and false; writing it does nothing.
class GeneralDataRecord {
public:
    static constexpr int kMaxColumns = 16;

    GeneralDataRecord() = default;
    // Columns 0, 1, ... in order; values past the 16th are ignored.
    GeneralDataRecord(std::initializer_list<GeneralDataValue> values);

    const GeneralDataValue& value(int column) const;
    void setValue(int column, GeneralDataValue value);

    std::string text(int column) const;
    int integer(int column) const;
    bool boolean(int column) const;

    bool operator==(const GeneralDataRecord&) const = default;

private:
    std::array<GeneralDataValue, kMaxColumns> m_values{};
};

// How Sort compares the key column (its Text form).
enum class GeneralSortRule {
    // Unicode collation (root rules), ignoring case: the station list.
    LocaleNoCase,
    // Character codes after folding a to z onto A to Z: the category list.
    CharCodeNoCase,
};

// Compares by character codes after folding a to z onto A to Z; <0, 0 or >0.
int compareTextNoCase(std::string_view a, std::string_view b);

class GeneralDataSet {
public:
    int count() const { return static_cast<int>(m_rows.size()); }

    // Adding or inserting a row clears the sorted mark.
    void add(GeneralDataRecord row);
    // Index 0 to count(); false (and nothing inserted) otherwise.
    bool insert(int index, GeneralDataRecord row);
    // False when the index is not a row.
    bool remove(int index);
    void clear();

    // Copies the row at index into row; false (row untouched) when there is none.
    bool readRow(int index, GeneralDataRecord& row) const;
    // The row at index; an empty row when there is none.
    const GeneralDataRecord& row(int index) const;
    // Replaces the row at index and clears the sorted mark; false when there is none.
    bool setRow(int index, GeneralDataRecord row);
    const std::vector<GeneralDataRecord>& rows() const { return m_rows; }

    // Sorts ascending by the column; the order of rows with equal keys is not
    // defined. Marks the list as sorted.
    void sort(int column, GeneralSortRule rule);
    bool sorted() const { return m_sorted; }

    // The first row whose text in the column begins with text, the letters A to
    // Z compared without regard to case; -1 when none. An empty text matches
    // the first row.
    int find(int column, std::string_view text) const;

private:
    std::vector<GeneralDataRecord> m_rows;
    bool m_sorted = false;
};

} // namespace tvx

/*
 * Keeps an ordered list of rows whose values are text, integer or boolean, and converts a value to
 * the wanted form at the moment it is read, so reading does not change the stored type. A row
 * index or column out of range gives an empty result or does nothing. Adding, inserting or
 * replacing a row drops the sorted mark, which sort sets. Sorting and searching both work on the
 * text form of one column, but sorting can use Unicode rules while searching folds only a to z.
 */
#include "core/settings/GeneralDataSet.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

namespace tvx {

namespace {

char foldAZ(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string text)
{
    for (char& c : text)
        c = foldAZ(c);
    return text;
}

const GeneralDataValue& emptyValue()
{
    // Static, because value() hands out a reference that must outlive the call. A default variant
    // holds its first alternative, here an empty string.
    static const GeneralDataValue empty;
    return empty;
}

bool validColumn(int column)
{
    return column >= 0 && column < GeneralDataRecord::kMaxColumns;
}

} // namespace

// Bytes compare as unsigned, so those from 0x80 up come after ASCII. Folding is to upper case,
// which puts '_' (0x5F) after the letters: "ab" sorts before "a_", as 'B' is 0x42. When one text
// begins the other, the shorter comes first.
int compareTextNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(foldAZ(a[i]));
        const auto cb = static_cast<unsigned char>(foldAZ(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// --- GeneralDataRecord ---

GeneralDataRecord::GeneralDataRecord(std::initializer_list<GeneralDataValue> values)
{
    int column = 0;
    for (const GeneralDataValue& v : values) {
        if (column >= kMaxColumns)
            break;
        m_values[static_cast<std::size_t>(column++)] = v;
    }
}

const GeneralDataValue& GeneralDataRecord::value(int column) const
{
    return validColumn(column) ? m_values[static_cast<std::size_t>(column)] : emptyValue();
}

void GeneralDataRecord::setValue(int column, GeneralDataValue value)
{
    if (validColumn(column))
        m_values[static_cast<std::size_t>(column)] = std::move(value);
}

std::string GeneralDataRecord::text(int column) const
{
    const GeneralDataValue& v = value(column);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<int>(&v))
        return std::to_string(*i);
    return std::get<bool>(v) ? "True" : "False";
}

int GeneralDataRecord::integer(int column) const
{
    const GeneralDataValue& v = value(column);
    if (const auto* i = std::get_if<int>(&v))
        return *i;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    const std::string& s = std::get<std::string>(v);
    int result = 0;
    const char* end = s.data() + s.size();
    // The whole text must be a number that fits an int: "-7" gives -7, while "12a" stops before
    // the end and an overflowing number sets ec, so both give 0. from_chars takes no leading blank
    // or plus sign, so " 5" and "+5" give 0 too.
    const auto [p, ec] = std::from_chars(s.data(), end, result);
    return (ec == std::errc() && p == end) ? result : 0;
}

bool GeneralDataRecord::boolean(int column) const
{
    const GeneralDataValue& v = value(column);
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<int>(&v))
        return *i != 0;
    const std::string upper = upperAscii(std::get<std::string>(v));
    return upper == "TRUE" || upper == "YES" || upper == "1";
}

// --- GeneralDataSet ---

void GeneralDataSet::add(GeneralDataRecord row)
{
    m_rows.push_back(std::move(row));
    m_sorted = false;
}

bool GeneralDataSet::insert(int index, GeneralDataRecord row)
{
    // An index equal to count() is allowed and appends the row.
    if (index < 0 || index > count())
        return false;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    m_sorted = false;
    return true;
}

bool GeneralDataSet::remove(int index)
{
    if (index < 0 || index >= count())
        return false;
    // The sorted mark stays: taking a row out does not disturb the order of the others.
    m_rows.erase(m_rows.begin() + index);
    return true;
}

void GeneralDataSet::clear()
{
    m_rows.clear();
}

bool GeneralDataSet::readRow(int index, GeneralDataRecord& row) const
{
    if (index < 0 || index >= count())
        return false;
    row = m_rows[static_cast<std::size_t>(index)];
    return true;
}

// The reference points into the list, so it must not be used after a call that adds, removes or
// sorts rows; readRow gives a copy instead.
const GeneralDataRecord& GeneralDataSet::row(int index) const
{
    static const GeneralDataRecord empty;
    if (index < 0 || index >= count())
        return empty;
    return m_rows[static_cast<std::size_t>(index)];
}

bool GeneralDataSet::setRow(int index, GeneralDataRecord row)
{
    if (index < 0 || index >= count())
        return false;
    m_rows[static_cast<std::size_t>(index)] = std::move(row);
    m_sorted = false;
    return true;
}

void GeneralDataSet::sort(int column, GeneralSortRule rule)
{
    // The keys are taken once; rows are then ordered through an index.
    std::vector<std::string> keys;
    // Keys are the text form, so integers sort as text: 10 comes before 9.
    keys.reserve(m_rows.size());
    for (const GeneralDataRecord& row : m_rows)
        keys.push_back(row.text(column));

    // Stays null for CharCodeNoCase and when ICU cannot supply a collator; less then compares by
    // character codes.
    std::unique_ptr<icu::Collator> collator;
    if (rule == GeneralSortRule::LocaleNoCase) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            collator.reset();
        else
            collator->setStrength(icu::Collator::SECONDARY); // letters and accents, not case
    }

    auto less = [&](std::size_t a, std::size_t b) {
        if (collator) {
            UErrorCode status = U_ZERO_ERROR;
            const UCollationResult r = collator->compareUTF8(icu::StringPiece(keys[a]),
                                                             icu::StringPiece(keys[b]), status);
            if (U_SUCCESS(status))
                return r == UCOL_LESS;
        }
        return compareTextNoCase(keys[a], keys[b]) < 0;
    };

    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts row numbers, not rows: the keys "b", "a", "c" give the order 1, 0, 2. The keys must
    // stay in their places meanwhile, since less looks them up by row number.
    std::stable_sort(order.begin(), order.end(), less);

    std::vector<GeneralDataRecord> sorted;
    sorted.reserve(m_rows.size());
    // Each row number occurs once in order, so no row is moved from twice.
    for (std::size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    m_sorted = true;
}

int GeneralDataSet::find(int column, std::string_view text) const
{
    // Scans from the first row whether or not the list is sorted. "ne" finds "News"; a column out
    // of range reads as empty text, so only an empty search text matches there.
    for (int i = 0; i < count(); ++i) {
        const std::string value = m_rows[static_cast<std::size_t>(i)].text(column);
        if (value.size() >= text.size() && compareTextNoCase(std::string_view(value).substr(0, text.size()), text) == 0)
            return i;
    }
    return -1;
}

} // namespace tvx

#include "core/settings/GeneralDataSet.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

namespace tvx {

namespace {

char FoldAZ(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        c = FoldAZ(c);
    return text;
}

const TGeneralDataValue& EmptyValue()
{
    static const TGeneralDataValue empty;
    return empty;
}

bool ValidColumn(int column)
{
    return column >= 0 && column < TGeneralDataRecord::kMaxColumns;
}

} // namespace

int CompareTextNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(FoldAZ(a[i]));
        const auto cb = static_cast<unsigned char>(FoldAZ(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// --- TGeneralDataRecord ---

TGeneralDataRecord::TGeneralDataRecord(std::initializer_list<TGeneralDataValue> values)
{
    int column = 0;
    for (const TGeneralDataValue& v : values) {
        if (column >= kMaxColumns)
            break;
        m_values[static_cast<std::size_t>(column++)] = v;
    }
}

const TGeneralDataValue& TGeneralDataRecord::Value(int column) const
{
    return ValidColumn(column) ? m_values[static_cast<std::size_t>(column)] : EmptyValue();
}

void TGeneralDataRecord::SetValue(int column, TGeneralDataValue value)
{
    if (ValidColumn(column))
        m_values[static_cast<std::size_t>(column)] = std::move(value);
}

std::string TGeneralDataRecord::Text(int column) const
{
    const TGeneralDataValue& v = Value(column);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<int>(&v))
        return std::to_string(*i);
    return std::get<bool>(v) ? "True" : "False";
}

int TGeneralDataRecord::Integer(int column) const
{
    const TGeneralDataValue& v = Value(column);
    if (const auto* i = std::get_if<int>(&v))
        return *i;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    const std::string& s = std::get<std::string>(v);
    int result = 0;
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, result);
    return (ec == std::errc() && p == end) ? result : 0;
}

bool TGeneralDataRecord::Boolean(int column) const
{
    const TGeneralDataValue& v = Value(column);
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<int>(&v))
        return *i != 0;
    const std::string upper = UpperAscii(std::get<std::string>(v));
    return upper == "TRUE" || upper == "YES" || upper == "1";
}

// --- TGeneralDataSet ---

void TGeneralDataSet::Add(TGeneralDataRecord row)
{
    m_rows.push_back(std::move(row));
    m_sorted = false;
}

bool TGeneralDataSet::Insert(int index, TGeneralDataRecord row)
{
    if (index < 0 || index > Count())
        return false;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    m_sorted = false;
    return true;
}

bool TGeneralDataSet::Delete(int index)
{
    if (index < 0 || index >= Count())
        return false;
    m_rows.erase(m_rows.begin() + index);
    return true;
}

void TGeneralDataSet::Clear()
{
    m_rows.clear();
}

bool TGeneralDataSet::ReadRow(int index, TGeneralDataRecord& row) const
{
    if (index < 0 || index >= Count())
        return false;
    row = m_rows[static_cast<std::size_t>(index)];
    return true;
}

const TGeneralDataRecord& TGeneralDataSet::Row(int index) const
{
    static const TGeneralDataRecord empty;
    if (index < 0 || index >= Count())
        return empty;
    return m_rows[static_cast<std::size_t>(index)];
}

bool TGeneralDataSet::SetRow(int index, TGeneralDataRecord row)
{
    if (index < 0 || index >= Count())
        return false;
    m_rows[static_cast<std::size_t>(index)] = std::move(row);
    m_sorted = false;
    return true;
}

void TGeneralDataSet::Sort(int column, TGeneralSortRule rule)
{
    // The keys are taken once; rows are then ordered through an index.
    std::vector<std::string> keys;
    keys.reserve(m_rows.size());
    for (const TGeneralDataRecord& row : m_rows)
        keys.push_back(row.Text(column));

    std::unique_ptr<icu::Collator> collator;
    if (rule == TGeneralSortRule::LocaleNoCase) {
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
        return CompareTextNoCase(keys[a], keys[b]) < 0;
    };

    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), less);

    std::vector<TGeneralDataRecord> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    m_sorted = true;
}

int TGeneralDataSet::Find(int column, std::string_view text) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string value = m_rows[static_cast<std::size_t>(i)].Text(column);
        if (value.size() >= text.size() && CompareTextNoCase(std::string_view(value).substr(0, text.size()), text) == 0)
            return i;
    }
    return -1;
}

} // namespace tvx

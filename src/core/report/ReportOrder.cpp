#include "core/report/ReportOrder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace tvx {

namespace {

unsigned char FoldCase(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// -1, 0 or 1 as a compares to b, letters a to z without regard to case.
int CompareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = FoldCase(a[i]);
        const unsigned char cb = FoldCase(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IsNumericKey(TReportField field)
{
    return field == rfRealTime || field == rfLogTime || field == rfHourField || field == rfDateField;
}

int64_t NumericKey(const TReportRow& row, const TReportRowAccess& access, TReportField field)
{
    switch (field) {
    case rfRealTime:
        return RowRealMoment(row, access.Record(row));
    case rfLogTime: {
        const int32_t logTime = access.Record(row).LogTime;
        return logTime;
    }
    default:
        return RowGroupKey(row, field);
    }
}

template <class Key, class Less>
void StableSortByKey(std::vector<uint32_t>& order, std::vector<std::pair<Key, uint32_t>>& keyed, bool descending,
                     Less less)
{
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(b.first, a.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].second;
}

// A text key: its first eight characters case-folded into one number that
// orders as the text does, so most comparisons are one integer comparison.
struct TextKey {
    uint64_t Prefix;
    std::string_view Text;
};

constexpr std::size_t kPrefixChars = 8;

uint64_t FoldedPrefix(std::string_view text)
{
    uint64_t prefix = 0;
    for (std::size_t i = 0; i < kPrefixChars; ++i)
        prefix = (prefix << 8) | (i < text.size() ? FoldCase(text[i]) : 0u);
    return prefix;
}

bool TextKeyLess(const TextKey& a, const TextKey& b)
{
    if (a.Prefix != b.Prefix)
        return a.Prefix < b.Prefix;
    if (a.Text.size() <= kPrefixChars && b.Text.size() <= kPrefixChars) {
        // The prefixes hold both texts whole; only a text with a NUL of its
        // own could differ in length here.
        return a.Text.size() < b.Text.size();
    }
    return CompareText(a.Text, b.Text) < 0;
}

// The texts of field for the rows of order: views into the records and the
// code tables where the text is stored there, else into arena.
std::vector<std::string_view> FieldTexts(const std::vector<uint32_t>& order, const TReportRowAccess& access,
                                         TReportField field, std::string& arena)
{
    struct Pending {
        const char* Data; // null: the text is in the arena at Offset
        std::size_t Offset;
        std::size_t Size;
    };
    std::vector<Pending> pending;
    pending.reserve(order.size());
    arena.clear();
    std::string scratch;
    for (uint32_t r : order) {
        const TReportRow& row = access.Rows[r];
        const std::string_view text =
            RowFieldView(row, access.Record(row), field, access.HideXsRecID, access.RealTimePattern, scratch);
        if (!text.empty() && text.data() == scratch.data()) {
            pending.push_back({nullptr, arena.size(), text.size()});
            arena.append(text);
        } else {
            pending.push_back({text.data(), 0, text.size()});
        }
    }
    std::vector<std::string_view> texts;
    texts.reserve(order.size());
    for (const Pending& p : pending)
        texts.emplace_back(p.Data ? p.Data : arena.data() + p.Offset, p.Size);
    return texts;
}

// Text keys, made once per sort.
void SortOnText(std::vector<uint32_t>& order, const TReportRowAccess& access, TReportField field, bool descending)
{
    std::string arena;
    const std::vector<std::string_view> texts = FieldTexts(order, access, field, arena);
    std::vector<std::pair<TextKey, uint32_t>> keyed;
    keyed.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        keyed.emplace_back(TextKey{FoldedPrefix(texts[i]), texts[i]}, order[i]);
    StableSortByKey(order, keyed, descending, TextKeyLess);
}

std::string GroupText(const TReportRowAccess& access, uint32_t r, TReportField field)
{
    std::string scratch;
    const TReportRow& row = access.Rows[r];
    const TTimePattern pattern = field == rfRealTime ? access.RealTimePattern : TTimePattern::Time;
    return std::string(RowFieldView(row, access.Record(row), field, access.HideXsRecID, pattern, scratch));
}

} // namespace

int64_t RowGroupKey(const TReportRow& row, TReportField groupField)
{
    if (groupField == rfDateField)
        return static_cast<int64_t>(RowDate(row));
    return row.Hour;
}

void SortRowIndex(std::vector<uint32_t>& order, const TReportRowAccess& access, TReportField field,
                  bool descending)
{
    if (order.size() < 2)
        return;
    if (!IsNumericKey(field)) {
        SortOnText(order, access, field, descending);
        return;
    }
    std::vector<std::pair<int64_t, uint32_t>> keyed;
    keyed.reserve(order.size());
    for (uint32_t r : order)
        keyed.emplace_back(NumericKey(access.Rows[r], access, field), r);
    StableSortByKey(order, keyed, descending, [](int64_t a, int64_t b) { return a < b; });
}

void GroupRowIndex(std::vector<uint32_t>& order, const TReportRowAccess& access, TReportField groupField,
                   std::vector<TReportGroup>& groups)
{
    groups.clear();
    if (IsNumericKey(groupField)) {
        std::vector<std::pair<int64_t, uint32_t>> keyed;
        keyed.reserve(order.size());
        for (uint32_t r : order)
            keyed.emplace_back(NumericKey(access.Rows[r], access, groupField), r);
        StableSortByKey(order, keyed, false, [](int64_t a, int64_t b) { return a < b; });
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            if (groups.empty() || groups.back().Key != keyed[i].first)
                groups.push_back({keyed[i].first, i, 0, GroupText(access, keyed[i].second, groupField)});
            ++groups.back().Count;
        }
        return;
    }
    // Text fields: groups of equal text, ordered without regard to case.
    std::string arena;
    const std::vector<std::string_view> texts = FieldTexts(order, access, groupField, arena);
    std::vector<std::pair<TextKey, uint32_t>> keyed;
    keyed.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        keyed.emplace_back(TextKey{FoldedPrefix(texts[i]), texts[i]}, order[i]);
    StableSortByKey(order, keyed, false, [](const TextKey& a, const TextKey& b) {
        if (TextKeyLess(a, b))
            return true;
        if (TextKeyLess(b, a))
            return false;
        return a.Text < b.Text;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        if (groups.empty() || groups.back().Text != keyed[i].first.Text)
            groups.push_back({static_cast<int64_t>(groups.size()), i, 0, std::string(keyed[i].first.Text)});
        ++groups.back().Count;
    }
}

namespace {

// The positions 0 to n - 1 of values, sorted stably.
std::vector<std::size_t> SortedPositions(const std::vector<TExprValue>& values, bool descending)
{
    std::vector<std::size_t> positions(values.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        return descending ? CompareExprValues(values[b], values[a]) < 0 : CompareExprValues(values[a], values[b]) < 0;
    });
    return positions;
}

} // namespace

void SortRowIndexByValues(std::vector<uint32_t>& order, std::vector<TExprValue> values, bool descending)
{
    if (values.size() != order.size())
        return;
    const std::vector<std::size_t> positions = SortedPositions(values, descending);
    const std::vector<uint32_t> before = order;
    for (std::size_t i = 0; i < positions.size(); ++i)
        order[i] = before[positions[i]];
}

void GroupRowIndexByValues(std::vector<uint32_t>& order, std::vector<TExprValue> values,
                           std::vector<TReportGroup>& groups)
{
    groups.clear();
    if (values.size() != order.size())
        return;
    const std::vector<std::size_t> positions = SortedPositions(values, false);
    const std::vector<uint32_t> before = order;
    const TExprValue* previous = nullptr;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        order[i] = before[positions[i]];
        const TExprValue& value = values[positions[i]];
        if (previous == nullptr || CompareExprValues(*previous, value) != 0)
            groups.push_back({static_cast<int64_t>(groups.size()), i, 0, value.DisplayText()});
        ++groups.back().Count;
        previous = &value;
    }
}

} // namespace tvx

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

// Text keys, made once per sort: views into the records and the code tables
// where the text is stored there, else into one arena of computed texts.
void SortOnText(std::vector<uint32_t>& order, const TReportRowAccess& access, TReportField field, bool descending)
{
    struct Pending {
        const char* Data; // null: the text is in the arena at Offset
        std::size_t Offset;
        std::size_t Size;
    };
    std::vector<Pending> pending;
    pending.reserve(order.size());
    std::string arena;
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
    std::vector<std::pair<TextKey, uint32_t>> keyed;
    keyed.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Pending& p = pending[i];
        const std::string_view text(p.Data ? p.Data : arena.data() + p.Offset, p.Size);
        keyed.emplace_back(TextKey{FoldedPrefix(text), text}, order[i]);
    }
    StableSortByKey(order, keyed, descending, TextKeyLess);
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
    std::vector<std::pair<int64_t, uint32_t>> keyed;
    keyed.reserve(order.size());
    for (uint32_t r : order)
        keyed.emplace_back(RowGroupKey(access.Rows[r], groupField), r);
    StableSortByKey(order, keyed, false, [](int64_t a, int64_t b) { return a < b; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        if (groups.empty() || groups.back().Key != keyed[i].first)
            groups.push_back({keyed[i].first, i, 0});
        ++groups.back().Count;
    }
}

} // namespace tvx

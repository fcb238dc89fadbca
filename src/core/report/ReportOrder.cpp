#include "core/report/ReportOrder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace tvx {

namespace {

unsigned char foldCase(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// -1, 0 or 1 as a compares to b, letters a to z without regard to case.
int compareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = foldCase(a[i]);
        const unsigned char cb = foldCase(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool isNumericKey(ReportField field)
{
    return field == rfRealTime || field == rfLogTime || field == rfHourField || field == rfDateField;
}

int64_t numericKey(const ReportRow& row, const ReportRowAccess& access, ReportField field)
{
    switch (field) {
    case rfRealTime:
        return rowRealMoment(row, access.record(row));
    case rfLogTime: {
        const int32_t logTime = access.record(row).LogTime;
        return logTime;
    }
    default:
        return rowGroupKey(row, field);
    }
}

template <class Key, class Less>
void stableSortByKey(std::vector<uint32_t>& order, std::vector<std::pair<Key, uint32_t>>& keyed, bool descending,
                     Less less)
{
    // Rows mostly come in the order asked for (a day's records in time
    // order, days one after the other): a stable sort of keys already in
    // order changes nothing, so it is skipped.
    const auto inOrder = [&](const auto& a, const auto& b) {
        return descending ? less(b.first, a.first) : less(a.first, b.first);
    };
    if (std::is_sorted(keyed.begin(), keyed.end(), inOrder))
        return;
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

uint64_t foldedPrefix(std::string_view text)
{
    uint64_t prefix = 0;
    for (std::size_t i = 0; i < kPrefixChars; ++i)
        prefix = (prefix << 8) | (i < text.size() ? foldCase(text[i]) : 0u);
    return prefix;
}

bool textKeyLess(const TextKey& a, const TextKey& b)
{
    if (a.Prefix != b.Prefix)
        return a.Prefix < b.Prefix;
    if (a.Text.size() <= kPrefixChars && b.Text.size() <= kPrefixChars) {
        // The prefixes hold both texts whole; only a text with a NUL of its
        // own could differ in length here.
        return a.Text.size() < b.Text.size();
    }
    return compareText(a.Text, b.Text) < 0;
}

// The texts of field for the rows of order: views into the records and the
// code tables where the text is stored there, else into arena.
std::vector<std::string_view> fieldTexts(const std::vector<uint32_t>& order, const ReportRowAccess& access,
                                         ReportField field, std::string& arena)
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
        const ReportRow& row = access.Rows[r];
        const std::string_view text =
            rowFieldView(row, access.record(row), field, access.HideXsRecID, access.RealTimePattern, scratch);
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

// Text keys, made once per sort. Most texts (cart numbers always) are whole
// in their eight-character prefix: the rows are sorted on the prefix and the
// length, with their place as the last key so that equal texts keep their
// order; only runs of longer texts with one prefix are compared in full.
void sortOnText(std::vector<uint32_t>& order, const ReportRowAccess& access, ReportField field, bool descending)
{
    std::string arena;
    const std::vector<std::string_view> texts = fieldTexts(order, access, field, arena);
    struct Key {
        uint64_t Prefix;
        uint32_t Length; // the text's length, or kPrefixChars + 1 for any longer text
        uint32_t Place;  // index in order and texts
    };
    std::vector<Key> keys(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        keys[i] = Key{foldedPrefix(texts[i]),
                      static_cast<uint32_t>(std::min(texts[i].size(), kPrefixChars + 1)), static_cast<uint32_t>(i)};
    const auto before = [descending](const Key& a, const Key& b) {
        if (a.Prefix != b.Prefix || a.Length != b.Length)
            return descending ? std::tie(b.Prefix, b.Length) < std::tie(a.Prefix, a.Length)
                              : std::tie(a.Prefix, a.Length) < std::tie(b.Prefix, b.Length);
        return a.Place < b.Place;
    };
    std::sort(keys.begin(), keys.end(), before);
    // Runs of longer texts that share their prefix: in full, still stable.
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t end = i + 1;
        while (end < keys.size() && keys[end].Prefix == keys[i].Prefix && keys[end].Length == keys[i].Length)
            ++end;
        if (keys[i].Length > kPrefixChars && end - i > 1)
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const Key& a, const Key& b) {
                          const int c = compareText(texts[a.Place], texts[b.Place]);
                          if (c != 0)
                              return descending ? c > 0 : c < 0;
                          return a.Place < b.Place;
                      });
        i = end;
    }
    std::vector<uint32_t> sorted(order.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        sorted[i] = order[keys[i].Place];
    order.swap(sorted);
}

std::string groupText(const ReportRowAccess& access, uint32_t r, ReportField field)
{
    std::string scratch;
    const ReportRow& row = access.Rows[r];
    const TimePattern pattern = field == rfRealTime ? access.RealTimePattern : TimePattern::Time;
    return std::string(rowFieldView(row, access.record(row), field, access.HideXsRecID, pattern, scratch));
}

} // namespace

int64_t rowGroupKey(const ReportRow& row, ReportField groupField)
{
    if (groupField == rfDateField)
        return static_cast<int64_t>(rowDate(row));
    return row.Hour;
}

void sortRowIndex(std::vector<uint32_t>& order, const ReportRowAccess& access, ReportField field,
                  bool descending)
{
    if (order.size() < 2)
        return;
    if (!isNumericKey(field)) {
        sortOnText(order, access, field, descending);
        return;
    }
    std::vector<std::pair<int64_t, uint32_t>> keyed;
    keyed.reserve(order.size());
    for (uint32_t r : order)
        keyed.emplace_back(numericKey(access.Rows[r], access, field), r);
    stableSortByKey(order, keyed, descending, [](int64_t a, int64_t b) { return a < b; });
}

bool mergeRowIndex(std::vector<uint32_t>& order, const std::vector<uint32_t>& fresh, const ReportRowAccess& access,
                   ReportField field, bool descending)
{
    if (fresh.empty())
        return true;
    std::string scratchA, scratchB;
    // a sorts strictly before b.
    const auto before = [&](uint32_t a, uint32_t b) {
        const ReportRow& rowA = access.Rows[a];
        const ReportRow& rowB = access.Rows[b];
        int c;
        if (isNumericKey(field)) {
            const int64_t ka = numericKey(rowA, access, field);
            const int64_t kb = numericKey(rowB, access, field);
            c = ka < kb ? -1 : (ka > kb ? 1 : 0);
        } else {
            c = compareText(rowFieldView(rowA, access.record(rowA), field, access.HideXsRecID, access.RealTimePattern,
                                         scratchA),
                            rowFieldView(rowB, access.record(rowB), field, access.HideXsRecID, access.RealTimePattern,
                                         scratchB));
        }
        return descending ? c > 0 : c < 0;
    };
    if (order.empty() || !before(fresh.front(), order.back())) {
        order.insert(order.end(), fresh.begin(), fresh.end());
        return true;
    }
    // Each fresh row goes before the first row of order it sorts strictly
    // before: equal keys keep the rows of order first. The fresh rows are
    // sorted, so their places only move on; a few binary searches find them.
    std::vector<std::size_t> places(fresh.size());
    auto from = order.begin();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        from = std::upper_bound(from, order.end(), fresh[i], before);
        places[i] = static_cast<std::size_t>(from - order.begin());
    }
    std::vector<uint32_t> merged;
    merged.reserve(order.size() + fresh.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        merged.insert(merged.end(), order.begin() + static_cast<std::ptrdiff_t>(copied),
                      order.begin() + static_cast<std::ptrdiff_t>(places[i]));
        merged.push_back(fresh[i]);
        copied = places[i];
    }
    merged.insert(merged.end(), order.begin() + static_cast<std::ptrdiff_t>(copied), order.end());
    order.swap(merged);
    return false;
}

void groupRowIndex(std::vector<uint32_t>& order, const ReportRowAccess& access, ReportField groupField,
                   std::vector<ReportGroup>& groups)
{
    groups.clear();
    if (isNumericKey(groupField)) {
        std::vector<std::pair<int64_t, uint32_t>> keyed;
        keyed.reserve(order.size());
        for (uint32_t r : order)
            keyed.emplace_back(numericKey(access.Rows[r], access, groupField), r);
        stableSortByKey(order, keyed, false, [](int64_t a, int64_t b) { return a < b; });
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            if (groups.empty() || groups.back().Key != keyed[i].first)
                groups.push_back({keyed[i].first, i, 0, groupText(access, keyed[i].second, groupField)});
            ++groups.back().Count;
        }
        return;
    }
    // Text fields: groups of equal text, ordered without regard to case.
    std::string arena;
    const std::vector<std::string_view> texts = fieldTexts(order, access, groupField, arena);
    std::vector<std::pair<TextKey, uint32_t>> keyed;
    keyed.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        keyed.emplace_back(TextKey{foldedPrefix(texts[i]), texts[i]}, order[i]);
    stableSortByKey(order, keyed, false, [](const TextKey& a, const TextKey& b) {
        if (textKeyLess(a, b))
            return true;
        if (textKeyLess(b, a))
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
std::vector<std::size_t> sortedPositions(const std::vector<ExprValue>& values, bool descending)
{
    std::vector<std::size_t> positions(values.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        return descending ? compareExprValues(values[b], values[a]) < 0 : compareExprValues(values[a], values[b]) < 0;
    });
    return positions;
}

} // namespace

void sortRowIndexByValues(std::vector<uint32_t>& order, std::vector<ExprValue> values, bool descending)
{
    if (values.size() != order.size())
        return;
    const std::vector<std::size_t> positions = sortedPositions(values, descending);
    const std::vector<uint32_t> before = order;
    for (std::size_t i = 0; i < positions.size(); ++i)
        order[i] = before[positions[i]];
}

void groupRowIndexByValues(std::vector<uint32_t>& order, std::vector<ExprValue> values,
                           std::vector<ReportGroup>& groups)
{
    groups.clear();
    if (values.size() != order.size())
        return;
    const std::vector<std::size_t> positions = sortedPositions(values, false);
    const std::vector<uint32_t> before = order;
    const ExprValue* previous = nullptr;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        order[i] = before[positions[i]];
        const ExprValue& value = values[positions[i]];
        if (previous == nullptr || compareExprValues(*previous, value) != 0)
            groups.push_back({static_cast<int64_t>(groups.size()), i, 0, value.displayText()});
        ++groups.back().Count;
        previous = &value;
    }
}

} // namespace tvx

#include "core/report/AiredTextMatch.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/engine/SwitcherDecoder.h"

namespace tvx {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

AiredTextMatch::AiredTextMatch(std::string_view part)
{
    m_upper.reserve(part.size());
    for (const char c : part)
        m_upper += upper(c);
}

bool AiredTextMatch::restAt(std::string_view text, std::size_t at) const
{
    const std::size_t n = m_upper.size();
    std::size_t k = 1;
    while (k < n && upper(text[at + k]) == m_upper[k])
        ++k;
    return k == n;
}

bool AiredTextMatch::in(std::string_view text) const { return inStored(text, text.size()); }

bool AiredTextMatch::inStored(std::string_view text, std::size_t readable) const
{
    const std::size_t n = m_upper.size();
    if (n == 0)
        return true;
    if (n > text.size())
        return false;
    const char first = m_upper[0];
    // The part's first letter in either case: a scan finds where to compare
    // the rest.
    const char firstLower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
    const std::size_t last = text.size() - n; // the last place the part can start
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen places at a time, where the part's first two letters are
    // (either case); the last block ends where the readable bytes end,
    // overlapping the block before, and places past the last are dropped.
    if (readable >= 16) {
        // A letter is found in either case as the byte with its 0x20 bit set
        // (only a letter's two cases meet there); any other character as it is.
        const auto folded = [](char c) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            return std::pair{_mm_set1_epi8(letter ? static_cast<char>(c | 0x20) : c),
                             _mm_set1_epi8(letter ? 0x20 : 0)};
        };
        const auto [firstWanted, firstFold] = folded(first);
        const auto [secondWanted, secondFold] = folded(n > 1 ? m_upper[1] : first);
        while (i <= last) {
            const std::size_t base = std::min(i, readable - 16);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + base));
            uint32_t places =
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, firstFold), firstWanted)));
            // The block's last place has its second letter in the next block.
            if (n > 1)
                places &= static_cast<uint32_t>(_mm_movemask_epi8(
                                                    _mm_cmpeq_epi8(_mm_or_si128(v, secondFold), secondWanted))) >>
                              1 |
                          0x8000u;
            places >>= i - base;  // places before i were looked at already
            if (last - i < 15) // places past last cannot hold the part
                places &= (uint32_t{2} << (last - i)) - 1;
            for (; places != 0; places &= places - 1)
                if (restAt(text, i + static_cast<std::size_t>(__builtin_ctz(places))))
                    return true;
            i = base + 16;
        }
        return false;
    }
#endif
    for (; i <= last; ++i) {
        const char c = text[i];
        if ((c == first || c == firstLower) && restAt(text, i))
            return true;
    }
    return false;
}

bool AiredTextMatch::inSwitcherMessage(std::string_view rawMessage)
{
    if (rawMessage.size() > kMaxKeptLength) {
        ++m_decoded;
        return in(decodeSwitcherMessage(rawMessage));
    }
    std::size_t hash = 2166136261u;
    for (const char c : rawMessage)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Places are taken from the hash onwards; the table is never more than
    // half full, so a free place ends every look-up.
    std::size_t place = hash % m_verdicts.size();
    while (m_verdicts[place].Used) {
        const Verdict& kept = m_verdicts[place];
        if (kept.Length == rawMessage.size() && std::memcmp(kept.Message, rawMessage.data(), kept.Length) == 0)
            return kept.Found;
        place = (place + 1) % m_verdicts.size();
    }
    ++m_decoded;
    const bool found = in(decodeSwitcherMessage(rawMessage));
    if (m_kept < kMaxKeptMessages) {
        Verdict& verdict = m_verdicts[place];
        std::memcpy(verdict.Message, rawMessage.data(), rawMessage.size());
        verdict.Length = static_cast<uint8_t>(rawMessage.size());
        verdict.Found = found;
        verdict.Used = true;
        ++m_kept;
    }
    return found;
}

} // namespace tvx

#include "core/report/AiredTextMatch.h"

#include <cstring>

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

bool AiredTextMatch::in(std::string_view text) const
{
    const std::size_t n = m_upper.size();
    if (n == 0)
        return true;
    if (n > text.size())
        return false;
    const char first = m_upper[0];
    // The part's first letter in either case: a plain scan finds where to
    // compare the rest.
    const char firstLower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
    const std::size_t last = text.size() - n;
    for (std::size_t i = 0; i <= last; ++i) {
        const char c = text[i];
        if (c != first && c != firstLower)
            continue;
        std::size_t k = 1;
        while (k < n && upper(text[i + k]) == m_upper[k])
            ++k;
        if (k == n)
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

#include "core/report/AiredTextMatch.h"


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
    const std::string key(rawMessage);
    const auto kept = m_verdicts.find(key);
    if (kept != m_verdicts.end())
        return kept->second;
    ++m_decoded;
    const bool found = in(decodeSwitcherMessage(rawMessage));
    if (m_verdicts.size() < kMaxKeptMessages)
        m_verdicts.emplace(key, found);
    return found;
}

} // namespace tvx

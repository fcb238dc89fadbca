/*
 * Matches a name against a wildcard pattern in one forward loop, without recursion.
 * matchesNamePattern walks both texts with an index each and hands a '[' to matchSet, which tests
 * one character and reports where the set ends. A mismatch falls back to the last '*', which then
 * takes one more character. Characters are bytes here, so '?' takes one byte of a multi-byte UTF-8
 * character.
 */
#include "core/util/NamePattern.h"

#include <cstddef>

namespace tvx {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Matches the set at pattern[at] (just past '[') against c; end gets the
// position past the closing ']'. A '[' without a closing ']' is no set: end
// is 0 then.
bool matchSet(std::string_view pattern, std::size_t at, char c, std::size_t& end)
{
    bool negate = false;
    if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
        negate = true;
        ++at;
    }
    bool matched = false;
    bool first = true;
    // The first flag lets a ']' right after the opening stand for itself: '[]a]' holds ']' and
    // 'a'.
    while (at < pattern.size() && (first || pattern[at] != ']')) {
        first = false;
        char low = pattern[at];
        if (low == '\\' && at + 1 < pattern.size())
            low = pattern[++at];
        ++at;
        char high = low;
        // A '-' just before the closing ']' makes no range, so '[a-]' holds 'a' and '-'.
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            high = pattern[at + 1];
            if (high == '\\' && at + 2 < pattern.size()) {
                high = pattern[at + 2];
                ++at;
            }
            at += 2;
        }
        const char lc = lower(c);
        // Lowering the ends can turn a range around: '[Z-a]' becomes z to a, which is empty, so
        // the range as written is tried too.
        if ((lower(low) <= lc && lc <= lower(high)) || (low <= c && c <= high))
            matched = true;
    }
    if (at >= pattern.size()) {
        end = 0;
        return false;
    }
    end = at + 1;
    return matched != negate;
}

} // namespace

bool matchesNamePattern(std::string_view pattern, std::string_view name)
{
    // Iterative matching with one backtrack point: the last '*' seen.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                starP = ++p;
                starN = n;
                continue;
            }
            if (pc == '?') {
                ++p;
                ++n;
                continue;
            }
            if (pc == '[') {
                std::size_t end = 0;
                const bool inSet = matchSet(pattern, p + 1, name[n], end);
                if (end == 0) {
                    // An unclosed '[' stands for itself.
                    if (name[n] == '[') {
                        ++p;
                        ++n;
                        continue;
                    }
                } else if (inSet) {
                    p = end;
                    ++n;
                    continue;
                }
            } else {
                char literal = pc;
                std::size_t next = p + 1;
                if (pc == '\\' && p + 1 < pattern.size()) {
                    literal = pattern[p + 1];
                    next = p + 2;
                }
                if (lower(literal) == lower(name[n])) {
                    p = next;
                    ++n;
                    continue;
                }
            }
        }
        if (starP == std::string_view::npos)
            return false;
        // Pattern '*ab' on 'aab': 'b' fails at the second 'a', so the '*' takes the first 'a' and
        // matching starts again at 'ab'.
        p = starP;
        n = ++starN;
    }
    // The name is used up here, and only a '*' can match the empty rest.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool isNamePattern(std::string_view text)
{
    return text.find_first_of("*?[") != std::string_view::npos;
}

} // namespace tvx

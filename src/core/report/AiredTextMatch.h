#pragma once
// The text a description or agency search looks for, anywhere in a field and
// without regard to case. A switcher record's description is its decoded
// message: each distinct raw message is decoded once and its verdict kept,
// so the records of a day (which repeat a handful of switcher commands) are
// matched without decoding their messages again.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tvx {

class AiredTextMatch final {
public:
    // part is searched for as given (the caller trims it); an empty part is
    // found in every text.
    explicit AiredTextMatch(std::string_view part);

    // Whether text holds the part.
    bool in(std::string_view text) const;
    // Whether the decoded text of a raw switcher message holds the part.
    bool inSwitcherMessage(std::string_view rawMessage);

    // Switcher messages decoded so far (each distinct message once, while
    // the kept verdicts stay below their bound).
    std::size_t decodedMessages() const { return m_decoded; }

    // Verdicts kept at most; past it, messages are decoded every time.
    static constexpr std::size_t kMaxKeptMessages = 4096;

private:
    std::string m_upper;  // the part in upper case
    std::unordered_map<std::string, bool> m_verdicts;
    std::size_t m_decoded = 0;
};

} // namespace tvx

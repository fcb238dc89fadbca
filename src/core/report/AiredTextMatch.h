#pragma once
// The text a description or agency search looks for, anywhere in a field and
// without regard to case. A switcher record's description is its decoded
// message: each distinct raw message is decoded once and its verdict kept,
// so the records of a day (which repeat a handful of switcher commands) are
// matched without decoding their messages again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

class AiredTextMatch final {
public:
    // part is searched for as given (the caller trims it); an empty part is
    // found in every text.
    explicit AiredTextMatch(std::string_view part);

    // Whether text holds the part.
    bool in(std::string_view text) const;
    // The same for a text whose storage holds readable bytes from its start
    // (a record's field holds its width): blocks of them are looked at once.
    bool inStored(std::string_view text, std::size_t readable) const;
    // Whether the decoded text of a raw switcher message holds the part.
    bool inSwitcherMessage(std::string_view rawMessage);

    // Switcher messages decoded so far: each distinct message once while
    // fewer than kMaxKeptMessages verdicts are kept (and it is no longer
    // than kMaxKeptLength); past that, messages are decoded every time.
    std::size_t decodedMessages() const { return m_decoded; }

    static constexpr std::size_t kMaxKeptMessages = 512;
    static constexpr std::size_t kMaxKeptLength = 16;

private:
    // Whether the part's characters after its first follow at text[at].
    bool restAt(std::string_view text, std::size_t at) const;

    // A kept verdict, in a table of twice kMaxKeptMessages places looked up
    // from the message's hash onwards.
    struct Verdict {
        char Message[kMaxKeptLength];
        uint8_t Length = 0;
        bool Used = false;
        bool Found = false;
    };

    std::string m_upper;  // the part in upper case
    std::array<Verdict, 2 * kMaxKeptMessages> m_verdicts{};
    std::size_t m_kept = 0;
    std::size_t m_decoded = 0;
};

} // namespace tvx

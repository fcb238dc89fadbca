#include "core/engine/SwitcherDecoder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// An audio switcher message: position 2 holds the message type, position 3
// the bus digit ("0" to "3" are real buses), positions 4 to 8 hexadecimal
// data whose meaning depends on the type. Positions count from 1.

namespace tvx {
namespace {

// The message being decoded. Reading a hexadecimal group that is missing a
// digit or holds a non-hexadecimal character marks the message as failed;
// the caller checks failed() once the text is built.
class SwitcherMessage final {
public:
    explicit SwitcherMessage(std::string_view text) : m_text(text) {}

    // The character at a 1-based position; NUL beyond the end.
    char at(std::size_t pos) const { return pos <= m_text.size() ? m_text[pos - 1] : '\0'; }

    // The unsigned value of the hexadecimal digits at positions first..last.
    std::uint32_t hex(std::size_t first, std::size_t last)
    {
        std::uint32_t value = 0;
        for (std::size_t pos = first; pos <= last; ++pos) {
            const int digit = hexDigit(at(pos));
            if (digit < 0) {
                m_failed = true;
                return 0;
            }
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    }

    bool failed() const { return m_failed; }

private:
    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    std::string_view m_text;
    bool m_failed = false;
};

// Bit p (1 = most significant) of a value that is `width` bits wide.
bool bitSet(std::uint32_t value, int width, int p)
{
    return ((value >> (width - p)) & 1u) != 0;
}

// Buses are named by letters: digits 0-9 give A-J, A-F give K-P, others Z.
char busLetter(char digit)
{
    if (digit >= '0' && digit <= '9') return static_cast<char>('A' + (digit - '0'));
    if (digit >= 'A' && digit <= 'F') return static_cast<char>('K' + (digit - 'A'));
    return 'Z';
}

constexpr int kInputs = 20;

// The 20 input bits of positions 4 to 8. They are read together with the
// bus digit at position 3 as one group, whose bus digit is then dropped.
std::uint32_t inputPattern(SwitcherMessage& msg)
{
    return msg.hex(3, 8) & 0xFFFFFu;
}

// "19 " for input bit 1 down to "00 " for input bit 20, for each set bit.
std::string inputNumbers(std::uint32_t pattern)
{
    std::string text;
    for (int p = 1; p <= kInputs; ++p) {
        if (bitSet(pattern, kInputs, p)) {
            const int number = kInputs - p;
            text += static_cast<char>('0' + number / 10);
            text += static_cast<char>('0' + number % 10);
            text += ' ';
        }
    }
    return text;
}

// One character per input: labels J..A then 9..0 for set bits, blanks otherwise.
std::string inputLetters(std::uint32_t pattern)
{
    static constexpr char kLabels[] = "JIHGFEDCBA9876543210";
    std::string text;
    for (int p = 1; p <= kInputs; ++p)
        text += bitSet(pattern, kInputs, p) ? kLabels[p - 1] : ' ';
    return text;
}

// One character per input: "H" for a high input, "L" for a low one.
std::string inputLevels(std::uint32_t pattern)
{
    std::string text;
    for (int p = 1; p <= kInputs; ++p)
        text += bitSet(pattern, kInputs, p) ? 'H' : 'L';
    return text;
}

// The number of the first set input, counted over all buses (20 per bus);
// -1 when no input is set. Also tells whether that input is internal
// (input bit 9 or later).
struct FirstInput {
    int number = -1;
    bool internal = false;
};

FirstInput firstInput(std::uint32_t pattern, int bus)
{
    for (int p = 1; p <= kInputs; ++p) {
        if (bitSet(pattern, kInputs, p))
            return {kInputs - p + kInputs * bus, p >= 9};
    }
    return {};
}

// The 12 output bits of positions 6 to 8: "HL" when the first two bits are
// both set, then the outputs 9 down to 0 for set bits, blanks otherwise.
std::string outputPattern(std::uint32_t bits)
{
    constexpr int kWidth = 12;
    std::string text = bitSet(bits, kWidth, 1) && bitSet(bits, kWidth, 2) ? "HL" : "  ";
    for (int p = 3; p <= kWidth; ++p)
        text += bitSet(bits, kWidth, p) ? static_cast<char>('0' + (kWidth - p)) : ' ';
    return text;
}

// Channels 1 to `width` (8 or 16), most significant bit first: the channel
// number for a set bit, a blank for a clear one.
std::string channelList(std::uint32_t bits, int width)
{
    std::string text;
    for (int n = 1; n <= width; ++n)
        text += bitSet(bits, width, n) ? std::to_string(n) : std::string(" ");
    return text;
}

// The crosspoint flags of position 4 (read with the bus digit, which is
// dropped): "X", "x", "Y", "y" for set bits, blanks otherwise.
std::string crosspointFlags(SwitcherMessage& msg)
{
    static constexpr char kFlags[] = "XxYy";
    const std::uint32_t bits = msg.hex(3, 4) & 0xFu;
    std::string text;
    for (int p = 1; p <= 4; ++p)
        text += bitSet(bits, 4, p) ? kFlags[p - 1] : ' ';
    return text;
}

std::string unknownBus(char bus, const std::string& detail)
{
    return "Unknown Bus " + std::string(1, bus) + " " + detail;
}

// Builds the text of a message; nothing for an unknown message type.
std::optional<std::string> decode(SwitcherMessage& msg)
{
    const char busDigit = msg.at(3);
    const bool validBus = busDigit >= '0' && busDigit <= '3';
    const std::string b(1, busLetter(busDigit));
    // Picks the valid-bus text or the unknown-bus text built from `detail`.
    const auto form = [&](const std::string& valid, const std::string& detail) {
        return validBus ? valid : unknownBus(b[0], detail);
    };

    switch (msg.at(2)) {
    case '0':
        return "Switcher ID";
    case '1': {
        const std::string out = outputPattern(msg.hex(6, 8));
        return form("SetRow" + b + " Dout" + out, out);
    }
    case '2': {
        const std::string out = outputPattern(msg.hex(6, 8));
        return form("PulseRow" + b + " Dout" + out, out);
    }
    case '3': {
        // Two hexadecimal digits never reach a thousand, so the timing
        // never needs a thousands separator.
        const std::string ms = std::to_string(msg.hex(5, 6));
        return form("Set Bus " + b + " Pulse Timing " + ms + " ms", "Set Pulse Timing " + ms);
    }
    case '4':
    case '9': {
        const std::string channels = msg.at(2) == '4' ? channelList(msg.hex(5, 6), 8)
                                                      : channelList(msg.hex(5, 8), 16);
        const std::string flags = crosspointFlags(msg);
        return form("SetBus" + b + " Ch " + channels + " " + flags, channels + flags);
    }
    case '5':
        return form("Query Bus " + b + " Status", "Query Bus Status");
    case '6':
    case '7': {
        const std::string letters = inputLetters(inputPattern(msg));
        const std::string level = msg.at(2) == '6' ? "inHi " : "inLo ";
        return form("Set" + b + level + letters, letters);
    }
    case '8':
        return form("Query Bus " + b + " Input Status", "Query Input");
    case 'C':
    case 'c': {
        const std::uint32_t pattern = inputPattern(msg);
        const std::string numbers = inputNumbers(pattern);
        if (!validBus) return unknownBus(b[0], "Din " + numbers);
        const FirstInput first = firstInput(pattern, busDigit - '0');
        const std::string number = std::to_string(first.number);
        if (first.internal) return "Internal " + number + " [ Bus" + b + " Din " + numbers + "]";
        return "Bus" + b + " Din " + numbers + " [ " + number + " ]";
    }
    case 'D':
    case 'd': {
        const std::string numbers = inputNumbers(inputPattern(msg));
        return form("Bus" + b + " Din Hi " + numbers, "Din " + numbers);
    }
    case 'E':
    case 'e': {
        const std::string levels = inputLevels(inputPattern(msg));
        return form("Input State Bus" + b + " " + levels, levels);
    }
    case 'F':
    case 'f': {
        // A status report names 16 channels unless its last two digits are
        // "00"; an unknown bus always reports 8.
        const bool eightChannels = !validBus || (msg.at(7) == '0' && msg.at(8) == '0');
        const std::string channels = eightChannels ? channelList(msg.hex(5, 6), 8)
                                                   : channelList(msg.hex(5, 8), 16);
        const std::string flags = crosspointFlags(msg);
        return form("StsBus" + b + " Ch " + channels + " " + flags, channels + flags);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::string decodeSwitcherMessage(std::string_view message)
{
    if (message.empty()) return "Decode Fail: No Data";
    try {
        SwitcherMessage msg(message);
        std::optional<std::string> text = decode(msg);
        if (!text) return "Unknown switcher message type";
        if (msg.failed()) return "Decode Fail: " + std::string(message);
        return *text;
    } catch (...) {
        return "Decode Fail: " + std::string(message);
    }
}

} // namespace tvx

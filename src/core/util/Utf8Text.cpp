/*
 * Turns text of mixed encoding into UTF-8 in one pass. utf8FromMixedText copies ASCII bytes as
 * they are and asks sequenceLength about any other byte. It then copies the whole sequence or, on
 * 0, converts that one byte and goes on with the next.
 */
#include "core/util/Utf8Text.h"

namespace tvx {

namespace {

// The length of the valid UTF-8 sequence that starts at text[i]; 0 when none does.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    unsigned min;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    // The mask keeps the lead byte's payload bits: length 2 gives 0x7F >> 2 = 0x1F, length 3 gives
    // 0x0F, length 4 gives 0x07.
    unsigned code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string utf8FromMixedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t length = sequenceLength(text, i); length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // The byte 0xE9 becomes 0xC3 0xA9: its top two bits go into the first byte, its low
            // six into the second.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out;
}

} // namespace tvx

/*
 * Makes control characters visible as \x and two hex digits, so byte 10 becomes \x0A.
 */
#include "core/util/EscapedText.h"

namespace tvx {

std::string escapeControlCharacters(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so UTF-8 bytes from 128 up pass the test and stay intact.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) {
            shown += c;
            continue;
        }
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0x0F];
    }
    return shown;
}

} // namespace tvx

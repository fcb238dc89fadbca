/*
 * Pads or cuts text to a column width counted in bytes; a negative width counts as 0.
 */
#include "core/util/TextPad.h"

namespace tvx {

std::string padStr(std::string_view text, int width, bool truncate, char pad)
{
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (text.size() >= w)
        return std::string(truncate ? text.substr(0, w) : text);
    std::string out(text);
    out.append(w - text.size(), pad);
    return out;
}

} // namespace tvx

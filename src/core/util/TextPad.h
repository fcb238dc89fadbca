#pragma once

#include <string>
#include <string_view>

namespace tvx {

// The text padded on the right with pad to width; a text at least as long as
// width is returned whole, or its first width characters when truncate is set.
std::string padStr(std::string_view text, int width, bool truncate = false, char pad = ' ');

} // namespace tvx

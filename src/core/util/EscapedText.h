#pragma once
// Names from the settings file as a message or a listing shows them: a
// control character (a byte below 32, or 127) would start a new line, move the
// cursor or sound the bell on a terminal, so it is written as \xHH instead.

#include <string>
#include <string_view>

namespace tvx {

std::string escapeControlCharacters(std::string_view text);

} // namespace tvx

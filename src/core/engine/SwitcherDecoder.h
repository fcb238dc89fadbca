#pragma once
// Decodes the raw audio-switcher messages of PcToSw and SwToPc records into
// short readable texts. A pure function that never throws.

#include <string>
#include <string_view>

namespace tvx {

std::string decodeSwitcherMessage(std::string_view message);

} // namespace tvx

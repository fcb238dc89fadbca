#pragma once
// A count of rows kept in the settings (a "Count" key and the numbered keys
// of its rows), held to what the file holds, so that a wild count cannot
// make a reader run for minutes or fill memory.

#include <functional>
#include <string>

#include "core/settings/IniFile.h"

namespace tvx {

// The count read from countKey of section (0 when missing or not a number),
// at most the number of the section's other keys. A count past them is
// damage: it is held to that number, less the last rows that have no key
// (rowHasKey(i) tells), and damage receives the sentence that names it
// (empty when the count is sound): "The settings file FILE is damaged:
// [SECTION] KEY=N names more ROWS than the file holds; the M there are read."
int boundedSettingsCount(const IniFileBase& ini, const std::string& section, const std::string& countKey,
                         const std::string& rows, const std::function<bool(int)>& rowHasKey, std::string& damage);

} // namespace tvx

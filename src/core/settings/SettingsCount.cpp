/*
 * Trusts a stored count only as far as the section's own keys bear it out, and words the damage
 * message for the caller.
 */
#include "core/settings/SettingsCount.h"

namespace tvx {

int boundedSettingsCount(const IniFileBase& ini, const std::string& section, const std::string& countKey,
                         const std::string& rows, const std::function<bool(int)>& rowHasKey, std::string& damage)
{
    damage.clear();
    const int count = ini.readInteger(section, countKey, 0);
    if (count <= 0)
        return 0;
    const std::size_t keys = ini.readSection(section).size();
    // The count key is no row key, so it is taken off: Count=9 beside four row keys leaves 4, and
    // held then falls while rowHasKey denies the last row.
    const std::size_t rowKeys = keys - (ini.valueExists(section, countKey) ? 1 : 0);
    if (static_cast<std::size_t>(count) <= rowKeys)
        return count;
    int held = static_cast<int>(rowKeys);
    while (held > 0 && !rowHasKey(held - 1))
        --held;
    damage = "The settings file " + ini.fileName() + " is damaged: [" + section + "] " + countKey + "=" +
             std::to_string(count) + " names more " + rows + " than the file holds; the " + std::to_string(held) +
             " there are read.";
    return held;
}

} // namespace tvx

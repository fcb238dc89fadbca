/*
 * Reads the archive's settings and replaces a leading ~/ in its location by the home folder.
 */
#include "core/archive/ArchiveSettings.h"

#include <cstdlib>

#include "core/archive/ArchiveStore.h"
#include "core/settings/IniFile.h"

namespace tvx {

std::string expandArchiveLocation(const std::string& location)
{
    if (isPostgresLocation(location) || location.rfind("~/", 0) != 0)
        return location;
    const char* home = std::getenv("HOME");
    // substr(1) keeps the slash: with HOME=/home/u, ~/a.db becomes /home/u/a.db. Without HOME the
    // text stays as it is.
    return home && *home ? std::string(home) + location.substr(1) : location;
}

std::string archiveLocationSetting(const IniFileBase& settings)
{
    std::string location = settings.readString(kArchiveSection, kArchiveLocationKey, "");
    // A value of blanks alone ends up empty, which means no archive.
    while (!location.empty() && (location.back() == ' ' || location.back() == '\t'))
        location.pop_back();
    return expandArchiveLocation(location);
}

bool archiveAtStartSetting(const IniFileBase& settings)
{
    return settings.readBool(kArchiveSection, kArchiveAtStartKey, false);
}

} // namespace tvx

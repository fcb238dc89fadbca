#pragma once
// The archive's settings: [Archive] Location= (unset or empty: no archive)
// and whether the program archives new days when it starts.

#include <string>

namespace tvx {

class IniFileBase;

inline constexpr const char* kArchiveSection = "Archive";
inline constexpr const char* kArchiveLocationKey = "Location";
inline constexpr const char* kArchiveAtStartKey = "ArchiveNewDaysAtStart";

// The location as a store opens it: a leading "~/" is the user's home
// folder; a PostgreSQL URI is kept as it is.
std::string expandArchiveLocation(const std::string& location);

// The location the settings name, expanded; empty when none is set.
std::string archiveLocationSetting(const IniFileBase& settings);
bool archiveAtStartSetting(const IniFileBase& settings);

} // namespace tvx

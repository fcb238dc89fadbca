/*
 * Picks the archive location that applies, opens the store there and lays a day source over it.
 */
#include "cli/CliArchive.h"

#include <filesystem>

#include "core/archive/ArchiveSettings.h"

namespace tvx::cli {

bool openCliArchive(const std::string& location, const std::string& settingsLocation, bool forReading,
                    CliArchive& archive, std::string& problem)
{
    const std::string where = location.empty() ? settingsLocation : expandArchiveLocation(location);
    if (where.empty())
        return true;
    // A Postgres location is no file path, so only the others are looked for on disk.
    if (forReading && !isPostgresLocation(where) && !std::filesystem::exists(where)) {
        problem = "no archive at " + redactArchiveLocation(where);
        return false;
    }
    if (!openArchive(where, archive.Store, problem))
        return false;
    archive.Days = std::make_unique<ArchiveDaySource>(*archive.Store, ArchiveDayPreference::ArchiveFirst);
    return true;
}

} // namespace tvx::cli

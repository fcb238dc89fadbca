/*
 * Finds, opens and describes the archive, taking its place from the settings or from the caller.
 * Both ways of opening first turn away a missing SQLite file, because opening is what could create
 * it. openProgramArchive fills a store and a day source over it, and programArchiveHoldsDay builds
 * on that for a single lookup. describeArchive opens a store of its own and turns each outcome
 * into text.
 */
#include "app/archive/ProgramArchive.h"

#include <filesystem>
#include <system_error>

#include "core/archive/ArchiveSettings.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

// An SQLite archive that is not there yet: a question opens nothing.
bool missingSqliteFile(const std::string& location)
{
    std::error_code error;
    // With the error code, exists() does not throw; a path that cannot be examined gives false and
    // so counts as missing.
    return !isPostgresLocation(location) && !std::filesystem::exists(location, error);
}

std::string noArchiveAt(const std::string& location)
{
    return "There is no archive at " + redactArchiveLocation(location) + " yet.";
}

} // namespace

std::string programArchiveLocation()
{
    return archiveLocationSetting(IniFile(settingsPath()));
}

bool openProgramArchive(ArchiveDayPreference preference, ProgramArchive& archive, std::string& message,
                        const std::string& location)
{
    // Drops what the caller had open, so a failed call cannot leave an earlier archive looking
    // like the answer.
    archive = ProgramArchive{};
    const std::string where = location.empty() ? programArchiveLocation() : expandArchiveLocation(location);
    if (where.empty())
        return true;
    if (missingSqliteFile(where)) {
        message = noArchiveAt(where);
        return false;
    }
    if (!openArchive(where, archive.Store, message))
        return false;
    // The day source is built over the store, so the store has to be open first.
    archive.Days = std::make_unique<ArchiveDaySource>(*archive.Store, preference);
    return true;
}

bool programArchiveHoldsDay(const std::string& stationGUID, DateTime day)
{
    ProgramArchive archive;
    std::string message;
    // Success alone is not enough: with no location set, the call returns true and the store is
    // null.
    if (!openProgramArchive(ArchiveDayPreference::ArchiveFirst, archive, message) || !archive.isOpen())
        return false;
    ArchivedDay archived;
    bool found = false;
    // A failed query and a day not found both give false; the message is dropped.
    return archive.Store->findDay(stationGUID, dateOf(day), archived, found, message) && found;
}

std::string describeArchive(const std::string& location)
{
    const std::string where = expandArchiveLocation(location);
    if (where.empty())
        return "No archive location is set.";
    if (missingSqliteFile(where))
        return noArchiveAt(where) + " The first archived day makes it.";
    std::unique_ptr<ArchiveStore> store;
    std::string message;
    if (!openArchive(where, store, message))
        return message;
    std::vector<ArchivedDay> days;
    if (!store->listDays({}, days, message))
        return redactArchiveText(message, where);
    return store->engineName() + " archive at " + redactArchiveLocation(store->location()) + ": " + std::to_string(days.size()) +
           " archived days, schema version " + std::to_string(store->schemaVersion()) + ".";
}

} // namespace tvx::app

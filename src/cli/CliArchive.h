#pragma once
// The group archive as the commands use it: --archive LOCATION, else the
// settings' [Archive] Location, else none.

#include <memory>
#include <string>

#include "core/archive/ArchiveDaySource.h"
#include "core/archive/ArchiveStore.h"

namespace tvx::cli {

struct CliArchive {
    std::unique_ptr<ArchiveStore> Store;
    std::unique_ptr<ArchiveDaySource> Days; // the archived bytes of an archived day, the file for the others
    bool open() const { return Store != nullptr; }
};

// Opens the archive of location (the option), else of settingsLocation;
// true with nothing open when neither names one. forReading: an SQLite file
// that is not there is a problem, not a new archive. The problem never
// holds a password.
bool openCliArchive(const std::string& location, const std::string& settingsLocation, bool forReading,
                    CliArchive& archive, std::string& problem);

} // namespace tvx::cli

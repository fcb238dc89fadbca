#pragma once
// The group archive as the program uses it: the archive the settings'
// [Archive] Location names, opened for a search or a report window, and the
// one-line description the Preferences page's Test button shows.
//
// A question never makes an archive: an SQLite file that is not there is
// told, not created. Every text here names the location without its
// password.

#include <memory>
#include <string>

#include "core/archive/ArchiveDaySource.h"
#include "core/archive/ArchiveStore.h"

namespace tvx::app {

struct ProgramArchive {
    std::unique_ptr<ArchiveStore> Store;
    std::unique_ptr<ArchiveDaySource> Days;
    bool isOpen() const { return Store != nullptr; }
};

// The location the settings file names, expanded; empty when none is set.
std::string programArchiveLocation();

// Opens the archive at location (empty: the settings' one) for reading, its
// days offered with the given preference. True with nothing open when no
// archive is set; false with message when one is set but cannot be opened.
bool openProgramArchive(ArchiveDayPreference preference, ProgramArchive& archive, std::string& message,
                        const std::string& location = {});

// Whether the settings' archive holds the station's day; false also when no
// archive is set or it cannot be opened.
bool programArchiveHoldsDay(const std::string& stationGUID, DateTime day);

// "SQLite archive at /srv/archive.sqlite: 42 archived days, schema version 1."
// for the archive at location, or why it cannot be opened. Never makes an
// SQLite file; never shows a password. Runs on any thread.
std::string describeArchive(const std::string& location);

} // namespace tvx::app

#pragma once
// Group archives for the program tests: the stations of the program folder's
// settings archived into an SQLite file by the core's own ingest.

#include <memory>
#include <string>
#include <vector>

#include "core/archive/ArchiveIngest.h"
#include "core/archive/ArchiveStore.h"
#include "core/settings/GeneralDataSet.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace archive_fixture {

// Archives every audit day of every station of the settings into the
// archive at location (made when missing); false with problem when the
// archive cannot be opened or a day was not stored.
inline bool archiveProgramFolder(const std::string& location, tvx::ArchiveIngestSummary& summary,
                                 std::string& problem)
{
    using namespace tvx;
    GeneralDataSet rows;
    loadStationsInfo(rows, settingsPath(), kStationsSection, false);
    std::vector<ArchiveStation> stations;
    for (int i = 0; i < rows.count(); ++i)
        stations.push_back(archiveStationOf(rows.row(i)));
    std::unique_ptr<ArchiveStore> store;
    if (!openArchive(location, store, problem))
        return false;
    summary = ingestArchive(*store, stations, 0, 0);
    if (summary.failed() || summary.Refused > 0 || summary.New == 0) {
        problem = summary.line();
        return false;
    }
    return true;
}

// Sets [Archive] Location= of the settings file.
inline void setArchiveLocationSetting(const std::string& location)
{
    tvx::IniFile(tvx::settingsPath()).writeString("Archive", "Location", location);
}

} // namespace archive_fixture

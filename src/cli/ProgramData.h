#pragma once
// What the search commands read from the program folder: the station list,
// the cart categories and the templates, and the stations a command names.

#include <optional>
#include <string>
#include <vector>

#include "core/engine/TemplateRecord.h"
#include "core/report/AiredItemSearch.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx::cli {

struct ProgramData {
    std::string Settings;
    GeneralDataSet Stations, Categories;
    // What the command prints (and goes on) when the settings file is
    // damaged (it is read without its damaged lines and left as it is);
    // empty otherwise.
    std::string SettingsNotice;
    // [Archive] Location, expanded; empty when no archive is set.
    std::string ArchiveLocation;
};

// Sets the program folder (home, when given) and loads its stations and
// categories, a damaged settings file read without its damaged lines (see
// SettingsNotice); nothing is written; false with problem when there is no settings file.
bool loadProgramData(const std::string& home, ProgramData& data, std::string& problem);

// The station of a name (any case) or GUID; -1 when none.
int findStationIndex(const GeneralDataSet& stations, const std::string& nameOrGuid);

// The stations named (every station when none is), in the list's order;
// false with problem when a name is unknown or the list is empty.
bool chooseStations(const GeneralDataSet& stations, const std::vector<std::string>& wanted,
                    std::vector<int>& chosen, std::string& problem);

// The template of a name from the program folder's template file; nullopt
// with problem when it cannot be read or has no such template.
std::optional<TemplateRecord> loadNamedTemplate(const std::string& name, std::string& problem);

} // namespace tvx::cli

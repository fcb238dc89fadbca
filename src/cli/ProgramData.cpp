/*
 * Reads the stations, categories, archive location and templates of a program folder, and turns
 * the station names of a command into list indexes. loadProgramData comes first, because it sets
 * the program folder that loadNamedTemplate asks for later. The indexes from chooseStations count
 * rows of the station list they were looked up in, so they fit only that list.
 */
#include "cli/ProgramData.h"

#include <algorithm>
#include <filesystem>

#include "core/archive/ArchiveSettings.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/Templates.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/util/FileUtil.h"

namespace tvx::cli {

bool loadProgramData(const std::string& home, ProgramData& data, std::string& problem)
{
    // Set before settingsPath() is asked, so that --home decides which settings file is read.
    if (!home.empty())
        setProgramFolder(home);
    data.Settings = settingsPath();
    if (!std::filesystem::exists(data.Settings)) {
        problem = "no settings file " + data.Settings + " (use --home DIR)";
        return false;
    }
    // The commands only read: the file is read once, a damaged one without
    // its damaged lines, and left as it is.
    const BufferedIniFile ini(data.Settings);
    if (!ini.damage().empty())
        data.SettingsNotice = damagedSettingsReadText(data.Settings, ini.damage());
    std::string stationsDamage, categoriesDamage;
    loadStationsInfo(data.Stations, ini, kStationsSection, false, &stationsDamage);
    loadCategoryInfo(data.Categories, ini, kCartMasksSection, false, &categoriesDamage);
    // Up to three notices end up in one text, parted by single spaces; a part that is empty adds
    // no space.
    for (const std::string* damage : {&stationsDamage, &categoriesDamage})
        if (!damage->empty())
            data.SettingsNotice += (data.SettingsNotice.empty() ? "" : " ") + *damage;
    data.Categories.sort(ccName, GeneralSortRule::CharCodeNoCase);
    data.ArchiveLocation = archiveLocationSetting(ini);
    return true;
}

int findStationIndex(const GeneralDataSet& stations, const std::string& nameOrGuid)
{
    // A GUID match wins over a name match, even when an earlier row has the text as its name.
    const int byGuid = findStationByGUID(stations, nameOrGuid);
    if (byGuid >= 0)
        return byGuid;
    for (int i = 0; i < stations.count(); ++i)
        if (compareTextNoCase(stations.row(i).text(scName), nameOrGuid) == 0)
            return i;
    return -1;
}

bool chooseStations(const GeneralDataSet& stations, const std::vector<std::string>& wanted,
                    std::vector<int>& chosen, std::string& problem)
{
    chosen.clear();
    if (stations.count() == 0) {
        problem = "no stations in the settings file";
        return false;
    }
    if (wanted.empty()) {
        for (int i = 0; i < stations.count(); ++i)
            chosen.push_back(i);
        return true;
    }
    for (const std::string& name : wanted) {
        const int i = findStationIndex(stations, name);
        if (i < 0) {
            problem = "station " + name + " not found";
            return false;
        }
        // A station given twice, or once by name and once by GUID, is taken once. Naming rows 2, 0
        // and 2 collects 2, 0, which the sort below makes 0, 2.
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
            chosen.push_back(i);
    }
    std::sort(chosen.begin(), chosen.end());
    return true;
}

std::optional<TemplateRecord> loadNamedTemplate(const std::string& name, std::string& problem)
{
    AuditEngine audit;
    std::optional<TemplateArray> templates;
    const std::string file = templateFilePath(programFolder());
    if (!audit.loadTemplateFile(templates, file, problem))
        return std::nullopt;
    const int at = findTemplate(*templates, name);
    if (at < 0) {
        problem = "template " + name + " not found in " + file;
        return std::nullopt;
    }
    // Returned by value, since the loaded array ends with this call.
    return (*templates)[static_cast<std::size_t>(at)];
}

} // namespace tvx::cli

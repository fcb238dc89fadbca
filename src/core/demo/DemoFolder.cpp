/*
 * Builds a complete program folder on disk from a small table of stations: settings, cart
 * categories, templates and one audit file per station and day. The steps run in that order, and a
 * failed step that is reported returns at once, leaving behind what was already written. Each
 * station's time zone is looked up again for every day, because the bias and the length of the day
 * follow from it. The records are generated, spread along that day and then saved.
 */
#include "core/demo/DemoFolder.h"
#include "core/demo/DemoDayLayout.h"

#include <filesystem>

#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/Templates.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"

namespace tvx {

namespace {

struct DemoStation {
    const char* Name;
    const char* CallLetters;
    const char* Number;
    const char* Folder;
    const char* Zone;
    bool ObserveDST;
};

// The first entry becomes the default station, and an entry's position goes into the seeds of its
// audit files, so reordering the table changes both.
constexpr DemoStation kStations[] = {
    {"KTVX 101.5 Tallahassee", "KTVX-FM", "7", "KTVX", "Eastern Standard Time", true},
    {"2TVX Sydney", "2TVX-FM", "12", "2TVX", "AUS Eastern Standard Time", true},
    {"KPHX Phoenix", "KPHX-AM", "3", "KPHX", "US Mountain Standard Time", false},
};

// The bias in force at the local midnight that starts the day.
int32_t biasAtDayStart(const TimeZoneInformation& zone, bool observe, DateTime day)
{
    DstState state = getDstState(zone, day);
    // The station's own setting replaces the one derived from the zone, so a station can ignore
    // daylight saving.
    state.ObserveDST = observe;
    const int64_t midnightAsUtc = dateTimeToUnixSecs(day);
    // Local midnight is first read as if it were UTC, then moved by the zone's base bias to find
    // the moment to ask about. With a Bias of 300, 00:00 becomes 05:00 UTC.
    return getBiasAt(midnightAsUtc + int64_t{state.Bias} * 60, state);
}

TemplateArray demoTemplates()
{
    // Both include calls run before the subtraction, so the two statuses are taken out together
    // and every other one stays in.
    const StatusSet problems = allStatusTypes() - StatusSet().include(stOk).include(stTransactionStarted);
    return {
        makeTemplateRecord("All Logged Items", allTransactionTypes(), allStatusTypes(), allChannels(), kViewLoggedOnly),
        makeTemplateRecord("Music Only", TransactionTypeSet().include(ttPlayCart), allStatusTypes(), allChannels(), kViewDefault,
                           "Music"),
        makeTemplateRecord("Problems Only", allTransactionTypes(), problems, allChannels(), kViewDefault),
        makeTemplateRecord("Spots by Hour", TransactionTypeSet().include(ttPlayCart), allStatusTypes(), allChannels(),
                           kViewHourGroup, "Spots"),
        makeTemplateRecord("Spots Only", TransactionTypeSet().include(ttPlayCart), allStatusTypes(), allChannels(), kViewDefault,
                           "Spots"),
        makeTemplateRecord("Switcher Traffic", TransactionTypeSet().include(ttPcToSwitcher).include(ttSwitcherToPc), allStatusTypes(),
                           allChannels(), kViewDefault),
    };
}

} // namespace

bool makeDemoFolder(std::string home, int days, DateTime end, int records, DemoFolderSummary& summary,
                    std::string& problem)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(home, ec);
    if (ec) {
        problem = "cannot create " + home + ": " + ec.message();
        return false;
    }
    // The path is made absolute because it goes into the stations' log paths, which must not
    // depend on the working directory.
    home = fs::absolute(home).lexically_normal().string();
    // Normalizing "demo/" keeps its last slash, which would double up in the paths built below.
    // The size test leaves a bare "/" alone.
    if (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // Set before settingsPath() is asked for the file to write, and not put back when a later step
    // fails.
    setProgramFolder(home);
    const std::string settings = settingsPath();

    // Stations and the default station.
    GeneralDataSet stations;
    std::string defaultGuid;
    for (const DemoStation& s : kStations) {
        std::vector<TimeZoneEntry> zones;
        TimeZoneInformation zone;
        // Only the result counts here: an unknown zone ends the work before any settings are
        // written.
        if (!getTimeZoneInfo(s.Zone, 0, zone)) {
            problem = std::string("time zone ") + s.Zone + " is not known on this machine";
            return false;
        }
        // The key name stands in when the zone list cannot be loaded or has no matching entry.
        std::string zoneText = s.Zone;
        if (loadTimeZoneList(zones))
            for (const auto& z : zones)
                if (z.KeyName == s.Zone)
                    zoneText = z.DisplayName;
        const std::string guid = newGUID();
        // Caught while the loop still runs in table order, so it belongs to kStations[0], whose
        // name is stored with it. The sort below would lose that link.
        if (defaultGuid.empty())
            defaultGuid = guid;
        GeneralDataRecord row;
        row.setValue(scGUID, guid);
        row.setValue(scName, std::string(s.Name));
        row.setValue(scID, std::string(s.CallLetters));
        row.setValue(scNo, std::string(s.Number));
        // Must stay the same path as the folder the audit loop writes to.
        row.setValue(scLogPath, home + "/audit/" + s.Folder);
        row.setValue(scUseInv, false);
        row.setValue(scInvFile, std::string());
        row.setValue(scTimeZoneName, std::string(s.Zone));
        row.setValue(scTimeZoneText, zoneText);
        row.setValue(scObserveDST, s.ObserveDST);
        stations.add(row);
    }
    stations.sort(scName, GeneralSortRule::LocaleNoCase);
    if (!saveStationsInfo(stations, settings, kStationsSection)) {
        problem = "cannot write " + settings;
        return false;
    }
    {
        BufferedIniFile ini(settings);
        ini.writeString(kGeneralSection, kDefaultStationKey, kStations[0].Name);
        ini.writeString(kGeneralSection, kDefaultStationGUIDKey, defaultGuid);
        ini.updateFile();
    }

    // Cart categories matching the generated cart numbers.
    GeneralDataSet categories;
    // demoTemplates() passes the names "Music" and "Spots" as well, so they must be spelled alike
    // in both places.
    categories.add(makeCategoryRow("Breaks", "BRK?"));
    categories.add(makeCategoryRow("Music", "5###,6###,7###,8###"));
    categories.add(makeCategoryRow("Remotes", "1###"));
    categories.add(makeCategoryRow("Spots", "3###"));
    saveCategoryInfo(categories, settings, kCartMasksSection);

    // Templates.
    AuditEngine audit;
    std::optional<TemplateArray> templates = demoTemplates();
    std::string message;
    if (!audit.saveTemplateFile(templates, templateFilePath(home), message)) {
        problem = message;
        return false;
    }

    // Audit files, one per station and day.
    int files = 0;
    for (std::size_t s = 0; s < std::size(kStations); ++s) {
        const DemoStation& st = kStations[s];
        const std::string folder = home + "/audit/" + st.Folder;
        fs::create_directories(folder, ec);
        // Runs from the oldest day to the newest: with days 3 and end on the 10th, it makes the
        // 8th, 9th and 10th. With days 0 it makes no files.
        for (int k = days - 1; k >= 0; --k) {
            const DateTime day = end - k;
            const DateTimeParts p = decodeDateTime(day);
            TimeZoneInformation zone;
            // A day without zone rules is skipped, so the file count can be lower than stations
            // times days.
            if (!getTimeZoneInfo(st.Zone, p.Year, zone))
                continue;
            AuditGeneratorOptions o;
            o.Records = records;
            // Depends only on the station's position and the day, so a repeated run uses the same
            // seeds, while stations differ on the same day.
            o.Seed = 1000003u * (s + 1) + static_cast<uint64_t>(day);
            o.Year = p.Year;
            o.Month = p.Month;
            o.Day = p.Day;
            o.BiasMinutes = biasAtDayStart(zone, st.ObserveDST, day);
            TimeZoneInformation nextZone;
            // On 31 December the next midnight falls under the following year's zone rules.
            const int nextYear = decodeDateTime(day + 1).Year;
            const int32_t nextBias = getTimeZoneInfo(st.Zone, nextYear, nextZone)
                                         ? biasAtDayStart(nextZone, st.ObserveDST, day + 1)
                                         : o.BiasMinutes;
            // The day's length follows from the bias at its two midnights. Going from 300 to 240
            // gives 86400 - 3600 = 82800 seconds (23 hours), and from 240 to 300 gives 90000 (25
            // hours).
            o.DaySeconds = 86400 + (nextBias - o.BiasMinutes) * 60;
            // The demo's days run along the clock, so their summaries read
            // like a station's; the generator's own layout stays as it is.
            std::vector<RawAuditRecord> generated = generateAuditRecords(o);
            // The same bias the generator was given, so the layout starts at the same local
            // midnight as the records.
            const int64_t dayStart =
                dateTimeToUnixSecs(encodeDate(o.Year, o.Month, o.Day)) + int64_t{o.BiasMinutes} * 60;
            layOutAlongTheClock(generated, dayStart, o.DaySeconds);
            AuditFileWriter writer;
            for (const auto& r : generated)
                writer.add(r);
            // The name has a two-digit year: 10 March 2019 starts it with 031019.
            const std::string name = folder + "/" + formatDateTime("mmddyy", day) + stationFileCode(st.Number) + ".ADT";
            if (!writer.save(name, message)) {
                problem = message;
                return false;
            }
            ++files;
        }
    }
    // Filled in only on success; after a failure the caller's summary is as it was.
    summary.Home = home;
    summary.Stations = static_cast<int>(std::size(kStations));
    summary.Categories = categories.count();
    summary.Templates = static_cast<int>(templates->size());
    summary.AuditFiles = files;
    // Matches the first day of the loop: end on the 10th with days 3 gives the 8th.
    summary.FirstDay = end - days + 1;
    summary.LastDay = end;
    return true;
}

} // namespace tvx

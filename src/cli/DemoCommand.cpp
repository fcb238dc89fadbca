#include "cli/DemoCommand.h"

#include <charconv>
#include <filesystem>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/Templates.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"

namespace tvx::cli {

namespace {

const char* const kDemoHelp =
    "Usage: tallyvox-cli demo --home DIR [--days N] [--end DAY] [--records N]\n"
    "Makes DIR a ready program folder: a settings file with three stations (Eastern\n"
    "time with daylight saving, Sydney, and Phoenix without daylight saving), cart\n"
    "categories, a template file, and N days (default 14) of generated audit files\n"
    "per station ending on DAY (YYYY-MM-DD, today, yesterday or -N; default today),\n"
    "with N records a day (default 2000).\n";

struct DemoStation {
    const char* Name;
    const char* CallLetters;
    const char* Number;
    const char* Folder;
    const char* Zone;
    bool ObserveDST;
};

constexpr DemoStation kStations[] = {
    {"KTVX 101.5 Tallahassee", "KTVX-FM", "7", "KTVX", "Eastern Standard Time", true},
    {"2TVX Sydney", "2TVX-FM", "12", "2TVX", "AUS Eastern Standard Time", true},
    {"KPHX Phoenix", "KPHX-AM", "3", "KPHX", "US Mountain Standard Time", false},
};

bool parseCount(const std::string& text, int& value, int low, int high)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && value >= low && value <= high;
}

// The bias in force at the local midnight that starts the day.
int32_t biasAtDayStart(const TimeZoneInformation& zone, bool observe, DateTime day)
{
    DstState state = getDstState(zone, day);
    state.ObserveDST = observe;
    const int64_t midnightAsUtc = dateTimeToUnixSecs(day);
    return getBiasAt(midnightAsUtc + int64_t{state.Bias} * 60, state);
}

TemplateArray demoTemplates()
{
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

int runDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string home;
    int days = 14, records = 2000;
    DateTime end = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kDemoHelp;
            return kExitOk;
        }
        if (i + 1 >= args.size()) {
            err << "tallyvox-cli: " << (a.rfind("--", 0) == 0 ? a + " needs a value" : "unexpected " + a) << "\n"
                << kDemoHelp;
            return kExitUsage;
        }
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "--home")
            home = v;
        else if (a == "--days")
            ok = parseCount(v, days, 1, 3660);
        else if (a == "--records")
            ok = parseCount(v, records, 0, 1000000);
        else if (a == "--end")
            ok = parseDay(v, currentDay(), end);
        else
            ok = false;
        if (!ok) {
            err << "tallyvox-cli: bad option " << a << " " << v << "\n" << kDemoHelp;
            return kExitUsage;
        }
    }
    if (home.empty()) {
        err << "tallyvox-cli: --home DIR is required\n" << kDemoHelp;
        return kExitUsage;
    }
    if (end == 0)
        end = currentDay();

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(home, ec);
    if (ec) {
        err << "tallyvox-cli: cannot create " << home << ": " << ec.message() << "\n";
        return kExitFailed;
    }
    home = fs::absolute(home).lexically_normal().string();
    if (home.size() > 1 && home.back() == '/')
        home.pop_back();
    setProgramFolder(home);
    const std::string settings = settingsPath();

    // Stations and the default station.
    GeneralDataSet stations;
    std::string defaultGuid;
    for (const DemoStation& s : kStations) {
        std::vector<TimeZoneEntry> zones;
        TimeZoneInformation zone;
        if (!getTimeZoneInfo(s.Zone, 0, zone)) {
            err << "tallyvox-cli: time zone " << s.Zone << " is not known on this machine\n";
            return kExitFailed;
        }
        std::string zoneText = s.Zone;
        if (loadTimeZoneList(zones))
            for (const auto& z : zones)
                if (z.KeyName == s.Zone)
                    zoneText = z.DisplayName;
        const std::string guid = newGUID();
        if (defaultGuid.empty())
            defaultGuid = guid;
        GeneralDataRecord row;
        row.setValue(scGUID, guid);
        row.setValue(scName, std::string(s.Name));
        row.setValue(scID, std::string(s.CallLetters));
        row.setValue(scNo, std::string(s.Number));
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
        err << "tallyvox-cli: cannot write " << settings << "\n";
        return kExitFailed;
    }
    {
        BufferedIniFile ini(settings);
        ini.writeString(kGeneralSection, kDefaultStationKey, kStations[0].Name);
        ini.writeString(kGeneralSection, kDefaultStationGUIDKey, defaultGuid);
        ini.updateFile();
    }

    // Cart categories matching the generated cart numbers.
    GeneralDataSet categories;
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
        err << "tallyvox-cli: " << message << "\n";
        return kExitFailed;
    }

    // Audit files, one per station and day.
    int files = 0;
    for (std::size_t s = 0; s < std::size(kStations); ++s) {
        const DemoStation& st = kStations[s];
        const std::string folder = home + "/audit/" + st.Folder;
        fs::create_directories(folder, ec);
        for (int k = days - 1; k >= 0; --k) {
            const DateTime day = end - k;
            const DateTimeParts p = decodeDateTime(day);
            TimeZoneInformation zone;
            if (!getTimeZoneInfo(st.Zone, p.Year, zone))
                continue;
            AuditGeneratorOptions o;
            o.Records = records;
            o.Seed = 1000003u * (s + 1) + static_cast<uint64_t>(day);
            o.Year = p.Year;
            o.Month = p.Month;
            o.Day = p.Day;
            o.BiasMinutes = biasAtDayStart(zone, st.ObserveDST, day);
            TimeZoneInformation nextZone;
            const int nextYear = decodeDateTime(day + 1).Year;
            const int32_t nextBias = getTimeZoneInfo(st.Zone, nextYear, nextZone)
                                         ? biasAtDayStart(nextZone, st.ObserveDST, day + 1)
                                         : o.BiasMinutes;
            o.DaySeconds = 86400 + (nextBias - o.BiasMinutes) * 60;
            AuditFileWriter writer;
            for (const auto& r : generateAuditRecords(o))
                writer.add(r);
            const std::string name = folder + "/" + formatDateTime("mmddyy", day) + stationFileCode(st.Number) + ".ADT";
            if (!writer.save(name, message)) {
                err << "tallyvox-cli: " << message << "\n";
                return kExitFailed;
            }
            ++files;
        }
    }
    out << "Demo folder " << home << ": " << std::size(kStations) << " stations, " << categories.count()
        << " cart categories, " << templates->size() << " templates, " << files << " audit files ("
        << formatDateTime("mm/dd/yyyy", end - days + 1) << " to " << formatDateTime("mm/dd/yyyy", end) << ").\n";
    return kExitOk;
}

} // namespace tvx::cli

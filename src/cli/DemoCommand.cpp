#include "cli/DemoCommand.h"

#include <charconv>
#include <filesystem>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/CCCAudit.h"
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

bool ParseCount(const std::string& text, int& value, int low, int high)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && value >= low && value <= high;
}

// The bias in force at the local midnight that starts the day.
int32_t BiasAtDayStart(const TTimeZoneInformation& zone, bool observe, TDateTime day)
{
    TDstState state = GetDstState(zone, day);
    state.ObserveDST = observe;
    const int64_t midnightAsUtc = DateTimeToUnixSecs(day);
    return GetBiasAt(midnightAsUtc + int64_t{state.Bias} * 60, state);
}

TTemplateArray DemoTemplates()
{
    const TStatusSet problems = AllStatusTypes() - TStatusSet().Include(stOk).Include(stTxnStarted);
    return {
        MakeTemplateRecord("All Logged Items", AllTxnTypes(), AllStatusTypes(), AllChannels(), kViewLoggedOnly),
        MakeTemplateRecord("Music Only", TTxnTypeSet().Include(ttPlayCart), AllStatusTypes(), AllChannels(), kViewDefault,
                           "Music"),
        MakeTemplateRecord("Problems Only", AllTxnTypes(), problems, AllChannels(), kViewDefault),
        MakeTemplateRecord("Spots by Hour", TTxnTypeSet().Include(ttPlayCart), AllStatusTypes(), AllChannels(),
                           kViewHourGroup, "Spots"),
        MakeTemplateRecord("Spots Only", TTxnTypeSet().Include(ttPlayCart), AllStatusTypes(), AllChannels(), kViewDefault,
                           "Spots"),
        MakeTemplateRecord("Switcher Traffic", TTxnTypeSet().Include(ttPcToSw).Include(ttSwToPc), AllStatusTypes(),
                           AllChannels(), kViewDefault),
    };
}

} // namespace

int RunDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string home;
    int days = 14, records = 2000;
    TDateTime end = 0;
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
            ok = ParseCount(v, days, 1, 3660);
        else if (a == "--records")
            ok = ParseCount(v, records, 0, 1000000);
        else if (a == "--end")
            ok = ParseDay(v, Today(), end);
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
        end = Today();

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
    SetProgramFolder(home);
    const std::string settings = SettingsPath();

    // Stations and the default station.
    TGeneralDataSet stations;
    std::string defaultGuid;
    for (const DemoStation& s : kStations) {
        std::vector<TTimeZoneEntry> zones;
        TTimeZoneInformation zone;
        if (!fGetTimeZoneInfo(s.Zone, 0, zone)) {
            err << "tallyvox-cli: time zone " << s.Zone << " is not known on this machine\n";
            return kExitFailed;
        }
        std::string zoneText = s.Zone;
        if (fLoadTimeZoneList(zones))
            for (const auto& z : zones)
                if (z.KeyName == s.Zone)
                    zoneText = z.DisplayName;
        const std::string guid = fNewGUID();
        if (defaultGuid.empty())
            defaultGuid = guid;
        TGeneralDataRecord row;
        row.SetValue(scGUID, guid);
        row.SetValue(scName, std::string(s.Name));
        row.SetValue(scID, std::string(s.CallLetters));
        row.SetValue(scNo, std::string(s.Number));
        row.SetValue(scLogPath, home + "/audit/" + s.Folder);
        row.SetValue(scUseInv, false);
        row.SetValue(scInvFile, std::string());
        row.SetValue(scTimeZoneName, std::string(s.Zone));
        row.SetValue(scTimeZoneText, zoneText);
        row.SetValue(scObserveDST, s.ObserveDST);
        stations.Add(row);
    }
    stations.Sort(scName, TGeneralSortRule::LocaleNoCase);
    if (!pSaveStationsInfo(stations, settings, kStationsSection)) {
        err << "tallyvox-cli: cannot write " << settings << "\n";
        return kExitFailed;
    }
    {
        TvxMemIniFile ini(settings);
        ini.WriteString(kGeneralSection, kDefaultStationKey, kStations[0].Name);
        ini.WriteString(kGeneralSection, kDefaultStationGUIDKey, defaultGuid);
        ini.UpdateFile();
    }

    // Cart categories matching the generated cart numbers.
    TGeneralDataSet categories;
    categories.Add(MakeCategoryRow("Breaks", "BRK?"));
    categories.Add(MakeCategoryRow("Music", "5###,6###,7###,8###"));
    categories.Add(MakeCategoryRow("Remotes", "1###"));
    categories.Add(MakeCategoryRow("Spots", "3###"));
    pSaveCategoryInfo(categories, settings, kCartMasksSection);

    // Templates.
    TvxCCCAudit audit;
    std::optional<TTemplateArray> templates = DemoTemplates();
    std::string message;
    if (!audit.SaveTmpltFile(templates, TemplateFilePath(home), message)) {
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
            const TDateTime day = end - k;
            const TDateTimeParts p = DecodeDateTime(day);
            TTimeZoneInformation zone;
            if (!fGetTimeZoneInfo(st.Zone, p.Year, zone))
                continue;
            TAuditGeneratorOptions o;
            o.Records = records;
            o.Seed = 1000003u * (s + 1) + static_cast<uint64_t>(day);
            o.Year = p.Year;
            o.Month = p.Month;
            o.Day = p.Day;
            o.BiasMinutes = BiasAtDayStart(zone, st.ObserveDST, day);
            TTimeZoneInformation nextZone;
            const int nextYear = DecodeDateTime(day + 1).Year;
            const int32_t nextBias = fGetTimeZoneInfo(st.Zone, nextYear, nextZone)
                                         ? BiasAtDayStart(nextZone, st.ObserveDST, day + 1)
                                         : o.BiasMinutes;
            o.DaySeconds = 86400 + (nextBias - o.BiasMinutes) * 60;
            TAuditFileWriter writer;
            for (const auto& r : GenerateAuditRecords(o))
                writer.Add(r);
            const std::string name = folder + "/" + FormatDateTime("mmddyy", day) + fStationFileCode(st.Number) + ".ADT";
            if (!writer.Save(name, message)) {
                err << "tallyvox-cli: " << message << "\n";
                return kExitFailed;
            }
            ++files;
        }
    }
    out << "Demo folder " << home << ": " << std::size(kStations) << " stations, " << categories.Count()
        << " cart categories, " << templates->size() << " templates, " << files << " audit files ("
        << FormatDateTime("mm/dd/yyyy", end - days + 1) << " to " << FormatDateTime("mm/dd/yyyy", end) << ").\n";
    return kExitOk;
}

} // namespace tvx::cli

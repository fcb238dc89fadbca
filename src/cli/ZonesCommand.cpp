#include "cli/ZonesCommand.h"

#include <charconv>

#include "cli/CliCommands.h"
#include "core/settings/TimeZones.h"

namespace tvx::cli {

namespace {

const char* const kZonesHelp =
    "Usage: tallyvox-cli zones [--year Y]\n"
    "Lists the time zones a station can be set to, farthest west first, one line\n"
    "each with tab-separated fields: key name, bias, daylight bias, daylight start,\n"
    "standard start, display name.\n"
    "Biases are minutes: UTC = local standard time + bias; daylight time adds the\n"
    "daylight bias. A start is Mm.w.d/hh:mm (month; week 1 to 4, or 5 for the last;\n"
    "weekday, 0 = Sunday), or a fixed date yyyy-mm-dd/hh:mm, or - when the zone has\n"
    "no daylight saving time; daylight start is in local standard time, standard\n"
    "start in local daylight time.\n"
    "--year Y gives the rules in force in year Y (1 to 9999; default: this year).\n"
    "Exit status: 0 listed, 1 no time zones available, 2 usage error.\n";

} // namespace

int runZones(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    int year = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kZonesHelp;
            return kExitOk;
        }
        if (a != "--year")
            return usageError(err, kZonesHelp, a.empty() || a[0] != '-' ? "unexpected argument " + a : "unknown option " + a);
        if (++i >= args.size())
            return usageError(err, kZonesHelp, "--year needs a value");
        const std::string& value = args[i];
        const char* end = value.data() + value.size();
        const auto [p, ec] = std::from_chars(value.data(), end, year);
        if (ec != std::errc() || p != end || year < 1 || year > 9999)
            return usageError(err, kZonesHelp, "--year needs a year from 1 to 9999");
    }

    std::vector<TimeZoneEntry> zones;
    if (!loadTimeZoneList(zones, year) || zones.empty()) {
        err << "tallyvox-cli: no time zones available\n";
        return kExitFailed;
    }
    sortTimeZoneList(zones);
    for (const TimeZoneEntry& zone : zones) {
        out << zone.KeyName << '\t' << zone.Info.Bias << '\t' << zone.Info.DaylightBias << '\t'
            << zoneRuleText(zone.Info.DaylightDate) << '\t' << zoneRuleText(zone.Info.StandardDate) << '\t'
            << zone.DisplayName << '\n';
    }
    return out.good() ? kExitOk : kExitFailed;
}

} // namespace tvx::cli

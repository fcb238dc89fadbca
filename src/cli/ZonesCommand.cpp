/*
 * Prints the time zones loaded for the year asked, in sorted order, as tab-separated lines of key,
 * biases, daylight-saving rules and display name.
 */
#include "cli/ZonesCommand.h"

#include "cli/CliCommands.h"
#include "core/settings/TimeZones.h"

namespace tvx::cli {

int runZones(const ZonesOptions& options, std::ostream& out, std::ostream& err)
{
    const int year = options.Year;
    std::vector<TimeZoneEntry> zones;
    // An empty catalog counts as a failure too, so a script does not get status 0 with no lines.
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

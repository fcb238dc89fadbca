#include "cli/DemoCommand.h"

#include <filesystem>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "core/demo/DemoFolder.h"
#include "core/engine/AuditFileDay.h"
#include "core/settings/IniFile.h"

namespace tvx::cli {

int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err)
{
    const int days = options.Days, records = options.Records;
    DateTime end = 0;
    if (!options.End.empty() && !parseDay(options.End, currentDay(), end))
        return usageError(err, "demo", "--end: " + options.End + " is not a day");
    // Without --home the usual program folder is made a demo folder, but
    // only while it holds no settings file: the user's own stations,
    // categories and templates are never replaced by the demo's.
    std::string home = options.Home;
    if (home.empty()) {
        home = programFolder();
        if (std::filesystem::exists(settingsPath()))
            return commandFailed(err, "the program folder " + home + " already holds a settings file; the demo "
                                      "leaves it as it is (give --home DIR for a demo folder of its own)");
    }
    if (end == 0)
        end = currentDay();
    // Audit file names carry two-digit years: a day outside 1970 to 2069
    // would be read back as another century's.
    if (!auditFileNamesDay(end - (days - 1)) || !auditFileNamesDay(end)) {
        return usageError(err, "demo", "the demo days must lie from " + std::to_string(kFirstAuditFileYear) + " to " +
                                           std::to_string(kLastAuditFileYear) + ", the years audit file names stand for");
    }

    // A damaged settings file already there is kept aside, and the user told
    // where, before the demo writes its settings into it.
    setProgramFolder(home);
    if (const std::string notice = repairDamagedSettingsFile(settingsPath()); !notice.empty())
        err << "tallyvox-cli: " << notice << "\n";

    DemoFolderSummary summary;
    std::string problem;
    if (!makeDemoFolder(home, days, end, records, summary, problem)) {
        err << "tallyvox-cli: " << problem << "\n";
        return kExitFailed;
    }
    out << "Demo folder " << summary.Home << ": " << summary.Stations << " stations, " << summary.Categories
        << " cart categories, " << summary.Templates << " templates, " << summary.AuditFiles << " audit files ("
        << formatDateTime("mm/dd/yyyy", summary.FirstDay) << " to " << formatDateTime("mm/dd/yyyy", summary.LastDay)
        << ").\n";
    return kExitOk;
}

} // namespace tvx::cli

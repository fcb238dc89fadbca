#include "cli/DemoCommand.h"

#include <charconv>
#include <filesystem>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "core/demo/DemoFolder.h"
#include "core/engine/AuditFileDay.h"
#include "core/settings/IniFile.h"

namespace tvx::cli {

namespace {

const char* const kDemoHelp =
    "Usage: tallyvox-cli demo --home DIR [--days N] [--end DAY] [--records N]\n"
    "Makes DIR a ready program folder: a settings file with three stations (Eastern\n"
    "time with daylight saving, Sydney, and Phoenix without daylight saving), cart\n"
    "categories, a template file, and N days (default 14) of generated audit files\n"
    "per station ending on DAY (YYYY-MM-DD, today, yesterday or -N; default today),\n"
    "with N records a day (default 2000).\n";

bool parseCount(const std::string& text, int& value, int low, int high)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && value >= low && value <= high;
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
    // Audit file names carry two-digit years: a day outside 1970 to 2069
    // would be read back as another century's.
    if (!auditFileNamesDay(end - (days - 1)) || !auditFileNamesDay(end)) {
        err << "tallyvox-cli: the demo days must lie from " << kFirstAuditFileYear << " to " << kLastAuditFileYear
            << ", the years audit file names stand for\n"
            << kDemoHelp;
        return kExitUsage;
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

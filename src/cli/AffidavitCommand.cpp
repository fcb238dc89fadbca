#include "cli/AffidavitCommand.h"

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/CliProgress.h"
#include "cli/PdfOutput.h"
#include "cli/ProgramData.h"
#include "core/report/Affidavit.h"
#include "core/report/DaysWithoutData.h"

namespace tvx::cli {

namespace {

const char* const kAffidavitHelp =
    "Usage: tallyvox-cli affidavit --customer NO | --agency TEXT --date DAY --to DAY\n"
    "                              [--station S]... -o FILE.pdf|FILE.csv [--force-range]\n"
    "                              [--home DIR]\n"
    "Writes an affidavit of performance: every airing (played carts) of the\n"
    "customer number NO, or of the agency whose name holds TEXT, at each station\n"
    "from --date to --to, with the station's local date and time, cart,\n"
    "description, length and status. Items whose status is not ok did not air as\n"
    "scheduled and are marked *. The PDF adds totals per station and cart and a\n"
    "signature block for each station; the CSV file has one line per airing.\n"
    "Every station is searched unless --station names some (repeat it).\n"
    "A day without audit data for a station (no audit file, an empty or unreadable\n"
    "one, or one of other days) is named on standard error and in the affidavit:\n"
    "\"No audit data for STATION on MM/DD/YYYY.\"\n"
    "DAY is YYYY-MM-DD, today, yesterday or -N (N days ago), from 1970 to 2069.\n"
    "A range over 10 years needs --force-range; a range shows its progress when\n"
    "standard error is a terminal.\n"
    "Exit status: 0 written, 1 nothing aired or something is missing, 2 usage error.\n";

bool endsWithNoCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

} // namespace

int runAffidavit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    AiredSearchBy by = AiredSearchBy::Customer;
    int queries = 0;
    std::string value, date, to, output, home;
    std::vector<std::string> wanted;
    bool forceRange = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kAffidavitHelp;
            return kExitOk;
        }
        if (a == kForceRangeOption) {
            forceRange = true;
            continue;
        }
        if (i + 1 >= args.size())
            return usageError(err, kAffidavitHelp, a.rfind("-", 0) == 0 ? a + " needs a value" : "unknown argument " + a);
        const std::string& v = args[++i];
        if (a == "--customer" || a == "--agency") {
            by = a == "--customer" ? AiredSearchBy::Customer : AiredSearchBy::Agency;
            value = v;
            ++queries;
        } else if (a == "--date") date = v;
        else if (a == "--to") to = v;
        else if (a == "--station") wanted.push_back(v);
        else if (a == "-o" || a == "--output") output = v;
        else if (a == "--home") home = v;
        else
            return usageError(err, kAffidavitHelp, "unknown argument " + a);
    }
    if (queries != 1)
        return usageError(err, kAffidavitHelp, "give one of --customer and --agency");
    if (date.empty() || to.empty())
        return usageError(err, kAffidavitHelp, "--date and --to are required");
    const bool pdf = endsWithNoCase(output, ".pdf");
    if (!pdf && !endsWithNoCase(output, ".csv"))
        return usageError(err, kAffidavitHelp, "-o needs a file name ending in .pdf or .csv");
    DateTime first = 0, last = 0;
    std::string problem;
    if (!parseDayRange(date, to, first, last, problem, forceRange))
        return usageError(err, kAffidavitHelp, problem);
    if (pdf && !pdfSupported())
        return commandFailed(err, kMsgNoPdfInThisBuild);

    ProgramData data;
    if (!loadProgramData(home, data, problem))
        return commandFailed(err, problem);
    if (!data.SettingsNotice.empty())
        err << "tallyvox-cli: " << data.SettingsNotice << "\n";
    std::vector<int> chosen;
    if (!chooseStations(data.Stations, wanted, chosen, problem))
        return commandFailed(err, problem);
    std::vector<AiredStation> stations;
    for (int i : chosen)
        stations.push_back(airedStationOf(data.Stations.row(i)));

    Affidavit affidavit;
    bool built;
    {
        RunProgress progress(err, standardErrorIsTerminal());
        built = buildAffidavit(stations, by, value, first, last, affidavit, problem, [&](DateTime day, int percent) {
            progress.show(percent, day);
            return true;
        });
    }
    if (!built)
        return usageError(err, kAffidavitHelp, problem);
    for (const std::string& text : affidavit.Problems)
        err << "tallyvox-cli: " << text << "\n";
    for (const AffidavitStation& station : affidavit.Stations)
        for (const std::string& text : noAuditDataTexts(station.Name, station.DaysWithoutData))
            err << "tallyvox-cli: " << text << "\n";
    if (affidavit.lineCount() == 0)
        return commandFailed(err, "nothing of " + affidavit.subject() + " aired from " + affidavit.periodText() + ".");

    if (pdf) {
        int pages = 0;
        if (!writePdfAffidavit(affidavit, currentDateTime(), output, pages, problem))
            return commandFailed(err, problem);
        err << affidavit.lineCount() << " airings on " << pages << (pages == 1 ? " page" : " pages")
            << " written to " << output << "\n";
    } else {
        if (!writeAffidavitCsv(affidavit, output, problem))
            return commandFailed(err, problem);
        err << affidavit.lineCount() << " airings written to " << output << "\n";
    }
    return kExitOk;
}

} // namespace tvx::cli

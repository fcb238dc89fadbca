/*
 * Turns the arguments of the command line into the option fields of one command and then runs that
 * command. define() builds the CLI11 parser, binds the options to the fields of Dump, Report and
 * the others, and stores a help page for each command in HelpLayout. parse() answers help, version
 * and usage errors itself and returns their exit status; a result of -1 means that the fields are
 * filled and m_command names the command. drawsPages() and run() choose by m_command, so they need
 * such a parse() first. A new command needs a subcommand and a page in define() and a branch in
 * run().
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <limits>
#include <map>
#include <sstream>

#include "cli/AffidavitCommand.h"
#include "cli/ArchiveCommand.h"
#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/DemoCommand.h"
#include "cli/FindCommand.h"
#include "cli/ReportCommand.h"
#include "cli/SummaryCommand.h"
#include "cli/TemplatesCommand.h"
#include "cli/VerifyCommand.h"
#include "cli/ZonesCommand.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx::cli {

namespace {

// Given to CLI::App as its name and printed in the usage lines, the version line and the hint
// under the list of commands. Literals that spell the name out, such as the second usage line of
// archive, have to be changed along with it.
constexpr const char* kToolName = "tallyvox-cli";

// What a help page says besides the options: its usage lines, a line for
// the tool's list of commands, and the exit statuses.
struct CommandHelp {
    std::string Usage;     // after "Usage: tallyvox-cli "
    std::string Brief;     // the command's line in the tool's list: form and what it does
    std::string Exit;      // "Exit status: ..."
};

// Printed as it stands, like the other descriptions: make_help() wraps no text, so the line breaks
// in the literals are the layout, and the newline at the end keeps the next part off the last
// line.
const char* const kToolDescription =
    "Tallyvox reads the daily audit files of XStudio, DCS and Maestro playout automation.\n";

// Closes the descriptions of find, affidavit and summary, the commands whose CSV or JSON follows
// it; report does not carry it.
const char* const kOutputConvention =
    "Files of our own (find and summary in csv or json, the affidavit's CSV) follow\n"
    "one convention: CSV as RFC 4180 with CR LF line ends and a header line, dates\n"
    "as ISO 8601 (2026-12-15), times in the station's local time, and the station's\n"
    "time zone named in a Zone column (JSON: a zone member). Report files keep the\n"
    "formats the program writes.\n";

// Joined into the descriptions of report, find, affidavit and summary. Those start with
// std::string(...) because a named constant cannot be joined to a literal the way two neighbouring
// literals are, and two char pointers cannot be added. The forms of a day are listed again in the
// message of dayValidator(), so the two have to change together.
const char* const kDayText =
    "DAY is YYYY-MM-DD, today, yesterday or -N (N days ago), from 1970 to 2069.\n"
    "A range over 10 years needs --force-range.\n";

// The help of demo refers to report --help for this order of folders, so the text has to stay in
// the description of report.
const char* const kHomeText =
    "Stations, cart categories and templates come from the program folder (--home DIR,\n"
    "else $TALLYVOX_HOME, else the folder of this program when a file 'portable' stands\n"
    "beside it, else $XDG_DATA_HOME/Tallyvox).\n";

// One layout for every help page: usage, what the command does, its
// arguments and options, its exit statuses.
class HelpLayout : public CLI::Formatter {
public:
    // Keyed by the address of the App, which holds as long as the tool lives. define() fills it
    // after the layout was handed to the tool; that works because the formatter is shared, not
    // copied. An App without an entry still gets a page, with its bare name as the usage and no
    // exit line.
    std::map<const CLI::App*, CommandHelp> Pages;

    // Puts a page together from the entry in Pages, the App's description and CLI11's own list of
    // options. The unnamed second parameter is the name that CLI11 passes down; it is not used, so
    // the usage line is the same however the help was asked for.
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override
    {
        std::ostringstream out;
        const auto page = Pages.find(app);
        // Only the tool itself has no parent. Its page lists the commands and no options; the page
        // of a command, or of archive verify below archive, shows arguments and options instead.
        const bool tool = app->get_parent() == nullptr;
        out << "Usage: " << kToolName << " " << (page != Pages.end() ? page->second.Usage : app->get_name()) << "\n";
        out << app->get_description();
        if (tool) {
            out << "\nCommands:\n";
            // With an empty filter CLI11 returns all direct subcommands in the order in which
            // define() added them; without an argument it would return only those named in the
            // last parse. Nested ones are not among them, which is why the Brief of archive also
            // holds the line for archive verify.
            for (const CLI::App* sub : app->get_subcommands({})) {
                const auto subPage = Pages.find(sub);
                // A command without a page is left out of the list, though it can still be run.
                if (subPage == Pages.end())
                    continue;
                // A Brief may hold several lines. One that starts with a space continues the line
                // before and brings its own indent; the others get two spaces. Example: "dump
                // AUDITFILE [-o OUTFILE]" has 27 characters and three spaces after it, so with the
                // two added here its text starts after 32 characters.
                std::istringstream lines(subPage->second.Brief);
                std::string line;
                while (std::getline(lines, line))
                    out << (line.starts_with(' ') ? "" : "  ") << line << "\n";
            }
            out << "\n" << kToolName << " COMMAND --help shows the options of a command.\n";
        } else {
            out << make_positionals(app);
            out << make_groups(app, mode);
        }
        // Exit texts have no newline at their end, so the blank line before them and the line end
        // both come from here.
        if (page != Pages.end() && !page->second.Exit.empty())
            out << "\n" << page->second.Exit << "\n";
        return out.str();
    }

    std::string make_positionals(const CLI::App* app) const override
    {
        // CLI11 returns an empty text when there are no positionals, and that stays empty so that
        // no bare heading is printed. Otherwise everything up to the first colon, CLI11's own
        // heading, is replaced. Were there no colon, npos + 1 would wrap to 0 and the whole text
        // would be kept after the new heading.
        const std::string text = CLI::Formatter::make_positionals(app);
        return text.empty() ? text : "\nArguments:" + text.substr(text.find(':') + 1);
    }
};

// A day as the commands take it.
CLI::Validator dayValidator()
{
    // CLI11 takes an empty result as accepted and any other as the error message, which parse()
    // then reports through its ParseError branch. The empty last argument is the validator's
    // description; CLI11 would otherwise append it to the value name DAY on the help pages.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // The day found is dropped and the option keeps its text, so the command has to turn a
            // word such as yesterday into a day itself.
            DateTime day = 0;
            if (parseDay(text, currentDay(), day))
                return {};
            return text + " is not a day (YYYY-MM-DD, today, yesterday or -N)";
        },
        "");
}

CLI::Validator isoDateValidator()
{
    // Takes a written-out date only. generate uses it in place of dayValidator(), so today or -3
    // is refused there and the same command line names the same day whenever it is run.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int y = 0, m = 0, d = 0;
            return parseIsoDate(text, y, m, d) ? std::string() : text + " is not a date as YYYY-MM-DD";
        },
        "");
}

// A value from a list; the list is also the option's value name
// ("padded|tabbed|..."), which the completion script offers.
CLI::Option* choice(CLI::App* app, const std::string& names, std::string& value, const std::string& choices,
                    const std::string& description)
{
    // "text|json|csv" becomes the three values text, json and csv. They are matched exactly, case
    // included: PDF is refused where pdf is listed, so later code can compare with == as
    // drawsPages() does.
    std::vector<std::string> values;
    std::istringstream list(choices);
    for (std::string v; std::getline(list, v, '|');)
        values.push_back(v);
    // The description of IsMember is emptied because CLI11 would add it to the value name, and the
    // help would then show the choices twice.
    return app->add_option(names, value, description)->check(CLI::IsMember(values).description(""))->type_name(choices);
}

CLI::Option* folder(CLI::App* app, const std::string& names, std::string& value, const std::string& description)
{
    // Sets the value name and checks nothing: a folder that does not exist passes the parser and
    // is left to the command.
    return app->add_option(names, value, description)->type_name("DIR");
}

CLI::Option* file(CLI::App* app, const std::string& names, std::string& value, const std::string& description)
{
    // No check that the file exists, because the same helper serves files still to be written and
    // the "-" that stands for standard output.
    return app->add_option(names, value, description)->type_name("FILE");
}

CLI::Option* day(CLI::App* app, const std::string& names, std::string& value, const std::string& description)
{
    // The validator runs only on a value that was given, so an optional day that is left out keeps
    // the field's initial value and raises no error.
    return app->add_option(names, value, description)->check(dayValidator())->type_name("DAY");
}

CLI::Option* text(CLI::App* app, const std::string& names, std::string& value, const std::string& valueName,
                  const std::string& description)
{
    // The text goes to the command unchecked; the value name is only shown in the help.
    return app->add_option(names, value, description)->type_name(valueName);
}

// An option given once or more, one value each time.
CLI::Option* repeated(CLI::App* app, const std::string& names, std::vector<std::string>& values,
                      const std::string& valueName, const std::string& description)
{
    // TakeAll keeps the values of all occurrences, where the tool's default of TakeLast is meant
    // for single values. Without allow_extra_args(false) a vector option would also swallow the
    // words after its value: in "--station A B", B would become a second station instead of an
    // error.
    return app->add_option(names, values, description)
        ->type_name(valueName)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The group archive to read the days from.
CLI::Option* archiveOption(CLI::App* app, std::string& value)
{
    // Shared by report, find, affidavit and summary. The archive command defines its own
    // --archive, since there the location is what it writes or checks, not a source of days.
    return app->add_option("--archive", value,
                           "read the days from the group archive at LOCATION (an SQLite file or a postgresql:// URI; "
                           "default: the settings' [Archive] Location)")
        ->type_name("LOCATION");
}

// Returns the name of the command found in the last parse, or an empty string when there was none.
// The call without an argument gives only the parsed direct subcommands, and the loop leaves with
// the first of them.
const std::string& helpCommandOf(const CLI::App& tool)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const std::string none;
    for (const CLI::App* sub : tool.get_subcommands())
        return sub->get_name();
    return none;
}

} // namespace

// The parser keeps references to the option fields of this object, so the object has to stay at
// its address for as long as m_app is used.
CommandLine::CommandLine() : m_app(std::make_unique<CLI::App>(kToolDescription, kToolName))
{
    define();
}

// Defined here, where the CLI11 header is included: the unique_ptr needs the full type of CLI::App
// to delete it.
CommandLine::~CommandLine() = default;

void CommandLine::define()
{
    auto layout = std::make_shared<HelpLayout>();
    // The left column of the option lists is as wide as that of the tool's list of commands, so
    // the texts of both start at the same place.
    layout->column_width(32);
    CLI::App& tool = *m_app;
    // The formatter, help flag and option defaults have to be set before the first
    // add_subcommand(): CLI11 copies them from the parent when a subcommand is made, and a command
    // made earlier would keep CLI11's own.
    tool.formatter(layout);
    tool.set_help_flag("-h,--help", "show this help and exit");
    // Exactly one command has to be named; a line without one ends in the ParseError branch of
    // parse().
    tool.require_subcommand(1);
    // An option given twice counts the last time, as scripts expect.
    tool.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto& pages = layout->Pages;
    // The three texts are Usage, Brief and Exit, in that order. The Exit of the tool is filled in
    // at the end of define().
    pages[&tool] = {"COMMAND [ARGS]", "", ""};

    // ---- dump, decode, generate, zones, templates ------------------------------------------------
    CLI::App* dump = tool.add_subcommand("dump", "Loads an audit file and writes its records as a fixed-column dump, to OUTFILE\n"
                                                 "or to standard output (no -o, or -o -). The load message goes to standard error.\n");
    // The same helper makes both kinds of argument: CLI11 reads a name without a dash as a
    // positional, shown under "Arguments:", and "-o,--output" as two spellings of one option.
    file(dump, "AUDITFILE", Dump.Input, "the audit file")->required();
    file(dump, "-o,--output", Dump.Output, "the dump file (- for standard output)");
    pages[dump] = {"dump AUDITFILE [-o OUTFILE]",
                   "dump AUDITFILE [-o OUTFILE]   write the records of an audit file as a fixed-column dump",
                   "Exit status: 0 loaded, 1 load or write failed, 2 usage error."};

    CLI::App* decode = tool.add_subcommand("decode", "Prints the readable text of each audio switcher message, one line each.\n");
    decode->add_option("MESSAGE", Decode.Messages, "a switcher message as the audit file holds it")->required();
    pages[decode] = {"decode MESSAGE...", "decode MESSAGE...             show audio switcher messages as readable text",
                     "Exit status: 0 written, 1 write failed, 2 usage error."};

    CLI::App* generate = tool.add_subcommand(
        "generate", "Writes a synthetic audit file for one station day (default 2000 records,\n"
                    "seed 1, 2024-03-15), the same for the same seed on every machine.\n");
    file(generate, "OUTFILE", Generate.Output, "the audit file to write")->required();
    // Range includes both ends, so a day of 0 records is accepted and a negative number is refused
    // by the parser. Its description is emptied for the same reason as in choice().
    generate->add_option("--records", Generate.Records, "records of the day (default 2000)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()).description(""))
        ->type_name("N");
    generate->add_option("--seed", Generate.Seed, "the seed of the generator (default 1)")->type_name("S");
    generate->add_option("--date", Generate.Date, "the day (default 2024-03-15)")
        ->check(isoDateValidator())
        ->type_name("YYYY-MM-DD");
    pages[generate] = {"generate OUTFILE [--records N] [--seed S] [--date YYYY-MM-DD]",
                       "generate OUTFILE [options]    write a synthetic audit file for one day",
                       "Exit status: 0 written, 1 write failed, 2 usage error."};

    CLI::App* zones = tool.add_subcommand(
        "zones",
        "Lists the time zones a station can be set to, farthest west first, one line\n"
        "each with tab-separated fields: key name, bias, daylight bias, daylight start,\n"
        "standard start, display name.\n"
        "Biases are minutes: UTC = local standard time + bias; daylight time adds the\n"
        "daylight bias. A start is Mm.w.d/hh:mm (month; week 1 to 4, or 5 for the last;\n"
        "weekday, 0 = Sunday), or a fixed date yyyy-mm-dd/hh:mm, or - when the zone has\n"
        "no daylight saving time; daylight start is in local standard time, standard\n"
        "start in local daylight time.\n");
    zones->add_option("--year", Zones.Year, "the rules in force in year Y (1 to 9999; default: this year)")
        ->check(CLI::Range(1, 9999).description(""))
        ->type_name("Y");
    pages[zones] = {"zones [--year Y]", "zones [--year Y]              list the time zones with their daylight-saving rules",
                    "Exit status: 0 listed, 1 no time zones available, 2 usage error."};

    CLI::App* templates = tool.add_subcommand(
        "templates", "Lists the report templates of a template file (vxAudit.afb), one line each:\n"
                     "name, transaction types, statuses, channels, data view and cart filter,\n"
                     "separated by tabs. The load message goes to standard error.\n");
    file(templates, "FILE", Templates.File, "the template file")->required();
    pages[templates] = {"templates FILE", "templates FILE                list the report templates of a template file",
                        "Exit status: 0 loaded, 1 load failed, 2 usage error."};

    // ---- report ---------------------------------------------------------------------------------
    CLI::App* report = tool.add_subcommand(
        "report",
        std::string("Writes the report file that the program's save command writes, for one day or,\n"
                    "with --to, for a range of days (a range as padded, tabbed, csv, xlsx or pdf).\n") +
            kDayText +
            "Every day of a range without audit data (no audit file, an empty or unreadable\n"
            "one, or one of other days) is named on standard error (\"No audit data for\n"
            "STATION on MM/DD/YYYY.\"), and under the totals of a workbook; a range shows its\n"
            "progress when standard error is a terminal.\n" +
            kHomeText +
            "Without --output the file gets its usual name (e.g. 031524S7.RPT) in the current\n"
            "folder; -o - writes to standard output. --daily-dir writes one file per day of a\n"
            "range.\n"
            "--format pdf writes the printed report (the program's print layout, on the\n"
            "locale's paper unless --page-size names one: Letter in the US and Canada, A4\n"
            "elsewhere; landscape unless --orientation portrait) for a day or a range. No\n"
            "display is needed.\n"
            "--view takes the name or title of a built-in view or of a user-defined view of\n"
            "the program's view store (vxAuditViews.xml for a day, vxAuditMDViews.xml with\n"
            "--to); the rows are those the view shows, in its order. --where keeps only the\n"
            "rows for which the expression is true, on top of the view's own filter, e.g.\n"
            "  --where \"Status <> 'ok' AND CartNo GLOB '1*'\"\n"
            "It may name the report fields and the store's calculated fields (see the help\n"
            "page User-defined data views).\n"
            "--follow (one day; padded, tabbed or csv) writes the day's rows to standard output,\n"
            "then the rows of the records appended to its audit file as they come, until\n"
            "interrupted (Ctrl+C or SIGTERM; exit status 0).\n"
            "--format xlsx writes an Excel workbook: a sheet per day and a Totals sheet.\n"
            "--station all, or a pattern of the stations' names (* ? [..], any case, e.g.\n"
            "'K*'), writes the report of every station that matches, two at a time, each\n"
            "into a folder named after the station under the folder -o DIR or --daily-dir\n"
            "DIR (default: the current folder), with the usual file names, and writes\n"
            "manifest.json there: every report with its station, days, format, template,\n"
            "filters, time zone rules, rows and SHA-256, and every audit file read with\n"
            "its size, time and SHA-256 (check them with tallyvox-cli verify). A station\n"
            "that fails is named on standard error and the others go on; the exit status\n"
            "is then 1. Not for --format pdf or --follow.\n");
    // One option takes a name, a GUID, the word all or a pattern. The parser knows no stations, so
    // telling these apart and finding the station is left to runReport().
    text(report, "--station", Report.Station, "NAME|GUID|all|PATTERN", "the station, or every station that matches")
        ->required();
    day(report, "--date", Report.Date, "the day, or the first day of a range")->required();
    // Each day is checked by itself. The parser neither compares --to with --date nor measures the
    // range against the 10 years that --force-range is for.
    day(report, "--to", Report.To, "the last day of a range");
    text(report, "--template", Report.Template, "NAME", "the template of the program folder to apply");
    text(report, "--cart-filter", Report.CartFilter, "NAME", "a cart category: only its carts");
    text(report, "--view", Report.View, "NAME", "the data view that shows the rows");
    text(report, "--where", Report.Where, "EXPR", "only the rows for which EXPR is true");
    choice(report, "--format", Report.Format, "padded|tabbed|csv|cbsi|selector|xlsx|pdf", "the file format (default padded)");
    report->add_flag("--header", Report.Header, "begin with the header lines");
    // The parser accepts this with any --format; the "pdf:" in the text informs the user and is
    // not enforced here. The same holds for --page-size and --title.
    choice(report, "--orientation", Report.Orientation, "landscape|portrait", "pdf: the page orientation (default landscape)");
    // kPageSizeNames has to be a list separated by '|', since choice() splits it into the accepted
    // values and shows it as the value name. The affidavit uses it the same way.
    choice(report, "--page-size", Report.PageSize, kPageSizeNames, "pdf: the paper (default: the locale's)");
    text(report, "--title", Report.Title, "TEXT", "pdf: a title of your own in place of the station's");
    file(report, "-o,--output", Report.Output, "the file (- for standard output), or the folder of many stations");
    folder(report, "--daily-dir", Report.DailyDir, "one file per day of the range, in DIR");
    report->add_flag("--suppress-date", Report.SuppressDate, "with --daily-dir: no date in the lines");
    report->add_flag("--show-unknown", Report.ShowUnknown, "show the records of unknown type");
    report->add_flag("--hide-recid", Report.HideRecID, "leave XStudio's record number out of the function");
    report->add_flag("--follow", Report.Follow, "then follow the day's audit file as it grows");
    // The name comes from a constant so that report, find, affidavit and summary spell the option
    // alike.
    report->add_flag(kForceRangeOption, Report.ForceRange, "let a range run over 10 years");
    folder(report, "--home", Report.Home, "the program folder");
    archiveOption(report, Report.Archive);
    pages[report] = {"report --station NAME|GUID|all|PATTERN --date DAY [--to DAY] [OPTIONS]",
                     "report --station S --date DAY [options]\n"
                     "                                write a report file for one day or a range of days",
                     "Exit status: 0 written, 1 something is missing or no data (or a station\n"
                     "failed), 2 usage error."};

    // ---- find -----------------------------------------------------------------------------------
    CLI::App* find = tool.add_subcommand(
        "find",
        std::string("Lists the report rows, over one or more stations and a range of days, whose\n"
                    "cart number matches MASK (four characters: ? or * any character, # any digit;\n"
                    "several masks separated by commas), whose customer number is NO, whose agency\n"
                    "holds TEXT, or whose description holds TEXT (any case). Each row shows the\n"
                    "station, the station's local date and the row as that day's report shows it,\n"
                    "in the station's own time zone; a time in the hour that comes twice when\n"
                    "daylight saving ends is marked (2) in its second pass.\n"
                    "Every station is searched unless --station names some (name or GUID; repeat it).\n"
                    "--template and --cart-filter narrow the rows as they narrow a report.\n") +
            kDayText +
            "Every station day without audit data is named on standard error; a range shows\n"
            "its progress when standard error is a terminal.\n" +
            kOutputConvention);
    // The usage line asks for one of --cart, --customer, --agency and --text, but none is marked
    // as required, because CLI11 would then demand that very one. The parser lets through none or
    // several of them, and runFind() gets whatever was given.
    text(find, "--cart", Find.Cart, "MASK", "carts that match MASK");
    text(find, "--customer", Find.Customer, "NO", "items of the customer number NO");
    text(find, "--agency", Find.Agency, "TEXT", "items whose agency holds TEXT");
    text(find, "--text", Find.Text, "TEXT", "items whose description holds TEXT");
    day(find, "--date", Find.Date, "the first day")->required();
    day(find, "--to", Find.To, "the last day (default: the first)");
    repeated(find, "--station", Find.Stations, "NAME|GUID", "a station to search (repeat it; default: every station)");
    text(find, "--template", Find.Template, "NAME", "the template of the program folder to apply");
    text(find, "--cart-filter", Find.CartFilter, "NAME", "a cart category: only its carts");
    find->add_flag("--show-unknown", Find.ShowUnknown, "show the records of unknown type");
    find->add_flag("--hide-recid", Find.HideRecID, "leave XStudio's record number out of the function");
    choice(find, "--format", Find.Format, "padded|tabbed|csv|json", "the output format (default padded)");
    find->add_flag(kForceRangeOption, Find.ForceRange, "let a range run over 10 years");
    folder(find, "--home", Find.Home, "the program folder");
    archiveOption(find, Find.Archive);
    pages[find] = {"find --cart MASK|--customer NO|--agency TEXT|--text TEXT --date DAY [--to DAY] [OPTIONS]",
                   "find --cart MASK|--customer NO|--agency TEXT|--text TEXT --date DAY [options]\n"
                   "                                where and when items aired, over stations and days",
                   "Exit status: 0 rows found, 1 none found or something is missing, 2 usage error."};

    // ---- affidavit ------------------------------------------------------------------------------
    CLI::App* affidavit = tool.add_subcommand(
        "affidavit",
        std::string("Writes an affidavit of performance: every airing (played carts) of the\n"
                    "customer number NO, or of the agency whose name holds TEXT, at each station\n"
                    "from --date to --to, with the station's local date and time, cart,\n"
                    "description, length and status. Items whose status is not ok did not air as\n"
                    "scheduled and are marked *. The PDF adds totals per station and cart and a\n"
                    "signature block for each station, on the locale's paper unless --page-size\n"
                    "names one; the CSV file has one line per airing.\n"
                    "Every station is searched unless --station names some (repeat it).\n"
                    "A day without audit data for a station (no audit file, an empty or unreadable\n"
                    "one, or one of other days) is named on standard error and in the affidavit:\n"
                    "\"No audit data for STATION on MM/DD/YYYY.\"\n") +
            kDayText + "A range shows its progress when standard error is a terminal.\n" + kOutputConvention);
    text(affidavit, "--customer", Affidavit.Customer, "NO", "the airings of the customer number NO");
    text(affidavit, "--agency", Affidavit.Agency, "TEXT", "the airings of the agency whose name holds TEXT");
    day(affidavit, "--date", Affidavit.Date, "the first day")->required();
    // Required here, unlike in report, find and summary, where a missing --to is allowed.
    day(affidavit, "--to", Affidavit.To, "the last day")->required();
    repeated(affidavit, "--station", Affidavit.Stations, "NAME|GUID", "a station (repeat it; default: every station)");
    // The affidavit has no --format: the ending of this name tells a PDF from a CSV file, and
    // drawsPages() reads it too.
    file(affidavit, "-o,--output", Affidavit.Output, "the affidavit: FILE.pdf or FILE.csv")->required();
    choice(affidavit, "--page-size", Affidavit.PageSize, kPageSizeNames, "pdf: the paper (default: the locale's)");
    affidavit->add_flag(kForceRangeOption, Affidavit.ForceRange, "let a range run over 10 years");
    folder(affidavit, "--home", Affidavit.Home, "the program folder");
    archiveOption(affidavit, Affidavit.Archive);
    pages[affidavit] = {"affidavit --customer NO|--agency TEXT --date DAY --to DAY -o FILE.pdf|FILE.csv [OPTIONS]",
                        "affidavit --customer NO|--agency TEXT --date DAY --to DAY -o FILE.pdf|FILE.csv\n"
                        "                                an affidavit of performance for an advertiser",
                        "Exit status: 0 written, 1 nothing aired or something is missing, 2 usage error."};

    // ---- summary --------------------------------------------------------------------------------
    CLI::App* summary = tool.add_subcommand(
        "summary",
        std::string("The day at a glance: rows per hour and cart category, rows per status, time\n"
                    "on air per category, lateness (RealTime - LogTime: median, 95th percentile,\n"
                    "worst, rows more than 60 s late), automation-off periods and the rows with a\n"
                    "problem, for one day or, with --to, for every day of a range and in total.\n"
                    "The rows are those of the report (the same template and cart filter), so the\n"
                    "counts agree with 'tallyvox-cli report' and with the program's Summary.\n") +
            kDayText + "--format csv writes the table of hours: one line per hour of each day.\n" +
            kOutputConvention);
    // A single station: unlike report, the value name offers neither all nor a pattern.
    text(summary, "--station", Summary.Station, "NAME|GUID", "the station")->required();
    day(summary, "--date", Summary.Date, "the day, or the first day of a range")->required();
    day(summary, "--to", Summary.To, "the last day of a range");
    text(summary, "--template", Summary.Template, "NAME", "the template of the program folder to apply");
    text(summary, "--cart-filter", Summary.CartFilter, "NAME", "a cart category: only its carts");
    choice(summary, "--format", Summary.Format, "text|json|csv", "the output format (default text)");
    summary->add_flag("--show-unknown", Summary.ShowUnknown, "count the records of unknown type");
    summary->add_flag(kForceRangeOption, Summary.ForceRange, "let a range run over 10 years");
    folder(summary, "--home", Summary.Home, "the program folder");
    archiveOption(summary, Summary.Archive);
    pages[summary] = {"summary --station NAME|GUID --date DAY [--to DAY] [OPTIONS]",
                      "summary --station S --date DAY [options]\n"
                      "                                the day at a glance: counts per hour, category and status",
                      "Exit status: 0 written, 1 something is missing or no data, 2 usage error."};

    // ---- demo, verify ---------------------------------------------------------------------------
    CLI::App* demo = tool.add_subcommand(
        "demo", "Makes a ready program folder: a settings file with three stations (Eastern\n"
                "time with daylight saving, Sydney, and Phoenix without daylight saving), cart\n"
                "categories, a template file, and N days (default 14) of generated audit files\n"
                "per station ending on DAY (default today), with N records a day (default 2000).\n"
                "The folder is --home DIR, else the usual program folder (see report --help);\n"
                "the usual folder is made a demo folder only while it holds no settings file.\n");
    folder(demo, "--home", Demo.Home, "the folder to make a demo folder");
    // Both ends count: 1 and 3660 pass, while 0 and 3661 are refused before runDemo() is reached.
    demo->add_option("--days", Demo.Days, "days of audit files (1 to 3660; default 14)")
        ->check(CLI::Range(1, 3660).description(""))
        ->type_name("N");
    day(demo, "--end", Demo.End, "the last day (default today)");
    demo->add_option("--records", Demo.Records, "records a day (0 to 1000000; default 2000)")
        ->check(CLI::Range(0, 1000000).description(""))
        ->type_name("N");
    pages[demo] = {"demo [--home DIR] [--days N] [--end DAY] [--records N]",
                   "demo [--home DIR] [options]   make a ready demo program folder with audit files",
                   "Exit status: 0 made, 1 the folder cannot be written, 2 usage error."};

    CLI::App* verify = tool.add_subcommand(
        "verify",
        "Checks that the reports and audit files a manifest.json of report --station\n"
        "all (or a pattern) lists are unchanged: the size and SHA-256 of every report\n"
        "(named relative to the manifest's folder) and the size, modification time and\n"
        "SHA-256 of every audit file (named relative to that folder too, unless the\n"
        "manifest was written with absolute paths). Prints one line for each file that\n"
        "changed (\"changed\") or is gone (\"missing\"), then a count. A manifest that\n"
        "names a file outside its folder, or is larger than 64 MB, is not read.\n");
    file(verify, "MANIFEST", Verify.Manifest, "the manifest.json")->required();
    pages[verify] = {"verify MANIFEST",
                     "verify MANIFEST               check that the reports and audit files of a\n"
                     "                                manifest.json are unchanged",
                     "Exit status: 0 all unchanged, 1 a file changed or is missing (or the manifest\n"
                     "cannot be read), 2 usage error."};

    // ---- archive --------------------------------------------------------------------------------
    CLI::App* archive = tool.add_subcommand(
        "archive",
        std::string("Keeps the stations' audit days in the group archive: each day whose audit file\n"
                    "is new or changed (size, time or SHA-256) is stored whole, its raw bytes and\n"
                    "its rows, in one transaction that replaces that day, so a second run stores\n"
                    "nothing. A file shorter than the archived one, or damaged when the archived one\n"
                    "is not, is refused and named, and the archived day kept. Without --date, every\n"
                    "day found in the audit folders; a line at the end counts the days new, changed,\n"
                    "unchanged and refused, and the rows stored.\n"
                    "'archive verify' checks every archived day's bytes against their SHA-256 and\n"
                    "against the audit file when it is still there (unchanged, changed, gone).\n"
                    "LOCATION is an SQLite file (made when missing) or a postgresql:// URI; a\n"
                    "password comes from the URI, PGPASSWORD or ~/.pgpass and is never shown.\n") +
            kHomeText + "report, find, summary and affidavit read archived days with --archive.\n");
    archive->add_option("--archive", Archive.Location, "the archive (default: the settings' [Archive] Location)")
        ->type_name("LOCATION");
    // Not marked as required, although the usage line shows it so for storing days: archive verify
    // uses this same option and may go without it.
    text(archive, "--station", Archive.Station, "NAME|GUID|all|PATTERN", "the station, or every station that matches");
    day(archive, "--date", Archive.Date, "the first day (default: every day in the audit folders)");
    day(archive, "--to", Archive.To, "the last day");
    folder(archive, "--home", Archive.Home, "the program folder");
    // A subcommand of archive, separate from the tool's own verify command for manifests, which
    // can share the name because it has another parent.
    CLI::App* archiveVerify = archive->add_subcommand("verify", "Checks the archived days (of --station only, when given).\n");
    // verify has no options of its own besides help. Falling through lets "archive verify
    // --station S" find --station on archive and fill the same Archive fields; without it the
    // option would be an unknown one.
    archiveVerify->fallthrough(true);
    // None or one: plain archive stores days, archive verify checks them. This replaces the rule
    // of exactly one that holds for the tool.
    archive->require_subcommand(0, 1);
    // make_help() puts "Usage: " and the tool's name before the first line only, so the second
    // line brings the name itself, behind seven spaces, the width of "Usage: ".
    pages[archive] = {"archive [--archive LOCATION] --station NAME|GUID|all|PATTERN [--date DAY [--to DAY]]\n"
                      "       tallyvox-cli archive verify [--archive LOCATION] [--station NAME|GUID]",
                      "archive --station S [options]\n"
                      "                                keep the stations' audit days in the group archive\n"
                      "archive verify [options]      check the archived days against their SHA-256 and files",
                      "Exit status: 0 done (verify: every day intact), 1 a day failed (verify: a day is\n"
                      "corrupt), 2 usage error."};
    // The Brief is empty because the tool's list never reaches a nested command; its line stands
    // in the Brief of archive.
    pages[archiveVerify] = {"archive verify [--archive LOCATION] [--station NAME|GUID]", "",
                            "Exit status: 0 every day intact, 1 a day is corrupt, 2 usage error."};

    pages[&tool].Exit = "Exit status: 0 done, 1 the command failed, 2 usage error.";
    // An option that a command does not know is an error of that command and is not tried on the
    // tool. The loop reaches direct subcommands only, so archive verify still falls through to
    // archive, and the search ends there.
    for (CLI::App* sub : tool.get_subcommands({}))
        sub->fallthrough(false);
    archiveVerify->fallthrough(true);
}

// Returns the exit status to end with when nothing is left to run: help or version printed, or a
// usage error. Returns -1 when run() may follow, a value outside the statuses 0 to 2 that the help
// pages name.
int CommandLine::parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Cleared first, so that after a help request or a failed parse run() does not start the
    // command of an earlier call and drawsPages() answers false.
    m_command.clear();
    // Help that was not asked for goes to err, behind the message, so standard output stays empty
    // for whoever reads it.
    if (args.empty()) {
        err << "tallyvox-cli: no command given\n" << help("");
        return kExitUsage;
    }
    const std::string& first = args.front();
    // help is not a subcommand in define(), so it has to be caught before the check for unknown
    // commands. Only the bare word takes a command after it: "help report" prints the page of
    // report, "--help report" that of the tool.
    if (first == "--help" || first == "-h" || first == "help") {
        out << help(args.size() > 1 && first == "help" ? args[1] : "");
        return kExitOk;
    }
    // Known only as the first argument: in "report --version" it reaches CLI11 as an option that
    // report does not have.
    if (first == "--version") {
        out << kToolName << " " << TALLYVOX_VERSION << "\n";
        return kExitOk;
    }
    // Gives a mistyped command a message of its own before CLI11 sees it. An empty first argument
    // counts as an unknown command as well; one that starts with a dash is left to CLI11.
    if (first.empty() || first[0] != '-') {
        bool known = false;
        for (const CLI::App* sub : m_app->get_subcommands({}))
            known = known || sub->get_name() == first;
        if (!known)
            return usageError(err, "", "unknown command " + first);
    }
    // CLI11's parse() for a vector takes the arguments from the back, so they have to be in
    // reverse order: report --date today is passed as today, --date, report. It also consumes the
    // vector, hence a copy.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        m_app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError and so has to be caught before it, or a request for
        // help would count as a usage error. CLI11 passes help() on to the subcommand that was
        // parsed, so "report --help" prints the page of report although the tool is asked.
        out << m_app->help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // CLI11 records a command before it reads the command's options, so a bad option of find
        // still yields the name find here. An error ahead of any command yields an empty name.
        return usageError(err, helpCommandOf(*m_app), e.what());
    }
    // For "archive verify" this is archive, since only direct subcommands of the tool are looked
    // at; the nested command is found through Archive.Verify below.
    m_command = helpCommandOf(*m_app);
    // The count tells a title given as an empty text from no title at all, which the text alone
    // could not.
    if (m_command == "report")
        Report.TitleGiven = m_app->get_subcommand("report")->get_option("--title")->count() > 0;
    // Set on each successful parse of archive, to true or false. runArchive() serves both forms,
    // and this field tells it which was asked for.
    if (m_command == "archive")
        Archive.Verify = m_app->get_subcommand("archive")->get_subcommand("verify")->parsed();
    return -1;
}

std::string CommandLine::help(const std::string& command) const
{
    // CLI11 would hand this call on to a parsed subcommand; parse() asks with an empty name before
    // it has parsed anything in that call.
    if (command.empty())
        return m_app->help();
    // Searches the direct subcommands, so "help verify" shows the command that checks a manifest,
    // not archive verify. An unknown name falls through to the call below instead of an error.
    for (const CLI::App* sub : m_app->get_subcommands({}))
        if (sub->get_name() == command)
            return sub->help(kToolName);
    return m_app->help();
}

// Tells whether the parsed command writes a PDF. It relies on m_command and the option fields, so
// before a parse() that returned -1 the answer is false.
bool CommandLine::drawsPages() const
{
    if (m_command == "report")
        return Report.Format == "pdf";
    // The length is tested first because size() - 4 would wrap around for a shorter name and
    // substr() would throw. "spots.PDF" has 9 characters, substr(5) gives ".PDF", and the
    // comparison without case accepts it. Unlike --format, the name is free text, so its case
    // cannot be relied on.
    if (m_command == "affidavit")
        return Affidavit.Output.size() >= 4 &&
               compareTextNoCase(Affidavit.Output.substr(Affidavit.Output.size() - 4), ".pdf") == 0;
    return false;
}

// Hands the filled fields to the function of the parsed command and returns that function's exit
// status. The names compared here have to be spelled as in the add_subcommand() calls of define().
int CommandLine::run(std::ostream& out, std::ostream& err)
{
    if (m_command == "dump")
        return runDump(Dump, out, err);
    if (m_command == "decode")
        return runDecode(Decode, out, err);
    if (m_command == "generate")
        return runGenerate(Generate, out, err);
    if (m_command == "zones")
        return runZones(Zones, out, err);
    if (m_command == "templates")
        return runTemplates(Templates, out, err);
    if (m_command == "report")
        return runReport(Report, out, err);
    if (m_command == "find")
        return runFind(Find, out, err);
    if (m_command == "affidavit")
        return runAffidavit(Affidavit, out, err);
    if (m_command == "summary")
        return runSummary(Summary, out, err);
    if (m_command == "demo")
        return runDemo(Demo, out, err);
    if (m_command == "verify")
        return runVerify(Verify, out, err);
    if (m_command == "archive")
        return runArchive(Archive, out, err);
    // Reached when m_command is empty, because parse() was not called or did not return -1, and
    // also for a command that define() knows but that has no branch above.
    return usageError(err, "", "no command given");
}

} // namespace tvx::cli

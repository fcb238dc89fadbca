// The parser of tallyvox-cli: every command's options in both forms, bad
// values, and the exit status of each outcome.

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "cli/CommandLine.h"

namespace tvx::cli {
namespace {

// One row of the table: the arguments as parse takes them, without a program name, and what must
// come of them. The fields after Command have defaults, so a help row can stop there, while a
// usage-error row writes {} for Parsed to reach ErrorHas. Exit takes one of three values in the
// table: -1 when a command is to run, 0 for help and 2 for a usage error.
struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores, or GoogleTest rejects the suite.
    const char* Name;
    std::vector<std::string> Args;
    int Exit;                                   // -1: the command runs
    std::string Command;                        // the command that runs
    // Looks at the options that matter to the row. An empty function means that the command's name
    // is all there is to compare.
    std::function<bool(const CommandLine&)> Parsed = {};
    std::string ErrorHas = {};                  // on standard error, for a usage error
};

// The fixture holds no state. Each row builds its own CommandLine in the test body, so options
// parsed for one row can't show up in the next.
class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

// Runs one row through parse and then checks by status: the parsed options for -1, the error text
// for 2, the usage text for 0. A new kind of outcome needs a branch of its own, as otherwise its
// status alone is compared.
TEST_P(CommandLineParse, GivesTheOptionsOrTheExitStatus)
{
    const ParseCase& c = GetParam();
    CommandLine commandLine;
    std::ostringstream out, err;
    // EXPECT rather than ASSERT: after a wrong status the checks below still run and show what was
    // parsed or printed. The error text is added to the failure because it usually names the
    // option that was refused.
    EXPECT_EQ(commandLine.parse(c.Args, out, err), c.Exit) << err.str();
    // A command line that is accepted leaves standard error empty, so a warning printed by parse
    // would fail these rows too.
    if (c.Exit < 0) {
        EXPECT_EQ(commandLine.command(), c.Command);
        EXPECT_TRUE(err.str().empty()) << err.str();
        // Calling an empty std::function throws std::bad_function_call, so rows without a check
        // are skipped here.
        if (c.Parsed)
            EXPECT_TRUE(c.Parsed(commandLine));
    }
    // A usage error writes to standard error alone, so output sent to a file or a pipe doesn't get
    // mixed with the message.
    if (c.Exit == 2) {
        EXPECT_TRUE(out.str().empty());
        // rfind with position 0 can match at the very start only, which makes it a test for a
        // prefix: the message has to open with the tool's name.
        EXPECT_EQ(err.str().rfind("tallyvox-cli: ", 0), 0u) << err.str();
        // ErrorHas is searched for anywhere in the message, so the wording around it can change
        // without touching the table.
        EXPECT_NE(err.str().find(c.ErrorHas), std::string::npos) << err.str();
    }
    // Help that was asked for goes to standard output. Every row with status 0 must print a usage
    // text, which is why --version has a test of its own below.
    if (c.Exit == 0)
        EXPECT_EQ(out.str().rfind("Usage: tallyvox-cli", 0), 0u) << out.str();
}

// The rows are grouped by command and mix both ways to give a value, "--date x" and "--date=x".
// They also fix rules that are easy to lose: a value may start with a dash ("-3" as a day,
// "-live-" as a text), the last --station of a report wins (A then B gives B), whereas find
// collects its stations in order (A, then "B C"). For affidavit, drawsPages follows the output's
// name: a.pdf draws pages, a.CSV doesn't, whatever the case of the extension.
const ParseCase kCases[] = {
    // report: both forms, every option
    {"report_space_form", {"report", "--station", "KTVX", "--date", "2026-12-15"}, -1, "report",
     [](const CommandLine& l) { return l.Report.Station == "KTVX" && l.Report.Date == "2026-12-15" && l.Report.Format == "padded"; }},
    {"report_equals_form", {"report", "--station=KTVX", "--date=2026-12-17", "--to=today", "--format=csv", "-o", "-"}, -1, "report",
     [](const CommandLine& l) { return l.Report.Date == "2026-12-17" && l.Report.To == "today" && l.Report.Format == "csv" && l.Report.Output == "-"; }},
    {"report_every_option",
     {"report", "--station", "all", "--date", "-3", "--to", "yesterday", "--template", "Spots Only", "--cart-filter", "Music",
      "--view", "Rows", "--where", "Status <> 'ok'", "--format", "xlsx", "--header", "--daily-dir", "d", "--suppress-date",
      "--show-unknown", "--hide-recid", "--force-range", "--home", "h"},
     -1, "report",
     [](const CommandLine& l) {
         // Binding the options by reference keeps the long condition below readable. The lambda
         // captures nothing, so it sees just the CommandLine handed to it.
         const ReportOptions& r = l.Report;
         // The date "-3" must arrive as a value and not be taken for an option. Follow and
         // TitleGiven have to stay false because the arguments name neither --follow nor --title,
         // so a flag set by a neighbouring option would show here.
         return r.Date == "-3" && r.Template == "Spots Only" && r.CartFilter == "Music" && r.View == "Rows" &&
                r.Where == "Status <> 'ok'" && r.Header && r.DailyDir == "d" && r.SuppressDate && r.ShowUnknown &&
                r.HideRecID && r.ForceRange && r.Home == "h" && !r.Follow && !r.TitleGiven;
     }},
    {"report_pdf_options", {"report", "--station", "K", "--date", "today", "--format", "pdf", "--orientation=portrait",
                            "--page-size", "a4", "--title", ""}, -1, "report",
     [](const CommandLine& l) { return l.Report.Orientation == "portrait" && l.Report.PageSize == "a4" && l.Report.TitleGiven && l.drawsPages(); }},
    {"report_follow", {"report", "--station", "K", "--date", "today", "--follow"}, -1, "report",
     [](const CommandLine& l) { return l.Report.Follow && !l.drawsPages(); }},
    {"report_last_of_a_repeated_option", {"report", "--station", "A", "--station", "B", "--date", "today"}, -1, "report",
     [](const CommandLine& l) { return l.Report.Station == "B"; }},
    {"report_bad_format", {"report", "--station", "K", "--date", "today", "--format", "xml"}, 2, "", {}, "--format: xml not in"},
    {"report_bad_page_size", {"report", "--station", "K", "--date", "today", "--page-size=a3"}, 2, "", {}, "--page-size"},
    {"report_bad_orientation", {"report", "--station", "K", "--date", "today", "--orientation", "sideways"}, 2, "", {}, "--orientation"},
    {"report_bad_day", {"report", "--station", "K", "--date", "2026-02-30"}, 2, "", {}, "--date: 2026-02-30 is not a day"},
    {"report_no_station", {"report", "--date", "today"}, 2, "", {}, "--station is required"},
    {"report_value_missing", {"report", "--station", "K", "--date"}, 2, "", {}, "--date"},
    {"report_unknown_option", {"report", "--station", "K", "--date", "today", "--colour"}, 2, "", {}, "--colour"},
    {"report_help", {"report", "--help"}, 0, ""},
    {"report_help_among_others", {"report", "--station", "K", "-h"}, 0, ""},

    // find
    {"find_repeated_stations", {"find", "--cart=3###", "--date", "2026-12-01", "--station", "A", "--station=B C", "--format", "json"}, -1, "find",
     [](const CommandLine& l) { return l.Find.Cart == "3###" && l.Find.Stations == std::vector<std::string>{"A", "B C"} && l.Find.Format == "json"; }},
    {"find_text_starting_with_a_dash", {"find", "--text", "-live-", "--date", "today", "--hide-recid", "--show-unknown"}, -1, "find",
     [](const CommandLine& l) { return l.Find.Text == "-live-" && l.Find.HideRecID && l.Find.ShowUnknown; }},
    {"find_bad_format", {"find", "--cart", "1###", "--date", "today", "--format", "xlsx"}, 2, "", {}, "--format"},
    {"find_no_date", {"find", "--cart", "1###"}, 2, "", {}, "--date is required"},

    // affidavit, summary
    {"affidavit", {"affidavit", "--customer", "COKE01", "--date", "2026-12-01", "--to=2026-12-15", "-o", "a.pdf", "--page-size=letter"}, -1, "affidavit",
     [](const CommandLine& l) { return l.Affidavit.Customer == "COKE01" && l.Affidavit.PageSize == "letter" && l.drawsPages(); }},
    {"affidavit_csv", {"affidavit", "--agency", "McCann", "--date", "today", "--to", "today", "--output=a.CSV", "--station", "K"}, -1, "affidavit",
     [](const CommandLine& l) { return l.Affidavit.Agency == "McCann" && !l.drawsPages() && l.Affidavit.Stations.size() == 1; }},
    {"affidavit_needs_to", {"affidavit", "--customer", "C", "--date", "today", "-o", "a.csv"}, 2, "", {}, "--to is required"},
    {"summary", {"summary", "--station", "K", "--date", "today", "--format=json", "--show-unknown"}, -1, "summary",
     [](const CommandLine& l) { return l.Summary.Format == "json" && l.Summary.ShowUnknown; }},
    {"summary_bad_format", {"summary", "--station", "K", "--date", "today", "--format", "pdf"}, 2, "", {}, "--format"},

    // the file commands
    {"dump", {"dump", "x.ADT", "-o", "x.txt"}, -1, "dump", [](const CommandLine& l) { return l.Dump.Input == "x.ADT" && l.Dump.Output == "x.txt"; }},
    {"dump_two_files", {"dump", "a", "b"}, 2, "", {}, "b"},
    {"dump_no_file", {"dump"}, 2, "", {}, "AUDITFILE is required"},
    {"decode", {"decode", "x4G081", "x4G082"}, -1, "decode", [](const CommandLine& l) { return l.Decode.Messages.size() == 2; }},
    {"generate", {"generate", "g.adt", "--records=10", "--seed", "7", "--date", "2025-01-02"}, -1, "generate",
     [](const CommandLine& l) { return l.Generate.Records == 10 && l.Generate.Seed == 7 && l.Generate.Date == "2025-01-02"; }},
    {"generate_bad_count", {"generate", "g.adt", "--records", "many"}, 2, "", {}, "--records"},
    {"generate_negative_count", {"generate", "g.adt", "--records", "-1"}, 2, "", {}, "--records"},
    {"generate_bad_date", {"generate", "g.adt", "--date", "2024-02-30"}, 2, "", {}, "--date"},
    {"zones", {"zones", "--year=2006"}, -1, "zones", [](const CommandLine& l) { return l.Zones.Year == 2006; }},
    {"zones_year_out_of_range", {"zones", "--year", "0"}, 2, "", {}, "--year"},
    {"templates", {"templates", "vxAudit.afb"}, -1, "templates", [](const CommandLine& l) { return l.Templates.File == "vxAudit.afb"; }},
    {"verify", {"verify", "m.json"}, -1, "verify", [](const CommandLine& l) { return l.Verify.Manifest == "m.json"; }},
    {"verify_option", {"verify", "--deep", "m.json"}, 2, "", {}, "--deep"},
    {"demo_default_folder", {"demo"}, -1, "demo", [](const CommandLine& l) { return l.Demo.Home.empty() && l.Demo.Days == 14 && l.Demo.Records == 2000; }},
    {"demo", {"demo", "--home=d", "--days", "2", "--end", "2019-11-03", "--records=50"}, -1, "demo",
     [](const CommandLine& l) { return l.Demo.Home == "d" && l.Demo.Days == 2 && l.Demo.End == "2019-11-03" && l.Demo.Records == 50; }},
    {"demo_days_out_of_range", {"demo", "--days", "0"}, 2, "", {}, "--days"},

    // archive
    {"archive", {"archive", "--archive=a.sqlite", "--station", "all", "--date", "2026-12-01", "--to", "today"}, -1, "archive",
     [](const CommandLine& l) { return l.Archive.Location == "a.sqlite" && l.Archive.Station == "all" && !l.Archive.Verify; }},
    {"archive_verify", {"archive", "verify", "--archive", "postgresql://u@h/db", "--station", "K"}, -1, "archive",
     [](const CommandLine& l) { return l.Archive.Verify && l.Archive.Location == "postgresql://u@h/db" && l.Archive.Station == "K"; }},
    {"archive_options_before_verify", {"archive", "--archive", "a.sqlite", "verify"}, -1, "archive",
     [](const CommandLine& l) { return l.Archive.Verify && l.Archive.Location == "a.sqlite"; }},
    {"archive_on_the_queries", {"find", "--cart", "1###", "--date", "today", "--archive=x.sqlite"}, -1, "find",
     [](const CommandLine& l) { return l.Find.Archive == "x.sqlite"; }},
    {"archive_bad_day", {"archive", "--station", "all", "--date", "soon"}, 2, "", {}, "--date"},

    // the tool itself
    {"no_command", {}, 2, "", {}, ""},
    {"unknown_command", {"frobnicate"}, 2, "", {}, "unknown command frobnicate"},
    {"help", {"--help"}, 0, ""},
    {"help_command", {"help", "find"}, 0, ""},
};

// Makes one test of each row and names it after the row, for example
// Commands/CommandLineParse.GivesTheOptionsOrTheExitStatus/report_space_form, so a single row can
// be picked with --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Commands, CommandLineParse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.Name); });

// Asks for each command's help directly, without parsing anything, and compares the parts that the
// commands share.
TEST(CommandLineHelp, EveryCommandHasOneLayoutWithItsExitStatuses)
{
    // Being const, the object also shows that help can be called without changing any parsed
    // state.
    const CommandLine commandLine;
    // The names are written out by hand: a new command has to be added here to have its help
    // checked.
    for (const char* command : {"dump", "decode", "generate", "zones", "templates", "report", "find", "affidavit", "summary",
                                "demo", "verify", "archive"}) {
        const std::string help = commandLine.help(command);
        EXPECT_EQ(help.rfind(std::string("Usage: tallyvox-cli ") + command, 0), 0u) << help;
        // The exact line breaks and spacing are compared, so the options must start on the line
        // after the heading, with -h,--help as the first of them.
        EXPECT_NE(help.find("\nOptions:\n  -h,--help"), std::string::npos) << help;
        EXPECT_NE(help.find("\nExit status: 0 "), std::string::npos) << help;
        // The status named here is the one that the usage-error rows above expect from parse, so
        // the two have to change together.
        EXPECT_NE(help.find("2 usage error."), std::string::npos) << help;
    }
    // A range is written as PDF too, and the help says so.
    EXPECT_NE(commandLine.help("report").find("a range as padded, tabbed, csv, xlsx or pdf"), std::string::npos);
}

// Runs --version through parse. It ends with status 0 as help does, but prints no usage text.
TEST(CommandLineHelp, VersionIsTheBuildsVersion)
{
    CommandLine commandLine;
    std::ostringstream out, err;
    EXPECT_EQ(commandLine.parse({"--version"}, out, err), 0);
    // The whole output is compared, so nothing but this one line may be printed. The first literal
    // is made a std::string because two character arrays can't be joined with +.
    EXPECT_EQ(out.str(), std::string("tallyvox-cli ") + TALLYVOX_VERSION + "\n");
}

} // namespace
} // namespace tvx::cli

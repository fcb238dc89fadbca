// tallyvox-cli: the command-line side of Tallyvox, for scripts and nightly jobs.

#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/AffidavitCommand.h"
#include "cli/DemoCommand.h"
#include "cli/FindCommand.h"
#include "cli/PrintBuild.h"
#include "cli/ReportCommand.h"
#include "cli/StandardOutput.h"
#include "cli/SummaryCommand.h"
#include "cli/TemplatesCommand.h"
#include "cli/VerifyCommand.h"
#include "cli/ZonesCommand.h"

namespace {

const char* const kHelp =
    "Usage: tallyvox-cli COMMAND [ARGS]\n"
    "Tallyvox reads the daily audit files of XStudio, DCS and Maestro playout automation.\n"
    "\n"
    "Commands:\n"
    "  dump AUDITFILE [-o OUTFILE]   write the records of an audit file as a fixed-column dump\n"
    "  decode MESSAGE...             show audio switcher messages as readable text\n"
    "  generate OUTFILE [options]    write a synthetic audit file for one day\n"
    "  zones [--year Y]              list the time zones with their daylight-saving rules\n"
    "  templates FILE                list the report templates of a template file\n"
    "  report --station S --date DAY [options]\n"
    "                                write a report file for one day or a range of days\n"
    "  find --cart MASK|--customer NO|--agency TEXT|--text TEXT --date DAY [options]\n"
    "                                where and when items aired, over stations and days\n"
    "  affidavit --customer NO|--agency TEXT --date DAY --to DAY -o FILE.pdf|FILE.csv\n"
    "                                an affidavit of performance for an advertiser\n"
    "  summary --station S --date DAY [options]\n"
    "                                the day at a glance: counts per hour, category and status\n"
    "  demo --home DIR [options]     make a ready demo program folder with audit files\n"
    "  verify MANIFEST               check that the reports and audit files of a\n"
    "                                manifest.json are unchanged\n"
    "\n"
    "tallyvox-cli COMMAND --help shows the options of a command.\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace tvx::cli;
    std::ios::sync_with_stdio(false);
    // Past a file size limit a write fails with EFBIG and is told like a
    // full disk, rather than the process being killed without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    StandardOutputBuffer outBuffer(STDOUT_FILENO);
    std::ostream out(&outBuffer);
    if (argc < 2) {
        std::cerr << kHelp;
        return kExitUsage;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        out << kHelp;
        return finishStandardOutput(out, std::cerr, kExitOk);
    }
    if (command == "--version") {
        out << "tallyvox-cli " << TALLYVOX_VERSION << "\n";
        return finishStandardOutput(out, std::cerr, kExitOk);
    }
#if !defined(TALLYVOX_HAVE_PDF)
    if (needsPrintBuild(command, args)) {
        const std::string problem = runInPrintBuild(argv); // returns only when it could not start
        std::cerr << "tallyvox-cli: " << problem << "\n";
        return kExitFailed;
    }
#endif
    int rc;
    if (command == "dump")
        rc = runDump(args, out, std::cerr);
    else if (command == "decode")
        rc = runDecode(args, out, std::cerr);
    else if (command == "generate")
        rc = runGenerate(args, out, std::cerr);
    else if (command == "zones")
        rc = runZones(args, out, std::cerr);
    else if (command == "templates")
        rc = runTemplates(args, out, std::cerr);
    else if (command == "report")
        rc = runReport(args, out, std::cerr);
    else if (command == "find")
        rc = runFind(args, out, std::cerr);
    else if (command == "affidavit")
        rc = runAffidavit(args, out, std::cerr);
    else if (command == "summary")
        rc = runSummary(args, out, std::cerr);
    else if (command == "demo")
        rc = runDemo(args, out, std::cerr);
    else if (command == "verify")
        rc = runVerify(args, out, std::cerr);
    else {
        std::cerr << "tallyvox-cli: unknown command " << command << "\n" << kHelp;
        return kExitUsage;
    }
    return finishStandardOutput(out, std::cerr, rc);
}

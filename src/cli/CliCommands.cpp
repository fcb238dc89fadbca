#include "cli/CliCommands.h"

#include <charconv>

#include "core/engine/AuditDump.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/util/DateTime.h"
#include "core/util/FileUtil.h"

namespace tvx::cli {

namespace {

const char* const kDumpHelp =
    "Usage: tallyvox-cli dump AUDITFILE [-o OUTFILE]\n"
    "Loads an audit file and writes its records as a fixed-column dump, to OUTFILE\n"
    "or to standard output (no -o, or -o -). The load message goes to standard error.\n"
    "Exit status: 0 loaded, 1 load or write failed, 2 usage error.\n";
const char* const kDecodeHelp =
    "Usage: tallyvox-cli decode MESSAGE...\n"
    "Prints the readable text of each audio switcher message, one line each.\n";
const char* const kGenerateHelp =
    "Usage: tallyvox-cli generate OUTFILE [--records N] [--seed S] [--date YYYY-MM-DD]\n"
    "Writes a synthetic audit file for one station day (default 2000 records,\n"
    "seed 1, 2024-03-15), the same for the same seed on every machine.\n";

bool isHelp(const std::string& a) { return a == "--help" || a == "-h"; }


template <class T>
bool parseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

} // namespace

int runDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (isHelp(a)) {
            out << kDumpHelp;
            return kExitOk;
        }
        if (a == "-o" || a == "--output") {
            if (++i >= args.size())
                return usageError(err, kDumpHelp, "-o needs a file name");
            output = args[i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usageError(err, kDumpHelp, "unknown option " + a);
        } else if (input.empty()) {
            input = a;
        } else {
            return usageError(err, kDumpHelp, "one audit file only");
        }
    }
    if (input.empty())
        return usageError(err, kDumpHelp, "no audit file given");

    AuditEngine audit;
    AuditRecordArray records;
    std::string message;
    const bool loaded = audit.loadAuditFile(records, input, message);
    err << message << "\n";
    if (!loaded)
        return kExitFailed;
    if (output.empty() || output == "-") {
        out << auditDumpText(records);
        return out.good() ? kExitOk : kExitFailed;
    }
    std::string error;
    if (!writeFileAtomically(output, auditDumpText(records), &error))
        return commandFailed(err, error);
    return kExitOk;
}

int runDecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return usageError(err, kDecodeHelp, "no message given");
    if (args.size() == 1 && isHelp(args[0])) {
        out << kDecodeHelp;
        return kExitOk;
    }
    AuditEngine audit;
    for (const std::string& m : args)
        out << audit.decodeSwitcherMessage(m) << "\n";
    return kExitOk;
}

int runGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    AuditGeneratorOptions options;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (isHelp(a)) {
            out << kGenerateHelp;
            return kExitOk;
        }
        const bool takesValue = a == "--records" || a == "--seed" || a == "--date";
        if (takesValue && i + 1 >= args.size())
            return usageError(err, kGenerateHelp, a + " needs a value");
        if (a == "--records") {
            if (!parseNumber(args[++i], options.Records) || options.Records < 0)
                return usageError(err, kGenerateHelp, "--records needs a count of 0 or more");
        } else if (a == "--seed") {
            if (!parseNumber(args[++i], options.Seed))
                return usageError(err, kGenerateHelp, "--seed needs a whole number");
        } else if (a == "--date") {
            if (!parseIsoDate(args[++i], options.Year, options.Month, options.Day))
                return usageError(err, kGenerateHelp, "--date needs a date as YYYY-MM-DD");
        } else if (!a.empty() && a[0] == '-') {
            return usageError(err, kGenerateHelp, "unknown option " + a);
        } else if (output.empty()) {
            output = a;
        } else {
            return usageError(err, kGenerateHelp, "one output file only");
        }
    }
    if (output.empty())
        return usageError(err, kGenerateHelp, "no output file given");

    AuditFileWriter writer;
    for (const RawAuditRecord& r : generateAuditRecords(options))
        writer.add(r);
    std::string message;
    if (!writer.save(output, message)) {
        err << "tallyvox-cli: " << message << "\n";
        return kExitFailed;
    }
    err << options.Records << " records; " << message << "\n";
    return kExitOk;
}

int usageError(std::ostream& err, const char* help, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n" << help;
    return kExitUsage;
}

int commandFailed(std::ostream& err, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n";
    return kExitFailed;
}

} // namespace tvx::cli

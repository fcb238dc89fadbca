#include "cli/CliCommands.h"

#include <charconv>

#include "core/engine/AuditDump.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/CCCAudit.h"
#include "core/util/DateTime.h"

namespace tvx::cli {

namespace {

const char* const kDumpHelp =
    "Usage: tallyvox-cli dump AUDITFILE [-o OUTFILE]\n"
    "Loads an audit file and writes its records as a fixed-column dump, to OUTFILE\n"
    "or to standard output. The load message goes to standard error.\n"
    "Exit status: 0 loaded, 1 load or write failed, 2 usage error.\n";
const char* const kDecodeHelp =
    "Usage: tallyvox-cli decode MESSAGE...\n"
    "Prints the readable text of each audio switcher message, one line each.\n";
const char* const kGenerateHelp =
    "Usage: tallyvox-cli generate OUTFILE [--records N] [--seed S] [--date YYYY-MM-DD]\n"
    "Writes a synthetic audit file for one station day (default 2000 records,\n"
    "seed 1, 2024-03-15), the same for the same seed on every machine.\n";

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

int Usage(std::ostream& err, const char* help, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n" << help;
    return kExitUsage;
}

template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

} // namespace

int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelp(a)) {
            out << kDumpHelp;
            return kExitOk;
        }
        if (a == "-o" || a == "--output") {
            if (++i >= args.size())
                return Usage(err, kDumpHelp, "-o needs a file name");
            output = args[i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage(err, kDumpHelp, "unknown option " + a);
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage(err, kDumpHelp, "one audit file only");
        }
    }
    if (input.empty())
        return Usage(err, kDumpHelp, "no audit file given");

    TvxCCCAudit audit;
    TAuditRecordArray records;
    std::string message;
    const bool loaded = audit.LoadAuditFile(records, input, message);
    err << message << "\n";
    if (!loaded)
        return kExitFailed;
    if (output.empty()) {
        out << AuditDumpText(records);
        return out.good() ? kExitOk : kExitFailed;
    }
    if (!audit.DumpAuditRecords(records, output)) {
        err << "tallyvox-cli: cannot write " << output << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

int RunDecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return Usage(err, kDecodeHelp, "no message given");
    if (args.size() == 1 && IsHelp(args[0])) {
        out << kDecodeHelp;
        return kExitOk;
    }
    TvxCCCAudit audit;
    for (const std::string& m : args)
        out << audit.DecodeSwMsg(m) << "\n";
    return kExitOk;
}

int RunGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TAuditGeneratorOptions options;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelp(a)) {
            out << kGenerateHelp;
            return kExitOk;
        }
        const bool takesValue = a == "--records" || a == "--seed" || a == "--date";
        if (takesValue && i + 1 >= args.size())
            return Usage(err, kGenerateHelp, a + " needs a value");
        if (a == "--records") {
            if (!ParseNumber(args[++i], options.Records) || options.Records < 0)
                return Usage(err, kGenerateHelp, "--records needs a count of 0 or more");
        } else if (a == "--seed") {
            if (!ParseNumber(args[++i], options.Seed))
                return Usage(err, kGenerateHelp, "--seed needs a whole number");
        } else if (a == "--date") {
            if (!ParseIsoDate(args[++i], options.Year, options.Month, options.Day))
                return Usage(err, kGenerateHelp, "--date needs a date as YYYY-MM-DD");
        } else if (!a.empty() && a[0] == '-') {
            return Usage(err, kGenerateHelp, "unknown option " + a);
        } else if (output.empty()) {
            output = a;
        } else {
            return Usage(err, kGenerateHelp, "one output file only");
        }
    }
    if (output.empty())
        return Usage(err, kGenerateHelp, "no output file given");

    TAuditFileWriter writer;
    for (const TRawAuditRecord& r : GenerateAuditRecords(options))
        writer.Add(r);
    std::string message;
    if (!writer.Save(output, message)) {
        err << "tallyvox-cli: " << message << "\n";
        return kExitFailed;
    }
    err << options.Records << " records; " << message << "\n";
    return kExitOk;
}

} // namespace tvx::cli

/*
 * Carries out the dump, decode and generate commands and holds the two helpers that word a failure
 * and give its exit code. Each command hands its options to the audit engine, the generator or the
 * file writer. What the engine or the writer says about a file goes to err, so out carries only
 * data.
 */
#include "cli/CliCommands.h"

#include "core/engine/AuditDump.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditGenerator.h"
#include "core/util/DateTime.h"
#include "core/util/FileUtil.h"

namespace tvx::cli {

int runDump(const DumpOptions& options, std::ostream& out, std::ostream& err)
{
    AuditEngine audit;
    AuditRecordArray records;
    std::string message;
    if (!audit.loadAuditFile(records, options.Input, message))
        return commandFailed(err, message);
    // The load message goes to err, so that a dump sent to out can be piped on without it.
    err << message << "\n";
    if (options.Output.empty() || options.Output == "-") {
        out << auditDumpText(records);
        // A failed write to out shows only in the stream's state; it gives kExitFailed without a
        // message.
        return out.good() ? kExitOk : kExitFailed;
    }
    std::string error;
    if (!writeFileAtomically(options.Output, auditDumpText(records), &error))
        return commandFailed(err, error);
    return kExitOk;
}

int runDecode(const DecodeOptions& options, std::ostream& out, std::ostream&)
{
    AuditEngine audit;
    for (const std::string& m : options.Messages)
        out << audit.decodeSwitcherMessage(m) << "\n";
    return kExitOk;
}

int runGenerate(const GenerateOptions& options, std::ostream&, std::ostream& err)
{
    AuditGeneratorOptions generator;
    generator.Records = options.Records;
    generator.Seed = options.Seed;
    // Only a written date is taken here; "today" and -N belong to parseDay, which this command
    // does not use.
    if (!parseIsoDate(options.Date, generator.Year, generator.Month, generator.Day))
        return usageError(err, "generate", "--date needs a date as YYYY-MM-DD");
    AuditFileWriter writer;
    for (const RawAuditRecord& r : generateAuditRecords(generator))
        writer.add(r);
    std::string message;
    if (!writer.save(options.Output, message))
        return commandFailed(err, message);
    err << generator.Records << " records; " << message << "\n";
    return kExitOk;
}

int usageError(std::ostream& err, const std::string& command, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n";
    if (command.empty())
        err << "Run 'tallyvox-cli --help' for the commands.\n";
    else
        err << "Run 'tallyvox-cli " << command << " --help' for its options.\n";
    return kExitUsage;
}

int commandFailed(std::ostream& err, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n";
    return kExitFailed;
}

} // namespace tvx::cli

#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// Exit codes of every command.
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// "tallyvox-cli: <problem>" on err, and where the command's help is
// (command empty: the tool's list of commands); kExitUsage.
int usageError(std::ostream& err, const std::string& command, const std::string& problem);
// "tallyvox-cli: <problem>" on err; kExitFailed.
int commandFailed(std::ostream& err, const std::string& problem);

int runDump(const DumpOptions& options, std::ostream& out, std::ostream& err);
int runDecode(const DecodeOptions& options, std::ostream& out, std::ostream& err);
int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

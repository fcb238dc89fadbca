#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

// Exit codes of every command.
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// "tallyvox-cli: <problem>" and the command's help on err; kExitUsage.
int usageError(std::ostream& err, const char* help, const std::string& problem);
// "tallyvox-cli: <problem>" on err; kExitFailed.
int commandFailed(std::ostream& err, const std::string& problem);

int runDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runDecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

// Exit codes of every command.
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

int runDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runDecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

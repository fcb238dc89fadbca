#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// tallyvox-cli verify MANIFEST: checks the reports and audit files a report
// manifest lists against their recorded size, SHA-256 (and, for audit files,
// modification time); one line per file that changed or is missing. Exit
// status 0 when all are unchanged, 1 when any changed or is missing or the
// manifest cannot be read, 2 for a usage error.
int runVerify(const VerifyOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

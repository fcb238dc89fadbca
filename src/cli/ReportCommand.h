#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// tallyvox-cli report: writes the same report files as the program's save
// command, for one day or a range of days, without a window.
int runReport(const ReportOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

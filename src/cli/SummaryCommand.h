#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// tallyvox-cli summary: the day at a glance (counts per hour, category and
// status, on-air time, lateness, automation-off periods, problem rows) of a
// day or a range, as text, JSON or CSV.
int runSummary(const SummaryOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

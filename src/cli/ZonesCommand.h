#pragma once
// tallyvox-cli zones: the time zone catalog with its daylight-saving rules.

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

int runZones(const ZonesOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

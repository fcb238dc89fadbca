#pragma once
// tallyvox-cli zones: the time zone catalog with its daylight-saving rules.

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

int runZones(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

// tallyvox-cli report: writes the same report files as the program's save
// command, for one day or a range of days, without a window.
int runReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// tallyvox-cli demo [--home DIR] [--days N] [--end DAY] [--records N]: a ready
// program folder with stations, cart categories, templates and generated
// audit files.
int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

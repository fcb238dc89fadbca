#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// tallyvox-cli templates FILE: lists the templates of a template file, one
// tab-separated line each (name, transaction types, statuses, channels, data
// view, cart mask). The load message goes to err. Exit status 0 when the file
// loaded, 1 when it did not, 2 for a usage error.
int runTemplates(const TemplatesOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace tvx::cli {

// tallyvox-cli affidavit: an affidavit of performance for a customer or an
// agency over stations and days, as a PDF document or a CSV file.
int runAffidavit(const AffidavitOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

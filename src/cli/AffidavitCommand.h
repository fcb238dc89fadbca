#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

// tallyvox-cli affidavit: an affidavit of performance for a customer or an
// agency over stations and days, as a PDF document or a CSV file.
int runAffidavit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tvx::cli

#pragma once

#include <string>

namespace tvx {

// The commit the program was built from ("unknown" outside a git checkout)
// and its date, YYYY-MM-DD (the packager's SOURCE_DATE_EPOCH when given).
const char* buildCommit();
const char* buildDate();

// Versions of the libraries the core runs on, as they report themselves at
// run time.
std::string icuVersion();
std::string sqliteVersion();

} // namespace tvx

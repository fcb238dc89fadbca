/*
 * Reports the versions of ICU and SQLite as text, asking the linked libraries themselves at run
 * time, not their headers.
 */
#include "core/util/BuildInfo.h"

#include <sqlite3.h>
#include <unicode/uversion.h>

namespace tvx {

std::string icuVersion()
{
    UVersionInfo version;
    u_getVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return text;
}

std::string sqliteVersion() { return sqlite3_libversion(); }

} // namespace tvx

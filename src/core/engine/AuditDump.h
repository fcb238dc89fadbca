#pragma once

#include <string>

#include "core/engine/AuditRecord.h"

namespace tvx {

// The dump text of an array: a title line, a rule line and one fixed-column
// line per record, each ended by CR LF.
std::string auditDumpText(const AuditRecordArray& array);

} // namespace tvx

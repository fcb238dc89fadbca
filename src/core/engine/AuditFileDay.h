#pragma once
// Which day an audit file stands for. File names carry the day as "mmddyy",
// so a name stands for one day of the century 1970 to 2069 only, and the
// file counts for that day only when its records show it: a file whose
// records all lie on other days (another century's, a file copied under the
// wrong name, an empty file) holds no audit data for the day.

#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/util/DateTime.h"

namespace tvx {

// The years a two-digit year of a file name stands for: 70 to 99 are 1970 to
// 1999, 00 to 69 are 2000 to 2069.
inline constexpr int kFirstAuditFileYear = 1970;
inline constexpr int kLastAuditFileYear = 2069;

// Whether a day lies within the years audit file names can stand for.
bool auditFileNamesDay(DateTime day);

// Whether any record of the file falls on the day, or the day before or
// after it, in local time (the day's daylight-saving state): a file whose
// records all lie elsewhere, or that holds none, does not count for the day.
bool auditRecordsBelongToDay(const AuditRecordArray& records, DateTime day, const DstState& state);

} // namespace tvx

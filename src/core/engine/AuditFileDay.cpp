#include "core/engine/AuditFileDay.h"

namespace tvx {

bool auditFileNamesDay(DateTime day)
{
    if (!(day >= 1.0))
        return false;
    const int year = decodeDateTime(day).Year;
    return year >= kFirstAuditFileYear && year <= kLastAuditFileYear;
}

bool auditRecordsBelongToDay(const AuditRecordArray& records, DateTime day, const DstState& state)
{
    // Records past midnight belong to the day before (an item that ran
    // over), and a clock set wrong by hours may put the first items on the
    // day before: a day either side counts.
    const DateTime first = dateOf(day) - 1;
    const DateTime last = dateOf(day) + 1;
    for (const AuditRecord& record : records) {
        const DateTime local = dateOf(unixToLocal(record.RealTime, getBiasAt(record.RealTime, state)));
        if (local >= first && local <= last)
            return true;
    }
    return false;
}

} // namespace tvx

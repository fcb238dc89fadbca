#include "core/engine/AuditFileCheck.h"

#include "core/util/DateTime.h"

namespace tvx {

AuditFileCheck checkAuditRecords(const AuditRecordArray& records, const AuditLoadFacts& facts)
{
    AuditFileCheck check;
    check.Records = records.size();
    check.CutBytes = facts.CutBytes;
    for (const AuditRecord& r : records) {
        if (r.TransactionType > kLastKnownTransactionType)
            ++check.UnknownType;
        else
            check.LastRealTime = r.RealTime;
    }
    return check;
}

std::string auditDamageText(const AuditFileCheck& check, const std::string& subject, const std::string& where,
                            const DstState& state)
{
    if (!check.damaged())
        return {};
    if (check.Records == 0)
        return subject + (check.CutBytes > 0 ? " has no readable records (it ends inside its first record)."
                                             : " holds no records.");
    const std::string unknown = std::to_string(check.UnknownType) +
                                (check.UnknownType == 1 ? " record of unknown type" : " records of unknown type");
    if (check.nothingReadable())
        return subject + " has no readable records (" + unknown + ").";
    const int64_t t = check.LastRealTime;
    return subject + " ends inside a record; " + where + " stops at " +
           formatDateTime("hh:nn:ss", unixToLocal(t, getBiasAt(t, state))) + ".";
}

} // namespace tvx

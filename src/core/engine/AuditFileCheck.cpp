/*
 * Judges a loaded audit file from its records and the facts the reader noted, then words the
 * result for the user. checkAuditRecords() gathers counts and times in one pass, and
 * auditDamageText() picks the sentences from them without looking at the records again.
 */
#include "core/engine/AuditFileCheck.h"

#include "core/util/DateTime.h"

namespace tvx {

AuditFileCheck checkAuditRecords(const AuditRecordArray& records, const AuditLoadFacts& facts)
{
    AuditFileCheck check;
    check.Records = records.size();
    check.CutBytes = facts.CutBytes;
    // The test for an empty array protects the back() call below.
    check.CutRecordKept = facts.CutRecordKept && !records.empty();
    if (check.CutRecordKept)
        check.CutRecordTime = records.back().RealTime;
    if (facts.FirstBadRecord > 0 && facts.FirstBadRecord <= records.size())
        check.DamagedRecord = facts.FirstBadRecord;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AuditRecord& r = records[i];
        // Taken before this record updates LastRealTime, so it holds the time of an earlier one. A
        // DamagedRecord of 0 never matches, as i + 1 starts at 1.
        if (i + 1 == check.DamagedRecord)
            check.DamagedAfter = check.LastRealTime;
        if (r.TransactionType > kLastKnownTransactionType)
            ++check.UnknownType;
        else
            check.LastRealTime = r.RealTime;
    }
    return check;
}

namespace {

std::string localTimeText(int64_t t, const DstState& state)
{
    // The bias is looked up for this very moment, so times on either side of a daylight-saving
    // change both come out right.
    return formatDateTime("hh:nn:ss", unixToLocal(t, getBiasAt(t, state)));
}

} // namespace

std::string auditDamageText(const AuditFileCheck& check, const std::string& subject, const std::string& where,
                            const DstState& state)
{
    if (!check.damaged())
        return {};
    // Must come before nothingReadable(), which is also true for 0 records and would report "0
    // records of unknown type".
    if (check.Records == 0)
        return subject + (check.CutBytes > 0 ? " has no readable records (it ends inside its first record)."
                                             : " holds no records.");
    const std::string unknown = std::to_string(check.UnknownType) +
                                (check.UnknownType == 1 ? " record of unknown type" : " records of unknown type");
    if (check.nothingReadable())
        return subject + " has no readable records (" + unknown + ").";
    std::string text;
    if (check.DamagedRecord > 0) {
        text = subject + " is damaged near record " + std::to_string(check.DamagedRecord);
        if (check.DamagedAfter != 0)
            text += " (after " + localTimeText(check.DamagedAfter, state) + ")";
        text += "; records there may be missing or wrong.";
    }
    if (check.CutBytes > 0) {
        if (!text.empty())
            text += ' ';
        text += subject + " ends inside a record; ";
        // A kept cut record is named by its own time; otherwise the text gives the last record of
        // a known type.
        text += check.CutRecordKept ? "its last record (" + localTimeText(check.CutRecordTime, state) +
                                          ") has a shortened text."
                                    : where + " stops at " + localTimeText(check.LastRealTime, state) + ".";
    }
    return text;
}

} // namespace tvx

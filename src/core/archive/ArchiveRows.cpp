/*
 * Turns the bytes of an audit file into archive rows. decodeArchiveDay finds the station's time
 * zone rules for the day's year, parses the bytes, notes damage and passes each record to
 * archivedRowOf, which joins the record's own numbers with the local times and texts of the report
 * code. One DstState serves all rows of the day, so it has to be complete before the first is
 * built.
 */
#include "core/archive/ArchiveRows.h"

#include "core/engine/AuditFileCheck.h"
#include "core/engine/AuditFileReader.h"
#include "core/engine/LocalTime.h"
#include "core/report/ReportRows.h"
#include "core/settings/TimeZones.h"

namespace tvx {

ArchivedRow archivedRowOf(const std::string& stationGUID, DateTime day, const AuditRecord& record, uint32_t index,
                          uint32_t dupOffsetMs, const DstState& state)
{
    const ReportRow row = makeReportRow(record, index, dupOffsetMs, 0, state);
    std::string scratch;
    const auto text = [&](ReportField field) {
        // Copied into a string of its own because the view may point into scratch, which the next
        // call reuses.
        return std::string(rowFieldView(row, record, field, false, TimePattern::Time, scratch));
    };
    ArchivedRow out;
    out.StationGUID = stationGUID;
    out.Day = day;
    out.Record = index;
    // The UTC moments come from the record, the local ones from the report row.
    out.RealUtc = record.RealTime;
    out.RealLocal = row.RealTime;
    out.DupOffsetMs = row.DupOffsetMs;
    out.SecondPass = row.SecondPass;
    out.LogUtc = record.LogTime;
    out.LogLocal = row.LogTime;
    out.TransactionType = record.TransactionType;
    out.Function = text(rfFunction);
    out.Seq = record.Seq;
    out.Cart = text(rfCartNo);
    out.Description = text(rfDesc);
    out.Length = record.Length;
    out.Agency = text(rfAgency);
    out.Customer = text(rfCustNo);
    out.Channel = record.Ch;
    out.Status = record.Status;
    return out;
}

bool decodeArchiveDay(const ArchiveStation& station, DateTime day, std::string_view bytes, const std::string& name,
                      ArchiveDayDecode& decoded, std::string& message)
{
    // Emptied first, so a false return leaves no rows of an earlier day.
    decoded = ArchiveDayDecode{};
    TimeZoneInformation zone;
    const int year = decodeDateTime(day).Year;
    if (!getTimeZoneInfo(station.ZoneKey, year, zone)) {
        message = "Unable to retrieve time zone information. " + station.Name + ": " + station.ZoneKey +
                  " Year: " + std::to_string(year);
        return false;
    }
    DstState state = getDstState(zone, day);
    // The station's own setting replaces the one getDstState gave, before any row's local time is
    // worked out.
    state.ObserveDST = station.ObserveDST;
    AuditRecordArray records;
    AuditLoadFacts facts;
    std::string loadMessage;
    if (!parseAuditBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records, loadMessage, name,
                         &facts)) {
        message = loadMessage;
        return false;
    }
    const AuditFileCheck check = checkAuditRecords(records, facts);
    decoded.Damaged = check.damaged();
    // Damage does not stop the decoding: the records that were read still become rows and the
    // result is true.
    if (decoded.Damaged)
        decoded.DamageText = auditDamageText(check, "The audit file " + name, "the day", state);
    decoded.Records = static_cast<uint32_t>(records.size());
    decoded.Rows.reserve(records.size());
    // Every record is a row; the duplicate-second offset counts as the All
    // Data filter counts it.
    uint32_t offset = 0;
    int32_t previous = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AuditRecord& record = records[i];
        // RealTime 100, 100, 100, 101 gives offsets 0, 1, 2, 0. Only neighbours are compared, so a
        // second that comes back later starts at 0 again.
        offset = record.RealTime == previous ? offset + 1 : 0;
        previous = record.RealTime;
        decoded.Rows.push_back(archivedRowOf(station.GUID, day, record, static_cast<uint32_t>(i), offset, state));
    }
    return true;
}

} // namespace tvx

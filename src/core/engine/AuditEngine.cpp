/*
 * Gives callers that hold an AuditEngine the switcher decoding and local time functions as
 * methods, each passing its arguments straight on to the free function of the same name.
 */
#include "core/engine/AuditEngine.h"

#include "core/engine/SwitcherDecoder.h"

namespace tvx {

// The tvx:: is needed: without it the name would find this method itself and recurse without end.
std::string AuditEngine::decodeSwitcherMessage(std::string_view message) const { return tvx::decodeSwitcherMessage(message); }

DateTime AuditEngine::nthWeekdayOfMonth(int year, int month, int n, int weekday) const
{
    return tvx::nthWeekdayOfMonth(year, month, n, weekday);
}

DstState AuditEngine::getDstState(const TimeZoneInformation& zone, DateTime day) const
{
    return tvx::getDstState(zone, day);
}

int32_t AuditEngine::getBiasAt(int64_t unixSecs, const DstState& state) const { return tvx::getBiasAt(unixSecs, state); }

DateTime AuditEngine::unixToLocal(int64_t unixSecs, int32_t biasMinutes) const
{
    return tvx::unixToLocal(unixSecs, biasMinutes);
}

int64_t AuditEngine::dateTimeToUnixSecs(DateTime value) const { return tvx::dateTimeToUnixSecs(value); }

} // namespace tvx

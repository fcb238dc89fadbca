/*
 * Passes each call on to the free function of the same name in tvx, for callers that hold the
 * component. The tvx:: prefix is essential: without it the name would find the member itself,
 * which would call itself without end.
 */
#include "core/engine/CCCAudit.h"

#include "core/engine/SwitcherDecoder.h"

namespace tvx {

std::string TvxCCCAudit::DecodeSwMsg(std::string_view message) const { return tvx::DecodeSwMsg(message); }

TDateTime TvxCCCAudit::NthWeekdayOfMonth(int year, int month, int n, int weekday) const
{
    return tvx::NthWeekdayOfMonth(year, month, n, weekday);
}

TDstState TvxCCCAudit::GetDstState(const TTimeZoneInformation& zone, TDateTime day) const
{
    return tvx::GetDstState(zone, day);
}

int32_t TvxCCCAudit::GetBiasAt(int64_t unixSecs, const TDstState& state) const { return tvx::GetBiasAt(unixSecs, state); }

TDateTime TvxCCCAudit::UnixToLocal(int64_t unixSecs, int32_t biasMinutes) const
{
    return tvx::UnixToLocal(unixSecs, biasMinutes);
}

int64_t TvxCCCAudit::DateTimeToUnixSecs(TDateTime value) const { return tvx::DateTimeToUnixSecs(value); }

} // namespace tvx

#include "core/engine/LocalTime.h"

namespace tvx {

namespace {

// The day on which a zone's transition falls in the given year: a yearly rule
// (year 0) or a fixed date; 0 when the record names no valid day.
DateTime transitionDay(const SystemTime& rule, int year) {
    if (rule.Year == 0)
        return nthWeekdayOfMonth(year, rule.Month, rule.Day, rule.DayOfWeek + 1);
    return encodeDate(rule.Year, rule.Month, rule.Day);
}

// The transition moment: the day plus the time of day of the rule.
DateTime transitionMoment(const SystemTime& rule, DateTime day) {
    if (day <= 0)
        return day;
    return day + encodeTime(rule.Hour, rule.Minute, rule.Second, rule.Milliseconds);
}

} // namespace

DstState getDstState(const TimeZoneInformation& zone, DateTime day) {
    DstState state;
    const int year = decodeDateTime(day).Year;
    const DateTime standardDay = transitionDay(zone.StandardDate, year);
    const DateTime daylightDay = transitionDay(zone.DaylightDate, year);
    state.StandardStart = transitionMoment(zone.StandardDate, standardDay);
    state.DaylightStart = transitionMoment(zone.DaylightDate, daylightDay);
    state.Bias = zone.Bias;
    state.DaylightBias = zone.DaylightBias;

    const DateTime today = dateOf(day);
    if (standardDay == 0 && daylightDay == 0)
        state.State = DstState::Standard;
    else if (today == standardDay)
        state.State = DstState::StandardResumes;
    else if (today == daylightDay)
        state.State = DstState::DaylightStarts;
    else if (standardDay > daylightDay) // daylight time lies inside the calendar year
        state.State = (today > daylightDay && today <= standardDay) ? DstState::Daylight
                                                                    : DstState::Standard;
    else // daylight time spans the turn of the year
        state.State = (today > daylightDay || today < standardDay) ? DstState::Daylight
                                                                   : DstState::Standard;
    return state;
}

int32_t getBiasAt(int64_t unixSecs, const DstState& state) {
    const int64_t bias = state.Bias;
    const int64_t daylightBias = state.DaylightBias;
    const auto withDaylight = static_cast<int32_t>(bias + daylightBias);
    switch (state.State) {
    case DstState::Daylight:
        return state.ObserveDST ? withDaylight : state.Bias;
    case DstState::DaylightStarts:
        // The local standard time of the moment has reached the transition.
        if (state.ObserveDST && dateTimeToUnixSecs(state.DaylightStart) <= unixSecs - bias * 60)
            return withDaylight;
        return state.Bias;
    case DstState::StandardResumes:
        // The local daylight time of the moment has not yet reached the transition.
        if (state.ObserveDST &&
            dateTimeToUnixSecs(state.StandardStart) > unixSecs - (bias + daylightBias) * 60)
            return withDaylight;
        return state.Bias;
    default:
        return state.Bias;
    }
}

DayBias dayBiasOf(const DstState& state) {
    const int64_t bias = state.Bias;
    const int64_t daylightBias = state.DaylightBias;
    const auto withDaylight = static_cast<int32_t>(bias + daylightBias);
    DayBias day;
    day.Before = day.After = state.Bias;
    switch (state.State) {
    case DstState::Daylight:
        if (state.ObserveDST)
            day.Before = day.After = withDaylight;
        break;
    case DstState::DaylightStarts:
        // Daylight time from the moment whose local standard time reaches the transition.
        if (state.ObserveDST) {
            day.SwitchAt = dateTimeToUnixSecs(state.DaylightStart) + bias * 60;
            day.After = withDaylight;
        }
        break;
    case DstState::StandardResumes:
        // Daylight time until the moment whose local daylight time reaches the transition.
        if (state.ObserveDST) {
            day.SwitchAt = dateTimeToUnixSecs(state.StandardStart) + (bias + daylightBias) * 60;
            day.Before = withDaylight;
        }
        break;
    default:
        break;
    }
    return day;
}

DateTime unixToLocal(int64_t unixSecs, int32_t biasMinutes) {
    if (unixSecs == 0)
        return 0;
    return unixSecsToDateTime(unixSecs - static_cast<int64_t>(biasMinutes) * 60);
}

} // namespace tvx

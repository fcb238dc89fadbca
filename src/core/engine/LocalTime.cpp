#include "core/engine/LocalTime.h"

#include <cmath>

namespace tvx {

namespace {

constexpr int64_t kSecsPerDay = 86400;

// The day on which a zone's transition falls in the given year: a yearly rule
// (year 0) or a fixed date; 0 when the record names no valid day.
TDateTime TransitionDay(const TSystemTime& rule, int year) {
    if (rule.Year == 0)
        return NthWeekdayOfMonth(year, rule.Month, rule.Day, rule.DayOfWeek + 1);
    return EncodeDate(rule.Year, rule.Month, rule.Day);
}

// The transition moment: the day plus the time of day of the rule.
TDateTime TransitionMoment(const TSystemTime& rule, TDateTime day) {
    if (day <= 0)
        return day;
    return day + EncodeTime(rule.Hour, rule.Minute, rule.Second, rule.Milliseconds);
}

} // namespace

TDateTime NthWeekdayOfMonth(int year, int month, int n, int weekday) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || weekday < 1 || weekday > 7)
        return 0;
    if (n >= 1 && n <= 4) {
        const int firstWeekday = DayOfWeek(EncodeDate(year, month, 1));
        int first = weekday - firstWeekday + 1;
        if (first <= 0)
            first += 7;
        return EncodeDate(year, month, first + (n - 1) * 7);
    }
    if (n == 5) {
        const int last = DaysInMonth(year, month);
        const int lastWeekday = DayOfWeek(EncodeDate(year, month, last));
        int day = weekday - lastWeekday + last;
        if (day > last)
            day -= 7;
        return EncodeDate(year, month, day);
    }
    return 0;
}

TDstState GetDstState(const TTimeZoneInformation& zone, TDateTime day) {
    TDstState state;
    const int year = DecodeDateTime(day).Year;
    const TDateTime standardDay = TransitionDay(zone.StandardDate, year);
    const TDateTime daylightDay = TransitionDay(zone.DaylightDate, year);
    state.StandardStart = TransitionMoment(zone.StandardDate, standardDay);
    state.DaylightStart = TransitionMoment(zone.DaylightDate, daylightDay);
    state.Bias = zone.Bias;
    state.DaylightBias = zone.DaylightBias;

    const TDateTime today = DateOf(day);
    if (standardDay == 0 && daylightDay == 0)
        state.State = TDstState::Standard;
    else if (today == standardDay)
        state.State = TDstState::StandardResumes;
    else if (today == daylightDay)
        state.State = TDstState::DaylightStarts;
    else if (standardDay > daylightDay) // daylight time lies inside the calendar year
        state.State = (today > daylightDay && today <= standardDay) ? TDstState::Daylight
                                                                    : TDstState::Standard;
    else // daylight time spans the turn of the year
        state.State = (today > daylightDay || today < standardDay) ? TDstState::Daylight
                                                                   : TDstState::Standard;
    return state;
}

int32_t GetBiasAt(int64_t unixSecs, const TDstState& state) {
    const int64_t bias = state.Bias;
    const int64_t daylightBias = state.DaylightBias;
    const auto withDaylight = static_cast<int32_t>(bias + daylightBias);
    switch (state.State) {
    case TDstState::Daylight:
        return state.ObserveDST ? withDaylight : state.Bias;
    case TDstState::DaylightStarts:
        // The local standard time of the moment has reached the transition.
        if (state.ObserveDST && DateTimeToUnixSecs(state.DaylightStart) <= unixSecs - bias * 60)
            return withDaylight;
        return state.Bias;
    case TDstState::StandardResumes:
        // The local daylight time of the moment has not yet reached the transition.
        if (state.ObserveDST &&
            DateTimeToUnixSecs(state.StandardStart) > unixSecs - (bias + daylightBias) * 60)
            return withDaylight;
        return state.Bias;
    default:
        return state.Bias;
    }
}

TDateTime UnixToLocal(int64_t unixSecs, int32_t biasMinutes) {
    if (unixSecs == 0)
        return 0;
    return UnixSecsToDateTime(unixSecs - static_cast<int64_t>(biasMinutes) * 60);
}

int64_t DateTimeToUnixSecs(TDateTime value) {
    const double seconds = (value - kUnixEpochDateTime) * static_cast<double>(kSecsPerDay);
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e18)
        return 0;
    return std::llround(seconds);
}

} // namespace tvx

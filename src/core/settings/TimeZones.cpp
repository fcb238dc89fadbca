/*
 * Turns ICU's time zone data into Windows-style time zone records for a given year. A key name is
 * first resolved to an ICU zone, through a catalog of Windows identifiers built once and shared,
 * or directly when only the rules are wanted. The zone's rules for the year are then taken from
 * ICU's annual rule pair, or from its actual transitions when that pair does not fit, and English
 * names are added. The list, its ordering, the search for the host's zone and the text form of a
 * switch date all work on these records.
 */
#include "core/settings/TimeZones.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include <unicode/basictz.h>
#include <unicode/dtrule.h>
#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tznames.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

#include "core/settings/GeneralDataSet.h"
#include "core/util/DateTime.h"

namespace tvx {

namespace {

// ICU keeps moments and offsets in milliseconds, while the bias fields are in minutes.
constexpr double kMsPerMinute = 60000.0;
constexpr double kMsPerDay = 86400000.0;
// The limits count characters, not bytes, and are applied when list entries are filled.
constexpr std::size_t kMaxKeyName = 100;
constexpr std::size_t kMaxDisplayName = 100;
constexpr std::size_t kMaxKeyPath = 255;

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::UnicodeString fromUtf8(const std::string& text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The first n characters (code points) of UTF-8 text.
std::string cutChars(const std::string& text, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Cuts only at a byte that starts a character, so no UTF-8 sequence is split. With n = 2
        // and "aéb", whose bytes number four, the third character starts at index 3 and the first
        // three bytes are returned.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == n)
            return text.substr(0, i);
    }
    return text;
}

// 00:00 UTC on the first of January of the year, in ICU milliseconds.
UDate yearStartUtc(int year)
{
    return static_cast<UDate>(dateTimeToUnixSecs(encodeDate(year, 1, 1))) * 1000.0;
}

// The year is taken in UTC, so within hours of New Year it can differ from the year on the local
// clock.
int currentYear()
{
    const auto now = std::chrono::system_clock::now();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return decodeDateTime(unixSecsToDateTime(secs)).Year;
}

// The wall-clock date and time of a moment at the given offset from UTC.
DateTimeParts wallTime(UDate utc, int32_t offsetMs)
{
    const auto wallMs = static_cast<int64_t>(std::floor(utc)) + offsetMs;
    int64_t secs = wallMs / 1000;
    int64_t ms = wallMs % 1000;
    // Division in C++ rounds toward zero, so a moment before 1970 leaves a negative remainder. For
    // -1 ms the quotient is 0 and the remainder -1, which becomes second -1 and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --secs;
    }
    DateTimeParts parts = decodeDateTime(unixSecsToDateTime(secs));
    parts.Millisecond = static_cast<int>(ms);
    return parts;
}

// Keeps the full year, which is what tells a fixed date from a yearly rule: ruleDate sets Year to
// 0 for the latter.
SystemTime fixedDate(const DateTimeParts& p)
{
    SystemTime t;
    t.Year = static_cast<uint16_t>(p.Year);
    t.Month = static_cast<uint16_t>(p.Month);
    t.Day = static_cast<uint16_t>(p.Day);
    // SYSTEMTIME counts weekdays from Sunday = 0, one less than dayOfWeek gives.
    t.DayOfWeek = static_cast<uint16_t>(dayOfWeek(encodeDate(p.Year, p.Month, p.Day)) - 1);
    t.Hour = static_cast<uint16_t>(p.Hour);
    t.Minute = static_cast<uint16_t>(p.Minute);
    t.Second = static_cast<uint16_t>(p.Second);
    t.Milliseconds = static_cast<uint16_t>(p.Millisecond);
    return t;
}

// The occurrence (1 to 4, 5 = last) that a date rule names, 0 when it names none.
int ruleOccurrence(const icu::DateTimeRule& rule, int year)
{
    const int dom = rule.getRuleDayOfMonth();
    // ICU numbers months from 0, daysInMonth from 1. The year matters for the length of February.
    const int monthLength = daysInMonth(year, rule.getRuleMonth() + 1);
    switch (rule.getDateRuleType()) {
    case icu::DateTimeRule::DOW: {
        // ICU counts weeks from the end of the month with negative numbers; only -1, the last
        // week, has a counterpart in the SYSTEMTIME form.
        const int week = rule.getRuleWeekInMonth();
        if (week == -1)
            return 5;
        return (week >= 1 && week <= 4) ? week : 0;
    }
    case icu::DateTimeRule::DOW_GEQ_DOM: // the first such weekday on or after dom
        // A seven-day span that starts on day 1, 8, 15 or 22 holds exactly the first to fourth of
        // each weekday. Sunday on or after the 8th lies in 8 to 14, the second Sunday: (8 + 6) / 7
        // = 2.
        if (dom == 1 || dom == 8 || dom == 15 || dom == 22)
            return (dom + 6) / 7;
        // A span starting six days before the month's end covers its last seven days, such as the
        // 25th in a month of 31. Other starting days straddle two occurrences and give 0.
        return dom == monthLength - 6 ? 5 : 0;
    case icu::DateTimeRule::DOW_LEQ_DOM: // the last such weekday on or before dom
        // The same spans named by their last day: on or before the 14th means 8 to 14, so 14 / 7 =
        // 2.
        if (dom == 7 || dom == 14 || dom == 21 || dom == 28)
            return dom / 7;
        return dom == monthLength ? 5 : 0;
    default:
        // A plain day of the month names no weekday, so the switch stays a fixed date.
        return 0;
    }
}

// A transition of the year as a SYSTEMTIME: the rule's weekday occurrence when
// it gives the transition's date, else the fixed date.
SystemTime ruleDate(const icu::DateTimeRule& rule, int year, const DateTimeParts& wall)
{
    SystemTime t = fixedDate(wall);
    const int occurrence = ruleOccurrence(rule, year);
    // The occurrence is used only if it leads back to the very day of the transition. A rule whose
    // time is given in UTC can fall on the neighbouring day by the wall clock, and the weekday
    // form would then name the wrong date. For Sunday, 8 March 2020, occurrence 2 gives the 8th
    // again, so Year becomes 0 and Day becomes 2; month, weekday and time stay as set.
    if (occurrence != 0 && wall.Year == year && wall.Month == rule.getRuleMonth() + 1 &&
        nthWeekdayOfMonth(year, wall.Month, occurrence, t.DayOfWeek + 1) == encodeDate(wall.Year, wall.Month, wall.Day)) {
        t.Year = 0;
        t.Day = static_cast<uint16_t>(occurrence);
    }
    return t;
}

bool isDaylightSwitch(const icu::TimeZoneTransition& tr, bool toDaylight)
{
    const bool fromDst = tr.getFrom()->getDSTSavings() != 0;
    const bool toDst = tr.getTo()->getDSTSavings() != 0;
    // A change of the base offset is not a daylight switch, even if the savings change with it,
    // because one record has a single Bias for the whole year.
    return tr.getFrom()->getRawOffset() == tr.getTo()->getRawOffset() && fromDst != toDst && toDst == toDaylight;
}

// Where the rule starts in the year, provided the zone really switches then.
bool ruleTransitionInYear(const icu::BasicTimeZone& zone, const icu::AnnualTimeZoneRule& rule, int year,
                          int32_t prevRaw, int32_t prevDst, bool toDaylight, UDate& when)
{
    // The start depends on the offsets in force just before it, which is why the caller passes
    // them in.
    if (!rule.getStartInYear(year, prevRaw, prevDst, when))
        return false;
    icu::TimeZoneTransition tr;
    // The search includes the moment itself, and the times must be equal. A rule can compute a
    // start for a year in which the zone made no such switch; the comparison rejects it.
    return zone.getNextTransition(when, true, tr) && tr.getTime() == when && isDaylightSwitch(tr, toDaylight);
}

// The year's rule from ICU's annual rule pair near the start of the year; false
// when the pair does not describe the year's actual transitions.
bool rulesFromAnnualPair(const icu::BasicTimeZone& zone, int year, TimeZoneInformation& info)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::InitialTimeZoneRule* initialRaw = nullptr;
    icu::AnnualTimeZoneRule* stdRaw = nullptr;
    icu::AnnualTimeZoneRule* dstRaw = nullptr;
    // ICU hands the three rule objects over to the caller. They go into owners before the status
    // is tested, so the early returns free them too, including the initial rule, which is not used
    // otherwise.
    zone.getSimpleRulesNear(yearStartUtc(year), initialRaw, stdRaw, dstRaw, status);
    const std::unique_ptr<icu::InitialTimeZoneRule> initial(initialRaw);
    const std::unique_ptr<icu::AnnualTimeZoneRule> stdRule(stdRaw);
    const std::unique_ptr<icu::AnnualTimeZoneRule> dstRule(dstRaw);
    // A zone without daylight saving yields no annual pair and leaves here, to be described by its
    // transitions.
    if (U_FAILURE(status) || !stdRule || !dstRule || stdRule->getRawOffset() != dstRule->getRawOffset())
        return false;

    const int32_t raw = dstRule->getRawOffset();
    const int32_t savings = dstRule->getDSTSavings();
    UDate daylightStart = 0, standardStart = 0;
    // Daylight time starts from the standard offset and standard time from the daylight one, so
    // each call gets the other rule's savings.
    if (!ruleTransitionInYear(zone, *dstRule, year, raw, stdRule->getDSTSavings(), true, daylightStart) ||
        !ruleTransitionInYear(zone, *stdRule, year, raw, savings, false, standardStart))
        return false;

    // Windows biases are what must be added to local time to reach UTC, the opposite sign of ICU's
    // offsets. New York has a raw offset of -18000000 ms, giving 300, and savings of 3600000 ms,
    // giving -60. The record is written only from here on, after the last failing return, so the
    // fallback starts from an untouched one.
    info.Bias = static_cast<int32_t>(-raw / kMsPerMinute);
    info.DaylightBias = static_cast<int32_t>(-savings / kMsPerMinute);
    // Each date is read off the clock as it stood just before the switch: standard time for the
    // start of daylight time, daylight time for its end.
    info.DaylightDate = ruleDate(*dstRule->getRule(), year, wallTime(daylightStart, raw));
    info.StandardDate = ruleDate(*stdRule->getRule(), year, wallTime(standardStart, raw + savings));
    return true;
}

// The year's rule from the zone's actual transitions, as fixed dates. Used
// where no annual rule pair fits the year: daylight saving begins or ends for
// good, or the zone has none.
void rulesFromTransitions(const icu::BasicTimeZone& zone, int year, TimeZoneInformation& info)
{
    // The local year can begin or end hours away from the UTC year. Two days on both sides cover
    // that, and the wall-clock year below drops what does not belong.
    const UDate from = yearStartUtc(year) - 2 * kMsPerDay;
    const UDate to = yearStartUtc(year + 1) + 2 * kMsPerDay;
    std::optional<SystemTime> daylightDate, standardDate;
    int32_t raw = 0, savings = 0;
    icu::TimeZoneTransition tr;
    UDate t = from;
    // The search excludes the starting moment, so each turn moves forward; the guard bounds the
    // loop at 64 transitions.
    for (int guard = 0; guard < 64 && zone.getNextTransition(t, false, tr) && tr.getTime() < to; ++guard) {
        t = tr.getTime();
        const icu::TimeZoneRule* before = tr.getFrom();
        const DateTimeParts wall = wallTime(t, before->getRawOffset() + before->getDSTSavings());
        if (wall.Year != year)
            continue;
        // The first switch in each direction wins; later ones in the same year are passed over.
        if (!daylightDate && isDaylightSwitch(tr, true)) {
            daylightDate = fixedDate(wall);
            raw = before->getRawOffset();
            savings = tr.getTo()->getDSTSavings();
        } else if (!standardDate && isDaylightSwitch(tr, false)) {
            standardDate = fixedDate(wall);
            // The savings are read from the side that is in daylight time, here the rule that is
            // ending.
            raw = before->getRawOffset();
            savings = before->getDSTSavings();
        }
    }

    // No switch in the year: the dates and the daylight bias keep the cleared values readZone gave
    // them. The bias is the raw offset 182 days into the year, so savings in force all year are
    // not counted in it.
    if (!daylightDate && !standardDate) {
        int32_t rawNow = 0, dstNow = 0;
        UErrorCode status = U_ZERO_ERROR;
        zone.getOffset(yearStartUtc(year) + 182 * kMsPerDay, false, rawNow, dstNow, status);
        info.Bias = U_SUCCESS(status) ? static_cast<int32_t>(-rawNow / kMsPerMinute) : 0;
        return;
    }
    // The year begins in daylight time: it started on the last day of the year before.
    if (!daylightDate)
        daylightDate = fixedDate(DateTimeParts{year - 1, 12, 31, 0, 0, 0, 0});
    // The year ends in daylight time: standard time resumes after the year.
    if (!standardDate)
        standardDate = fixedDate(DateTimeParts{year + 1, 1, 1, 0, 0, 0, 0});
    info.Bias = static_cast<int32_t>(-raw / kMsPerMinute);
    info.DaylightBias = static_cast<int32_t>(-savings / kMsPerMinute);
    info.DaylightDate = *daylightDate;
    info.StandardDate = *standardDate;
}

// English long name of the zone; empty when ICU has none.
std::string zoneName(const icu::TimeZoneNames* names, const icu::UnicodeString& zoneId, UTimeZoneNameType type,
                     UDate date)
{
    // Without a names object the result is empty, the same as for a zone without a name, so
    // callers need one fallback only.
    if (!names)
        return {};
    icu::UnicodeString name;
    names->getDisplayName(zoneId, type, date, name);
    return toUtf8(name);
}

// Returns null on failure, which the users of the names have to allow for.
std::unique_ptr<icu::TimeZoneNames> englishNames()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZoneNames> names(icu::TimeZoneNames::createInstance(icu::Locale::getEnglish(), status));
    if (U_FAILURE(status))
        names.reset();
    return names;
}

// The name shown after the offset: the generic name ("Eastern Time"), else the
// standard name, else the zone's city, else the key name.
std::string baseDisplayName(const icu::TimeZoneNames* names, const icu::UnicodeString& zoneId, UDate date,
                            const std::string& keyName)
{
    std::string name = zoneName(names, zoneId, UTZNM_LONG_GENERIC, date);
    if (name.empty())
        name = zoneName(names, zoneId, UTZNM_LONG_STANDARD, date);
    if (name.empty() && names) {
        icu::UnicodeString city;
        names->getExemplarLocationName(zoneId, city);
        name = toUtf8(city);
    }
    return name.empty() ? keyName : name;
}

// Comes either from the catalog or, for a name the catalog does not hold, from resolveKey, which
// then puts the same identifier in both strings.
struct CatalogZone {
    std::string KeyName;    // Windows identifier
    std::string ZoneId;     // its primary ICU zone
    bool SharedName = false; // other keys have the same display name: add the city
    bool IcuKey = false;     // the key name is an ICU zone identifier, not a catalog key
};

// Works in two directions: first the Windows identifiers are collected from ICU's canonical zones,
// then each is mapped back to one primary zone. An enumeration that cannot be created gives an
// empty catalog.
std::vector<CatalogZone> buildCatalog()
{
    std::vector<CatalogZone> catalog;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> ids(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
    if (U_FAILURE(status) || !ids)
        return catalog;
    // Many ICU zones share one Windows identifier, as New York and Detroit do; the map keeps each
    // once, and its values are not used.
    std::map<std::string, bool> keys;
    for (const icu::UnicodeString* id = ids->snext(status); id && U_SUCCESS(status); id = ids->snext(status)) {
        icu::UnicodeString windowsId;
        // A status of its own per lookup: ICU calls do nothing once their status holds an error,
        // so a failure in the shared one would end the enumeration.
        UErrorCode s = U_ZERO_ERROR;
        icu::TimeZone::getWindowsID(*id, windowsId, s);
        if (U_SUCCESS(s) && !windowsId.isEmpty())
            keys[toUtf8(windowsId)] = true;
    }

    const std::unique_ptr<icu::TimeZoneNames> names = englishNames();
    // A fixed year keeps the test for shared names independent of the year a caller asks for.
    const UDate reference = yearStartUtc(2020);
    std::map<std::string, int> nameCount;
    std::vector<std::string> baseNames;
    for (const auto& [key, unused] : keys) {
        icu::UnicodeString zoneId;
        UErrorCode s = U_ZERO_ERROR;
        // "001" is the region code for the world and selects the zone that stands for the
        // identifier when no country is given.
        icu::TimeZone::getIDForWindowsID(fromUtf8(key), "001", zoneId, s);
        if (U_FAILURE(s) || zoneId.isEmpty())
            continue;
        catalog.push_back({key, toUtf8(zoneId), false, false});
        // Grows in step with the catalog, since skipped keys reach neither; the loop after this
        // one relies on equal indexes.
        baseNames.push_back(baseDisplayName(names.get(), zoneId, reference, key));
        ++nameCount[baseNames.back()];
    }
    // Has to run before the sort, which reorders the catalog but not baseNames.
    for (std::size_t i = 0; i < catalog.size(); ++i)
        catalog[i].SharedName = nameCount[baseNames[i]] > 1;
    std::stable_sort(catalog.begin(), catalog.end(), [](const CatalogZone& a, const CatalogZone& b) {
        return compareTextNoCase(a.KeyName, b.KeyName) < 0;
    });
    return catalog;
}

const std::vector<CatalogZone>& zoneCatalog()
{
    // Built at the first call and kept for the life of the process; C++ makes concurrent first
    // callers wait for the one that builds it.
    static const std::vector<CatalogZone> catalog = buildCatalog();
    return catalog;
}

// The zone a key name stands for: a catalog key (any case) or an ICU zone identifier.
std::optional<CatalogZone> resolveKey(const std::string& keyName)
{
    if (keyName.empty())
        return std::nullopt;
    // The catalog goes first, so a match in another letter case returns the entry with the
    // catalog's spelling.
    for (const CatalogZone& zone : zoneCatalog()) {
        if (compareTextNoCase(zone.KeyName, keyName) == 0)
            return zone;
    }
    icu::UnicodeString canonical;
    UBool isSystemId = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(fromUtf8(keyName), canonical, isSystemId, status);
    // ICU also accepts custom offsets such as "GMT+5", for which isSystemId is false, and has
    // Etc/Unknown as a placeholder; neither counts as a zone here.
    if (U_FAILURE(status) || !isSystemId || canonical == icu::UnicodeString(u"Etc/Unknown"))
        return std::nullopt;
    return CatalogZone{keyName, keyName, false, true};
}

// The zone of a key for its rules alone: a key spelled as the catalog spells
// it is looked up directly, without building the catalog (whose display
// names take most of a short report's time); any other falls back to it.
std::optional<CatalogZone> resolveKeyForRules(const std::string& keyName)
{
    if (!keyName.empty()) {
        icu::UnicodeString zoneId;
        UErrorCode status = U_ZERO_ERROR;
        icu::TimeZone::getIDForWindowsID(fromUtf8(keyName), "001", zoneId, status);
        // SharedName is left false without being worked out, which is harmless only because the
        // caller asks for no display name.
        if (U_SUCCESS(status) && !zoneId.isEmpty())
            return CatalogZone{keyName, toUtf8(zoneId), false, false};
    }
    return resolveKey(keyName);
}

std::string offsetText(int32_t bias)
{
    const int32_t offset = -bias;
    // The sign is printed separately, so hours and minutes come from the magnitude. A bias of 300
    // gives "(UTC-05:00)", one of -330 gives "(UTC+05:30)".
    const int32_t magnitude = offset < 0 ? -offset : offset;
    char text[32];
    std::snprintf(text, sizeof text, "(UTC%c%02d:%02d)", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

// The zone's rules and names for a year; displayName, when given, receives
// the catalog's text for it.
bool readZone(const CatalogZone& key, int year, TimeZoneInformation& info, std::string* displayName)
{
    // Cleared first because the rule readers set only the fields that apply to the year.
    info = TimeZoneInformation{};
    if (displayName)
        displayName->clear();
    // Year 0 stands for the current year.
    if (year == 0)
        year = currentYear();
    if (year < 1 || year > 9999)
        return false;
    const icu::UnicodeString zoneId = fromUtf8(key.ZoneId);
    const std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(zoneId));
    // The transition and rule queries belong to BasicTimeZone, not to the TimeZone base that ICU
    // returns.
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(tz.get());
    if (!zone)
        return false;

    if (!rulesFromAnnualPair(*zone, year, info))
        rulesFromTransitions(*zone, year, info);

    const std::unique_ptr<icu::TimeZoneNames> names = englishNames();
    // Names are asked for a date inside the year, since ICU may give a zone different names in
    // different periods.
    const UDate midYear = yearStartUtc(year) + 182 * kMsPerDay;
    info.StandardName = zoneName(names.get(), zoneId, UTZNM_LONG_STANDARD, midYear);
    info.DaylightName = zoneName(names.get(), zoneId, UTZNM_LONG_DAYLIGHT, midYear);
    // ICU's own display name fills in for names the lookup does not have.
    icu::UnicodeString fallback;
    if (info.StandardName.empty())
        info.StandardName = toUtf8(tz->getDisplayName(false, icu::TimeZone::LONG, icu::Locale::getEnglish(), fallback));
    if (info.DaylightName.empty())
        info.DaylightName = toUtf8(tz->getDisplayName(true, icu::TimeZone::LONG, icu::Locale::getEnglish(), fallback));

    if (!displayName)
        return true;
    *displayName = offsetText(info.Bias) + " " + baseDisplayName(names.get(), zoneId, midYear, key.KeyName);
    // Tells apart keys whose text would otherwise be the same; the city comes from the primary
    // zone.
    if (key.SharedName && names) {
        icu::UnicodeString city;
        names->getExemplarLocationName(zoneId, city);
        if (!city.isEmpty())
            *displayName += " (" + toUtf8(city) + ")";
    }
    return true;
}

std::string hostZoneId()
{
    const std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (host)
        host->getID(id);
    return toUtf8(id);
}

} // namespace

// On failure the record is blank, not half filled: it is cleared again after a failed read or an
// exception.
bool getTimeZoneInfo(const std::string& keyName, int year, TimeZoneInformation& info)
{
    info = TimeZoneInformation{};
    try {
        const std::optional<CatalogZone> key = resolveKeyForRules(keyName);
        if (key && readZone(*key, year, info, nullptr))
            return true;
    } catch (...) {
    }
    info = TimeZoneInformation{};
    return false;
}

// Fills the list in catalog order, by key name; sorting by offset is a separate call. Zones that
// cannot be read for the year are left out without making the result false, which is kept for an
// empty catalog or an exception.
bool loadTimeZoneList(std::vector<TimeZoneEntry>& list, int year)
{
    list.clear();
    try {
        const std::vector<CatalogZone>& catalog = zoneCatalog();
        if (catalog.empty())
            return false;
        for (const CatalogZone& key : catalog) {
            TimeZoneEntry entry;
            std::string displayName;
            if (!readZone(key, year, entry.Info, &displayName))
                continue;
            entry.KeyName = cutChars(key.KeyName, kMaxKeyName);
            entry.DisplayName = cutChars(displayName, kMaxDisplayName);
            // KeyPath receives the ICU zone identifier.
            entry.KeyPath = cutChars(key.ZoneId, kMaxKeyPath);
            list.push_back(std::move(entry));
        }
        return true;
    } catch (...) {
        list.clear();
        return false;
    }
}

bool timeZoneOrderLess(const TimeZoneEntry& a, const TimeZoneEntry& b)
{
    // A larger bias lies further west, so the order runs from west to east: 300 (UTC-05:00) comes
    // before -60 (UTC+01:00).
    if (a.Info.Bias != b.Info.Bias)
        return a.Info.Bias > b.Info.Bias;
    return compareTextNoCase(a.DisplayName, b.DisplayName) < 0;
}

void sortTimeZoneList(std::vector<TimeZoneEntry>& list)
{
    // Entries that compare equal keep the order they had in the list.
    std::stable_sort(list.begin(), list.end(), timeZoneOrderLess);
}

int localTimeZoneIndex(const std::vector<TimeZoneEntry>& list, const std::string& hostZone)
{
    try {
        // An empty hostZone means the zone ICU detects on this machine. If that is empty as well,
        // resolveKey finds nothing and the result is -1.
        const std::string host = hostZone.empty() ? hostZoneId() : hostZone;
        const std::optional<CatalogZone> hostKey = resolveKey(host);
        if (!hostKey)
            return -1;
        // The host zone's key name: itself when it is a catalog key, else its Windows identifier.
        std::string keyName = hostKey->KeyName;
        // An ICU identifier such as America/New_York does not occur among the list's key names, so
        // it is translated first. A zone without a Windows identifier leaves the name empty, and
        // the loop below then matches nothing.
        if (hostKey->IcuKey) {
            icu::UnicodeString windowsId;
            UErrorCode status = U_ZERO_ERROR;
            icu::TimeZone::getWindowsID(fromUtf8(host), windowsId, status);
            keyName = U_SUCCESS(status) ? toUtf8(windowsId) : std::string();
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!keyName.empty() && compareTextNoCase(list[i].KeyName, keyName) == 0)
                return static_cast<int>(i);
        }
        // Second attempt, by standard name, using the host zone's names for the current year. An
        // empty name is refused, as it would match entries that have none.
        TimeZoneInformation hostInfo;
        std::string displayName;
        if (!readZone(*hostKey, 0, hostInfo, &displayName) || hostInfo.StandardName.empty())
            return -1;
        int found = -1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The search does not stop at a match, so among several entries with the same standard
            // name the last one is returned.
            if (compareTextNoCase(list[i].Info.StandardName, hostInfo.StandardName) == 0)
                found = static_cast<int>(i);
        }
        return found;
    } catch (...) {
        return -1;
    }
}

} // namespace tvx

namespace tvx {

std::string zoneRuleText(const SystemTime& t)
{
    // A blank date means that the year has no such switch.
    if (t == SystemTime{})
        return "-";
    char text[64];
    // Year 0 marks a yearly rule, written as month, occurrence and weekday: the second Sunday of
    // March at two o'clock is "M3.2.0/02:00". Otherwise the date is written out and its weekday
    // left off.
    if (t.Year == 0)
        std::snprintf(text, sizeof text, "M%u.%u.%u/%02u:%02u", t.Month, t.Day, t.DayOfWeek, t.Hour, t.Minute);
    else
        std::snprintf(text, sizeof text, "%04u-%02u-%02u/%02u:%02u", t.Year, t.Month, t.Day, t.Hour, t.Minute);
    std::string result = text;
    // Seconds appear only when they are not zero, so a switch at 23:59:59 ends in ":59" while one
    // on the full minute stays short.
    if (t.Second != 0) {
        std::snprintf(text, sizeof text, ":%02u", t.Second);
        result += text;
    }
    return result;
}

} // namespace tvx

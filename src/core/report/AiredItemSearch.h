#pragma once
// Where and when did it air: a search over the audit files of one or more
// stations and a range of days, for the rows of a cart mask, a customer
// number, an agency or a description text. Every row found is the row the
// single-day report of that station and day shows (the same filter, the same
// local time in the station's own zone with its daylight saving, the same
// duplicate-second offset).
//
// The search walks the range day by day and, within a day, station by
// station; the files are read by worker threads (one per processor core, at
// most two) a few files ahead of the caller, so memory stays that of a few
// days whatever the range. The callbacks run on the caller's thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/engine/AuditRecord.h"
#include "core/engine/TemplateRecord.h"
#include "core/report/AuditDaySource.h"
#include "core/report/ReportRows.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx {

inline constexpr const char* kFindAiredLogSource = "FindAired";

// What the rows are searched by.
enum class AiredSearchBy : uint8_t {
    CartMask,    // masks (comma text) matched against the first four characters of the cart number
    Customer,    // the customer number, whole, without regard to case
    Agency,      // a text anywhere in the agency field, without regard to case
    Description, // a text anywhere in the description, without regard to case
};

struct AiredQuery {
    AiredSearchBy By = AiredSearchBy::CartMask;
    std::string Value;
    DateTime FirstDay = 0, LastDay = 0;
    // The report filter and the template's cart filter and data view, as a
    // single-day report applies them.
    ReportFilter Filter;
    std::vector<std::string> CartFilterMasks; // empty: all carts
    bool CartFilterChosen = false;            // a category other than all carts (drops "Cart Missing" rows without a cart)
    bool LoggedRowsOnly = false;              // the data view shows logged rows only
};

// A station as the search reads it.
struct AiredStation {
    std::string Name;
    std::string CallLetters;
    std::string ZoneText;
    std::string LogPath;
    std::string FileCode;
    std::string ZoneKey;
    bool ObserveDST = false;
    std::string GUID;
    // Where the station's days are read from; null: its audit folder.
    const AuditDaySource* Days = nullptr;
};
AiredStation airedStationOf(const GeneralDataRecord& station);

// One row found.
struct AiredItem {
    uint16_t Station = 0; // index in the stations searched
    DateTime Day = 0;     // the station's local date (the audit file's day)
    ReportRow Row;        // Row.Record: the record's index in the day's audit file
    AuditRecord Record{};
    // A field's text as the single-day report shows it (RealTime and LogTime "hh:mm:ss").
    std::string text(ReportField field, bool hideXsRecID = false) const;
    // The twelve written columns.
    void columnTexts(ColumnTexts& texts, bool hideXsRecID = false) const;
    // The moment of RealTime in milliseconds (sorts the repeated hour in time order).
    int64_t moment() const { return rowRealMoment(Row, Record); }
};

struct AiredSearchCallbacks {
    // Each row found, in order of day, station (in the order given) and time.
    // Returning false ends the search.
    std::function<bool(const AiredItem&)> Found;
    // After each station day: the day and 0 to 100. Returning false ends the search.
    std::function<bool(DateTime day, int percent)> Progress;
    // A problem the user should hear of (a zone without rules, an unreadable
    // or damaged file); the search goes on.
    std::function<void(const std::string&)> Problem;
    // A station day whose audit file was read but is damaged, with the
    // sentence Problem hears as well: station is the index in the stations
    // searched, day the station's local date.
    std::function<void(std::size_t station, DateTime day, const std::string& text)> DamagedFile;
};

struct AiredSearchResult {
    std::size_t Found = 0;
    std::vector<std::size_t> FoundPerStation;
    int FilesRead = 0;
    int ArchivedDaysRead = 0; // of FilesRead, the station days read from an archive's bytes
    int MissingFiles = 0;   // station days without an audit file
    int UnreadableFiles = 0;
    int NoDataFiles = 0;    // station days whose audit file holds no record of the day
    // Per station searched: the days without an audit file, with one that
    // could not be read or one that holds no record of the day, in order.
    std::vector<std::vector<DateTime>> DaysWithoutData;
    bool Stopped = false;   // a callback ended the search
};

// Checks the query: the masks of a cart search (each four characters of the
// mask alphabet), a non-empty value, a range in order. False with message.
bool checkAiredQuery(const AiredQuery& query, std::string& message);

// Sets the query's filter, cart filter and data view from a template, or to
// all data when tmplt is null. categories gives the masks of the template's
// cart filter (may be null).
void applyTemplateToQuery(AiredQuery& query, const TemplateRecord* tmplt, const GeneralDataSet* categories);
// Sets the cart filter to a category by name ("--- (All Carts) ---" for all);
// false when categories has no such category.
bool setQueryCartFilter(AiredQuery& query, const std::string& categoryName, const GeneralDataSet* categories);

// Whether one record (with its row's LogTime) is a row the query finds.
bool airedRecordMatches(const AiredQuery& query, const std::vector<std::string>& masks, const AuditRecord& record,
                        bool hasLogTime);

// Runs the search. False with message when the query does not check (nothing
// is searched) or a callback threw; otherwise true, also when files were
// missing or the search was stopped.
bool searchAiredItems(const std::vector<AiredStation>& stations, const AiredQuery& query,
                      const AiredSearchCallbacks& callbacks, AiredSearchResult& result, std::string& message);

} // namespace tvx

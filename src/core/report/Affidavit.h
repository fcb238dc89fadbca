#pragma once
// Affidavit of performance: proof for an advertiser (a customer number or an
// agency) of what its items did on air at each station over a range of days.
// Each airing with the station's local date and time, cart, description,
// length and status; items whose status is not "ok" did not air as scheduled
// and are marked; totals per station and per cart. The printed document adds
// a signature block for each station (see print/AffidavitPages.h).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/report/AiredItemSearch.h"

namespace tvx {

inline constexpr const char* kAffidavitTitle = "Affidavit of Performance";
inline constexpr const char* kAffidavitNotAiredMark = "*";
inline constexpr const char* kAffidavitNotAiredNote = "* Did not air as scheduled (status other than ok).";

struct AffidavitLine {
    DateTime Day = 0;
    DateTime RealTime = 0;  // local date-time
    bool SecondPass = false;
    std::string Cart, Description, Length, Status, Customer, Agency;
    int32_t LengthHundredths = 0;
    bool Aired = false;     // status ok
};

struct AffidavitCartTotal {
    std::string Cart, Description;
    int Aired = 0, NotAired = 0;
};

// A day whose audit file was damaged: its airings may be incomplete.
struct AffidavitDamagedDay {
    DateTime Day = 0;
    std::string Text; // what is wrong with the file, as the search said it
};

struct AffidavitStation {
    std::string Name, CallLetters, ZoneText;
    std::string ZoneKey;                    // the zone's key name, as the settings hold it
    std::vector<AffidavitLine> Lines;       // in order of date and time
    std::vector<AffidavitCartTotal> Carts;  // by cart number
    int Aired = 0, NotAired = 0;
    int64_t AiredHundredths = 0;            // the length of the items aired
    // The days of the range without audit data for the station (no file, an
    // empty or unreadable one, or one of other days), in order.
    std::vector<DateTime> DaysWithoutData;
    std::vector<AffidavitDamagedDay> DamagedDays; // in order of date
};

struct Affidavit {
    AiredSearchBy By = AiredSearchBy::Customer;  // Customer or Agency
    std::string Value;
    DateTime FirstDay = 0, LastDay = 0;
    std::vector<AffidavitStation> Stations;       // every station searched, in order
    int MissingFiles = 0;
    std::vector<std::string> Problems;

    // "Customer COKE01" or "Agency McCann NY".
    std::string subject() const;
    // "Mar 1, 2026 thru Mar 31, 2026".
    std::string periodText() const;
    int airedCount() const;
    int lineCount() const;
};

// The transaction types that put an item on air: PlayCart, FillCart, RmtPlay.
TransactionTypeSet airingTransactionTypes();

// Gathers the affidavit of a customer (By Customer) or an agency (By Agency)
// over the stations and days. False with message when the request does not
// check (another kind of search, an empty value, days out of order).
// progress, when set, hears of each station day as the search's Progress.
bool buildAffidavit(const std::vector<AiredStation>& stations, AiredSearchBy by, const std::string& value,
                    DateTime firstDay, DateTime lastDay, Affidavit& affidavit, std::string& message,
                    const std::function<bool(DateTime day, int percent)>& progress = {});

// The affidavit as comma-separated values (RFC 4180, CR LF): a header line
// and one line per airing (Station, Date as YYYY-MM-DD, Zone (the station's
// time zone key), Time (local), Cart, Description, Length, Customer, Agency,
// Status, Aired "Yes"/"No"), written through a temporary file. A day without
// audit data has a line of its own among the airings, in its place by date:
// the station, the date, the zone, and "No audit data for <station> on
// <date>." as the description, the other fields empty. Each station's
// airings are followed by a note line for each of its damaged days (Station,
// Date, Zone and the sentence as Description, the other fields empty).
bool writeAffidavitCsv(const Affidavit& affidavit, const std::string& fileName, std::string& message);

// "mm/dd/yyyy" and "hh:nn:ss", with " (2)" in the second pass of the repeated hour.
std::string affidavitDateText(const AffidavitLine& line);
std::string affidavitTimeText(const AffidavitLine& line);

} // namespace tvx

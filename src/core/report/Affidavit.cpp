/*
 * Builds an affidavit from a search of aired items and writes it as CSV. buildAffidavit first lays
 * out one AffidavitStation per searched station, then the search's callbacks file each item,
 * problem and damaged day under the station index they receive, and totals per cart and missing
 * days are added once the search has succeeded. writeAffidavitCsv needs just the finished
 * structure and merges airings with days without data by date. The order of stations must
 * therefore stay the same from the input through to the result.
 */
#include "core/report/Affidavit.h"

#include <algorithm>
#include <map>

#include "core/report/DaysWithoutData.h"
#include "core/report/ReportWriters.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

// Past every day a range can hold.
constexpr DateTime kMaxDateTimeForGaps = 1.0e9;

} // namespace

std::string Affidavit::subject() const
{
    return (By == AiredSearchBy::Agency ? "Agency " : "Customer ") + Value;
}

std::string Affidavit::periodText() const
{
    return formatDateTime("mmm d, yyyy", FirstDay) + " thru " + formatDateTime("mmm d, yyyy", LastDay);
}

int Affidavit::airedCount() const
{
    int n = 0;
    for (const AffidavitStation& s : Stations)
        n += s.Aired;
    return n;
}

int Affidavit::lineCount() const
{
    int n = 0;
    // Counts airings whether aired or not, so this can be larger than airedCount.
    for (const AffidavitStation& s : Stations)
        n += static_cast<int>(s.Lines.size());
    return n;
}

TransactionTypeSet airingTransactionTypes()
{
    return TransactionTypeSet().include(ttPlayCart).include(ttFillCart).include(ttRmtPlay);
}

std::string affidavitDateText(const AffidavitLine& line) { return formatDateTime("mm/dd/yyyy", line.Day); }

std::string affidavitTimeText(const AffidavitLine& line)
{
    std::string text = formatRowTime(line.RealTime, TimePattern::Time);
    if (line.SecondPass)
        text += kSecondPassMark;
    return text;
}

bool buildAffidavit(const std::vector<AiredStation>& stations, AiredSearchBy by, const std::string& value,
                    DateTime firstDay, DateTime lastDay, Affidavit& affidavit, std::string& message,
                    const std::function<bool(DateTime day, int percent)>& progress)
{
    // Starts from an empty result, so nothing of an earlier run survives. After a false return the
    // structure may be partly filled and is not a usable affidavit.
    affidavit = Affidavit{};
    if (by != AiredSearchBy::Customer && by != AiredSearchBy::Agency) {
        message = "An affidavit is made for a customer or an agency.";
        return false;
    }
    affidavit.By = by;
    affidavit.Value = value;
    affidavit.FirstDay = firstDay;
    affidavit.LastDay = lastDay;
    // Every station gets its entry before the search runs, so one without airings still appears,
    // and the callbacks can index Stations directly.
    for (const AiredStation& s : stations) {
        AffidavitStation station;
        station.Name = s.Name;
        station.CallLetters = s.CallLetters;
        station.ZoneText = s.ZoneText;
        station.ZoneKey = s.ZoneKey;
        affidavit.Stations.push_back(std::move(station));
    }

    AiredQuery query;
    query.By = by;
    query.Value = value;
    query.FirstDay = firstDay;
    query.LastDay = lastDay;
    query.Filter.TransactionTypes = airingTransactionTypes();
    // One map per station, parallel to affidavit.Stations. The map keeps carts in text order, so
    // "10" comes before "9".
    std::vector<std::map<std::string, AffidavitCartTotal>> carts(stations.size());
    AiredSearchCallbacks callbacks;
    callbacks.Found = [&](const AiredItem& item) {
        AffidavitLine line;
        line.Day = item.Day;
        line.RealTime = item.Row.RealTime;
        line.SecondPass = item.Row.SecondPass;
        line.Cart = item.text(rfCartNo);
        line.Description = item.text(rfDesc);
        line.Length = item.text(rfLength);
        line.Status = item.text(rfStatus);
        line.Customer = item.text(rfCustNo);
        line.Agency = item.text(rfAgency);
        line.LengthHundredths = item.Record.Length;
        line.Aired = item.Record.Status == stOk;
        AffidavitStation& station = affidavit.Stations[item.Station];
        AffidavitCartTotal& total = carts[item.Station][line.Cart];
        // An empty Cart marks a total just created by the map lookup. The cart's description is
        // taken from its first airing, and later airings with another description do not change
        // it.
        if (total.Cart.empty()) {
            total.Cart = line.Cart;
            total.Description = line.Description;
        }
        if (line.Aired) {
            ++station.Aired;
            ++total.Aired;
            // Length is summed for aired items alone, in hundredths; items that did not air raise
            // the counts but not the time.
            station.AiredHundredths += line.LengthHundredths;
        } else {
            ++station.NotAired;
            ++total.NotAired;
        }
        // The line is moved away here, so everything that reads it, including the cart lookup and
        // the totals, has to come before.
        station.Lines.push_back(std::move(line));
        return true;
    };
    callbacks.Problem = [&](const std::string& text) { affidavit.Problems.push_back(text); };
    callbacks.Progress = progress;
    callbacks.DamagedFile = [&](std::size_t station, DateTime day, const std::string& text) {
        affidavit.Stations[station].DamagedDays.push_back({day, text});
    };
    AiredSearchResult result;
    // Cart totals, missing files and days without data are copied below this check, so a failed
    // search leaves them empty; message then comes from the search.
    if (!searchAiredItems(stations, query, callbacks, result, message))
        return false;
    affidavit.MissingFiles = result.MissingFiles;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        for (auto& [cart, total] : carts[s])
            affidavit.Stations[s].Carts.push_back(std::move(total));
        affidavit.Stations[s].DaysWithoutData = result.DaysWithoutData[s];
    }
    return true;
}

namespace {

std::string isoDateText(DateTime day) { return formatDateTime("yyyy-mm-dd", day); }

// A note line of a station's day, in the columns of an airing: the note
// stands as the description.
std::string noteLine(const AffidavitStation& station, DateTime day, const std::string& note)
{
    // Must yield the same 11 columns as the header in writeAffidavitCsv: three filled, Time and
    // Cart empty, the note, then five empty. A column added there needs one here too.
    return csvQuoted(station.Name) + ',' + csvQuoted(isoDateText(day)) + ',' + csvQuoted(station.ZoneKey) +
           ",\"\",\"\"," + csvQuoted(note) + ",\"\",\"\",\"\",\"\",\"\"\r\n";
}

// The note lines of a station's damaged days.
void appendDamagedDayLines(std::string& text, const AffidavitStation& station)
{
    for (const AffidavitDamagedDay& damaged : station.DamagedDays)
        text += noteLine(station, damaged.Day, damaged.Text);
}

} // namespace

bool writeAffidavitCsv(const Affidavit& affidavit, const std::string& fileName, std::string& message)
{
    std::string text = "\"Station\",\"Date\",\"Zone\",\"Time\",\"Cart\",\"Description\",\"Length\",\"Customer\",\"Agency\","
                       "\"Status\",\"Aired\"\r\n";
    for (const AffidavitStation& station : affidavit.Stations) {
        // The days without data stand among the airings, by date.
        const std::vector<DateTime> gaps = sortedDays(station.DaysWithoutData);
        std::size_t gap = 0;
        // Writes the gaps before the given day and leaves the cursor on the next one, so no gap is
        // written twice. With gaps on the 2nd and 5th, an airing on the 3rd first brings out the
        // 2nd; the 5th waits for a later airing or the final call. This relies on the station's
        // lines being in date order.
        const auto gapsUntil = [&](DateTime day) {
            for (; gap < gaps.size() && gaps[gap] < day; ++gap) {
                text += noteLine(station, gaps[gap], noAuditDataText(station.Name, gaps[gap]));
            }
        };
        for (const AffidavitLine& line : station.Lines) {
            gapsUntil(dateOf(line.Day));
            // These ten fields follow the header's order, each with a trailing comma; the Aired
            // column then closes the row with CR LF.
            for (const std::string& field : {station.Name, isoDateText(line.Day), station.ZoneKey, affidavitTimeText(line), line.Cart,
                                             line.Description, line.Length, line.Customer, line.Agency, line.Status})
                text += csvQuoted(field) + ',';
            text += line.Aired ? "\"Yes\"\r\n" : "\"No\"\r\n";
        }
        // Brings out the gaps after the last airing, or all of them when the station has no
        // airings.
        gapsUntil(kMaxDateTimeForGaps);
        appendDamagedDayLines(text, station);
    }
    std::string error;
    // The whole text is built in memory and handed over in one call, so a failure is reported once
    // for the entire file, with the reason appended when there is one.
    if (!writeFileAtomically(fileName, text, &error)) {
        message = "The affidavit could not be written: " + fileName + (error.empty() ? "" : ": " + error);
        return false;
    }
    return true;
}

} // namespace tvx

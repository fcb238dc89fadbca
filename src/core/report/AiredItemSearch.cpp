/*
 * Searches the audit days of one or more stations for records that match a query and hands them to
 * the caller in order of day, station and time. The query is checked first and the zone rules are
 * read. Then up to two workers claim numbered tasks, one per station day, each filling a
 * DayOutcome. The outcomes pass through a ring of four slots, guarded by one mutex, to the calling
 * thread, which empties them in task order, adds up the result and runs the callbacks. Template
 * and cart filter settings have to be put into the query before the search starts.
 */
#include "core/report/AiredItemSearch.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileCheck.h"
#include "core/engine/AuditFileDay.h"
#include "core/engine/LocalTime.h"
#include "core/eventlog/EventLog.h"
#include "core/report/AiredTextMatch.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

// Folds the letters a to z only; other bytes, accented letters among them, stay as they are and so
// must match exactly.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Cuts spaces and control characters from both ends. The casts to unsigned keep bytes above 127
// from counting as negative and being cut too. The result is a view into the caller's text, which
// has to outlive it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// Gives an empty list for the searches that are not by cart; recordMatches reads the masks in its
// cart case only.
std::vector<std::string> queryMasks(const AiredQuery& query)
{
    if (query.By != AiredSearchBy::CartMask)
        return {};
    std::vector<std::string> masks = commaTextToList(query.Value);
    for (std::string& m : masks)
        m = cartMaskToUpper(m);
    return masks;
}

// What one station day gave.
struct DayOutcome {
    std::vector<AiredItem> Items;
    // Read can stand together with NoData and Damaged, but not with Missing or Unreadable. All
    // stay false for a day whose zone has no rules.
    bool Read = false, Missing = false, Unreadable = false, NoData = false, Damaged = false;
    bool Archived = false; // read from the archive's bytes
    std::string Problem;
};

// Info is to be used only when Known is true; searchDay leaves before touching it otherwise.
struct Zone {
    bool Known = false;
    TimeZoneInformation Info;
};

} // namespace

// Days is not set here and stays null, so the station reads from its audit folder until the caller
// sets a source.
AiredStation airedStationOf(const GeneralDataRecord& station)
{
    AiredStation s;
    s.Name = station.text(scName);
    s.CallLetters = station.text(scID);
    s.ZoneText = station.text(scTimeZoneText);
    s.LogPath = station.text(scLogPath);
    s.FileCode = stationFileCode(station.text(scNo));
    s.ZoneKey = station.text(scTimeZoneName);
    s.ObserveDST = station.boolean(scObserveDST);
    s.GUID = station.text(scGUID);
    return s;
}

// The view may point into scratch, which ends with this call, so the text is copied into a string
// of its own.
std::string AiredItem::text(ReportField field, bool hideXsRecID) const
{
    std::string scratch;
    return std::string(rowFieldView(Row, Record, field, hideXsRecID, TimePattern::Time, scratch));
}

void AiredItem::columnTexts(ColumnTexts& texts, bool hideXsRecID) const
{
    std::string scratch;
    // The column number is used as the ReportField value, so the first kReportColumnCount fields
    // must stay the written columns in their order.
    for (int f = 0; f < kReportColumnCount; ++f)
        texts[static_cast<std::size_t>(f)] =
            rowFieldView(Row, Record, static_cast<ReportField>(f), hideXsRecID, TimePattern::Time, scratch);
}

// Stops at the first thing wrong and writes message only then; after a true return message is as
// it was.
bool checkAiredQuery(const AiredQuery& query, std::string& message)
{
    if (trimmed(query.Value).empty()) {
        message = query.By == AiredSearchBy::CartMask ? "Enter a cart mask."
                  : query.By == AiredSearchBy::Customer ? "Enter a customer number."
                                                        : "Enter a text to search for.";
        return false;
    }
    if (query.By == AiredSearchBy::CartMask) {
        const std::vector<std::string> masks = queryMasks(query);
        // A value that is not blank can still split into no mask at all.
        if (masks.empty()) {
            message = "Enter a cart mask.";
            return false;
        }
        for (const std::string& mask : masks) {
            const CartMaskVerdict verdict = checkCartMask(mask);
            // Only these two verdicts refuse the query; a mask with another verdict is let
            // through.
            if (verdict.Check == CartMaskCheck::WrongLength || verdict.Check == CartMaskCheck::BadCharacter) {
                message = "Cart mask " + mask + ": " + verdict.Message;
                return false;
            }
        }
    }
    // Written as a negation so that a first day that is not a number is refused, as is one left at
    // 0.
    if (!(query.FirstDay >= 1.0) || query.LastDay < query.FirstDay) {
        message = "The last day is before the first.";
        return false;
    }
    return true;
}

void applyTemplateToQuery(AiredQuery& query, const TemplateRecord* tmplt, const GeneralDataSet* categories)
{
    // The same steps as a report window's template, on a model without
    // records: the filter sets, the data view and the cart filter.
    ReportModel model(ReportKind::SingleDay);
    // The categories go in before the template, whose cart filter takes its masks from them.
    model.setCategories(categories);
    model.applyTemplate(tmplt);
    query.Filter.TransactionTypes = model.filter().TransactionTypes;
    query.Filter.StatusTypes = model.filter().StatusTypes;
    query.Filter.Channels = model.filter().Channels;
    query.LoggedRowsOnly = model.activeView().FilterNumber == kFilterLoggedRows;
    query.CartFilterMasks = model.cartMasks();
    // Kept apart from the masks because a chosen category may have none: the mask test then passes
    // every cart, while "Cart Missing" rows without a cart are still dropped.
    query.CartFilterChosen = model.cartFilterName() != kAllCartsEntry;
}

// The name is compared exactly and the first category that has it wins. On false the query keeps
// the cart filter it had.
bool setQueryCartFilter(AiredQuery& query, const std::string& categoryName, const GeneralDataSet* categories)
{
    if (categoryName.empty() || categoryName == kAllCartsEntry) {
        query.CartFilterMasks.clear();
        query.CartFilterChosen = false;
        return true;
    }
    if (categories == nullptr)
        return false;
    for (const GeneralDataRecord& row : categories->rows())
        if (row.text(ccName) == categoryName) {
            query.CartFilterMasks = commaTextToList(row.text(ccMasks));
            query.CartFilterChosen = true;
            return true;
        }
    return false;
}

namespace {

bool isSwitcherRecord(const AuditRecord& record)
{
    return record.TransactionType == ttPcToSwitcher || record.TransactionType == ttSwitcherToPc;
}

// airedRecordMatches with the text of a description or agency search kept
// across the records of a day.
bool recordMatches(const AiredQuery& query, const std::vector<std::string>& masks, const AuditRecord& record,
                   bool hasLogTime, AiredTextMatch& text, std::string& scratch)
{
    if (query.LoggedRowsOnly && !hasLogTime)
        return false;
    // An empty row is enough for the fields read here; the real row is made by searchDay only for
    // records that match.
    const ReportRow noRow;
    // Without a cart filter only a cart search reads the cart number.
    const bool cartFilter = !query.CartFilterMasks.empty() || query.CartFilterChosen;
    // cartNo may point into scratch, so it must be used before another rowFieldView call writes
    // there. The cases below that make such a call no longer read it.
    const std::string_view cartNo = cartFilter || query.By == AiredSearchBy::CartMask
                                        ? rowFieldView(noRow, record, rfCartNo, false, TimePattern::Time, scratch)
                                        : std::string_view();
    // The cart filter as the report's row filter has it.
    if (cartFilter) {
        // With masks, a record that has a cart must match one of them by its leading
        // kCartMaskLength characters. A record without a cart passes, unless a category is chosen
        // and its status is "Cart Missing".
        if (!cartNo.empty()) {
            if (!query.CartFilterMasks.empty() &&
                !matchCartMaskList(cartNo.substr(0, kCartMaskLength), query.CartFilterMasks))
                return false;
        } else if (query.CartFilterChosen && record.Status == stCartMissing) {
            return false;
        }
    }
    switch (query.By) {
    case AiredSearchBy::CartMask:
        return !cartNo.empty() && matchCartMaskList(cartNo.substr(0, kCartMaskLength), masks);
    case AiredSearchBy::Customer:
        // Both sides are trimmed, so padding does not matter, but the whole number has to agree:
        // 12 does not find 123.
        return equalNoCase(trimmed(rowFieldView(noRow, record, rfCustNo, false, TimePattern::Time, scratch)),
                           trimmed(query.Value));
    case AiredSearchBy::Agency:
        // The field's full width is passed along with its text, since the block scan may read
        // beyond the text's end but must stay within the field.
        if (!isSwitcherRecord(record))
            return text.inStored(recordFieldView(record.AgencyTape), sizeof record.AgencyTape);
        return text.in(rowFieldView(noRow, record, rfAgency, false, TimePattern::Time, scratch));
    case AiredSearchBy::Description:
        // A switcher message is decoded only when no earlier record of the
        // day had the same message.
        if (isSwitcherRecord(record))
            return text.inSwitcherMessage(recordFieldView(record.SwMsg));
        if (record.TransactionType == ttDCSBegin) // its cart, customer and description together
            return text.in(rowFieldView(noRow, record, rfDesc, false, TimePattern::Time, scratch));
        return text.inStored(recordFieldView(record.Description), sizeof record.Description);
    }
    return false;
}

} // namespace

// Builds a new matcher, verdict table included, on each call, so no decoded switcher message is
// remembered between calls. The masks must come split and in upper case, as queryMasks makes them;
// query.Value is not split here.
bool airedRecordMatches(const AiredQuery& query, const std::vector<std::string>& masks, const AuditRecord& record,
                        bool hasLogTime)
{
    AiredTextMatch text(trimmed(query.Value));
    std::string scratch;
    return recordMatches(query, masks, record, hasLogTime, text, scratch);
}

bool searchAiredItems(const std::vector<AiredStation>& stations, const AiredQuery& query,
                      const AiredSearchCallbacks& callbacks, AiredSearchResult& result, std::string& message)
{
    result = AiredSearchResult{};
    // Sized before the query is checked, so both lists can be indexed by station even when the
    // search is refused.
    result.FoundPerStation.assign(stations.size(), 0);
    result.DaysWithoutData.assign(stations.size(), {});
    if (!checkAiredQuery(query, message))
        return false;
    const std::vector<std::string> masks = queryMasks(query);
    const DateTime firstDay = dateOf(query.FirstDay);
    const DateTime lastDay = dateOf(query.LastDay);
    // Both ends count: days 45000 to 45002 are 3 days, and with 2 stations that makes 6 tasks.
    // Task 5 is then station 5 % 2 = 1 on day 45000 + 5 / 2 = 45002. Without stations there are no
    // tasks, and the search ends at once with nothing found.
    const std::size_t dayCount = static_cast<std::size_t>(lastDay - firstDay) + 1;
    const std::size_t stationCount = stations.size();
    const std::size_t taskCount = dayCount * stationCount;

    // The zone rules of every station and year, read before the walk (ICU is
    // asked once per station and year, on this thread).
    std::map<std::pair<std::size_t, int>, Zone> zones;
    for (std::size_t s = 0; s < stationCount; ++s) {
        const int firstYear = decodeDateTime(firstDay).Year, lastYear = decodeDateTime(lastDay).Year;
        for (int year = firstYear; year <= lastYear; ++year) {
            // The map is complete before the first worker starts and is only read afterwards,
            // which is why the workers look into it without the lock.
            Zone& zone = zones[{s, year}];
            zone.Known = getTimeZoneInfo(stations[s].ZoneKey, year, zone.Info);
            if (!zone.Known && callbacks.Problem)
                callbacks.Problem(std::string(kMsgNoZoneInfo) + " " + stations[s].Name + ": " + stations[s].ZoneKey +
                                  " Year: " + std::to_string(year));
        }
    }

    // One station day: the day's file read into the worker's own array, its
    // rows made the way appendDayRows makes them, the matching ones kept.
    const auto searchDay = [&](std::size_t task, AuditEngine& engine, AuditRecordArray& records) {
        DayOutcome out;
        const std::size_t s = task % stationCount;
        const DateTime day = firstDay + static_cast<double>(task / stationCount);
        const AiredStation& station = stations[s];
        const Zone& zone = zones.at({s, decodeDateTime(day).Year});
        if (!zone.Known)
            return out; // told once, before the walk
        DstState state = getDstState(zone.Info, day);
        // Whether daylight saving applies is the station's own setting and replaces what the zone
        // rules gave.
        state.ObserveDST = station.ObserveDST;
        const AuditDayFile found = findAuditDay(station.Days, station.GUID, day,
                                                auditFileNameFor(station.LogPath, day, station.FileCode));
        if (!found.found()) {
            out.Missing = true;
            return out;
        }
        std::string loadMessage;
        AuditLoadFacts facts;
        if (!loadAuditDay(station.Days, engine, station.GUID, day, found, records, loadMessage, &facts)) {
            out.Unreadable = true;
            out.Problem = station.Name + " " + formatDateTime("mm/dd/yyyy", day) + ": " + loadMessage;
            return out;
        }
        out.Read = true;
        out.Archived = found.Archived;
        const AuditFileCheck check = checkAuditRecords(records, facts);
        out.Damaged = check.damaged();
        // A damaged day is still searched; the text goes to the caller along with the rows that
        // could be read.
        if (out.Damaged)
            out.Problem = auditDamageText(check, "The audit file of " + station.Name + " for " +
                                                     formatDateTime("mm/dd/yyyy", day), "the day", state);
        // Read stays true, so such a day counts as a file read and as a day without data.
        if (!auditRecordsBelongToDay(records, day, state)) {
            out.NoData = true;
            return out;
        }
        uint32_t offset = 0;
        int32_t previous = 0;
        AiredTextMatch text(trimmed(query.Value));
        std::string scratch; // the texts a match computes, such as a DCS begin's description
        for (std::size_t i = 0; i < records.size(); ++i) {
            const AuditRecord& record = records[i];
            if (!recordPassesFilter(record, query.Filter))
                continue;
            // Numbers the records that follow each other with the same RealTime: 500, 500, 500,
            // 501 give 0, 1, 2, 0. It has to come after the report filter and before the query's
            // match, because records the report shows but the query does not want still take up a
            // number.
            offset = record.RealTime == previous ? offset + 1 : 0;
            previous = record.RealTime;
            if (!recordMatches(query, masks, record, record.LogTime != 0, text, scratch))
                continue;
            AiredItem item;
            item.Station = static_cast<uint16_t>(s);
            item.Day = day;
            item.Row = makeReportRow(record, static_cast<uint32_t>(i), offset, 0, state);
            // The record is copied because the worker's array is used again for its next day.
            item.Record = record;
            out.Items.push_back(item);
        }
        // The single-day report's order: the moment of RealTime (mostly the
        // file's order already, when the sort is left out).
        const auto earlier = [](const AiredItem& a, const AiredItem& b) { return a.moment() < b.moment(); };
        // The sort is stable so that records of the same moment keep the file's order.
        if (!std::is_sorted(out.Items.begin(), out.Items.end(), earlier))
            std::stable_sort(out.Items.begin(), out.Items.end(), earlier);
        return out;
    };

    // Workers read up to kWindow station days ahead of the caller, who hands
    // the rows out in order.
    constexpr std::size_t kWindow = 4;
    // Guards slots, ready, nextTask, delivered and stop. Workers waiting for room and the caller
    // waiting for an outcome share the one condition variable, so each change wakes all of them.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DayOutcome> slots(kWindow);
    std::vector<bool> ready(kWindow, false);
    std::size_t nextTask = 0, delivered = 0;
    bool stop = false;
    const auto worker = [&] {
        AuditEngine engine;
        AuditRecordArray records;
        for (;;) {
            std::size_t task;
            {
                std::unique_lock lock(mutex);
                // A task may start only when its slot has been emptied: tasks 0 and 4 share slot
                // 0, and 4 has to wait until delivered is 1.
                changed.wait(lock, [&] { return stop || nextTask >= taskCount || nextTask < delivered + kWindow; });
                if (stop || nextTask >= taskCount)
                    return;
                task = nextTask++;
            }
            DayOutcome outcome;
            // An exception leaving a thread would end the program. As an outcome it also fills the
            // slot, for which the caller would otherwise wait forever.
            try {
                outcome = searchDay(task, engine, records);
            } catch (const std::exception& ex) {
                outcome = DayOutcome{};
                outcome.Unreadable = true;
                outcome.Problem = ex.what();
            }
            {
                std::lock_guard lock(mutex);
                slots[task % kWindow] = std::move(outcome);
                ready[task % kWindow] = true;
            }
            changed.notify_all();
        }
    };
    // hardware_concurrency may give 0 when the count is unknown; that becomes 1 worker, and 8
    // cores become 2.
    const unsigned cores = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    try {
        for (unsigned i = 0; i < cores && i < taskCount; ++i)
            threads.emplace_back(worker);
    } catch (const std::exception&) {
        // No thread to be had: the workers started do the work.
        if (threads.empty()) {
            message = "The search could not be started.";
            return false;
        }
    }

    // The caller's callbacks may throw (memory runs out): the workers are
    // stopped and joined all the same, and the failure becomes the message.
    bool failed = false;
    try {
        for (std::size_t task = 0; task < taskCount; ++task) {
            DayOutcome outcome;
            {
                std::unique_lock lock(mutex);
                // Waits for this very task, even when a later one is ready first; that keeps the
                // rows in order.
                changed.wait(lock, [&] { return ready[task % kWindow]; });
                outcome = std::move(slots[task % kWindow]);
                slots[task % kWindow] = DayOutcome{};
                ready[task % kWindow] = false;
                // Counted before the callbacks run, so the workers can go on reading while the
                // caller handles this day.
                ++delivered;
            }
            changed.notify_all();
            result.FilesRead += outcome.Read ? 1 : 0;
            result.ArchivedDaysRead += outcome.Read && outcome.Archived ? 1 : 0;
            result.MissingFiles += outcome.Missing ? 1 : 0;
            result.UnreadableFiles += outcome.Unreadable && !outcome.Missing ? 1 : 0;
            const std::size_t station = task % stationCount;
            const DateTime day = firstDay + static_cast<double>(task / stationCount);
            result.NoDataFiles += outcome.NoData ? 1 : 0;
            // Tasks arrive day by day, so each station's list comes out in ascending order.
            if (outcome.Missing || outcome.Unreadable || outcome.NoData)
                result.DaysWithoutData[station].push_back(day);
            if (!outcome.Problem.empty() && callbacks.Problem)
                callbacks.Problem(outcome.Problem);
            if (outcome.Damaged && callbacks.DamagedFile)
                callbacks.DamagedFile(station, day, outcome.Problem);
            bool go = true;
            for (const AiredItem& item : outcome.Items) {
                // Counted before the callback is asked, so the row at which the caller stops is
                // included.
                ++result.Found;
                ++result.FoundPerStation[item.Station];
                if (callbacks.Found && !callbacks.Found(item)) {
                    go = false;
                    break;
                }
            }
            // With 6 tasks the first reports 1 * 100 / 6 = 16 and the last 100. It is left out
            // when Found has already ended the search.
            if (go && callbacks.Progress)
                go = callbacks.Progress(day, static_cast<int>((task + 1) * 100 / taskCount));
            if (!go) {
                result.Stopped = true;
                break;
            }
        }
    } catch (const std::exception& ex) {
        failed = true;
        message = ex.what();
    }
    {
        // Set under the lock, or a worker between testing its condition and going to sleep could
        // miss the wake-up and the join would hang.
        std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    // The workers use this function's local variables, so none may outlive it. One in the middle
    // of a day finishes that day first.
    for (std::thread& t : threads)
        t.join();
    if (failed)
        return false;

    // A stopped search is logged too, with the counts reached; one that failed has returned above
    // without an entry.
    logEvent(kFindAiredLogSource,
             "Find aired items: " + std::to_string(result.Found) + " found in " + std::to_string(result.FilesRead) +
                 " audit files, " + formatDateTime("mm/dd/yyyy", firstDay) + " thru " +
                 formatDateTime("mm/dd/yyyy", lastDay) + (result.Stopped ? " (stopped)" : ""),
             llMedium);
    return true;
}

} // namespace tvx

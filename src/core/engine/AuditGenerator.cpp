/*
 * Builds the raw audit records of one local day in time order. One Rng, seeded from the options,
 * feeds each random choice, so the result depends on the exact number and order of draws: an
 * added, dropped or moved draw changes the records after it. For each record the loop settles the
 * time, rolls for the kind of event and fills type, status, length and fields to suit. Two values
 * carry over between records: the last real time and whether automation is on.
 */
#include "core/engine/AuditGenerator.h"

#include <cstdio>
#include <string>

#include "core/engine/LocalTime.h"
#include "core/util/DateTime.h"

namespace tvx {

namespace {

// splitmix64: small, fast, and the same sequence everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be above zero, since it is the divisor. The result runs from 0 to n - 1, so below(4)
    // gives 0 to 3.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // Takes one draw whatever p is; with p = 15 the draws 0 to 14 count as a hit.
    bool percent(int p) { return below(100) < p; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) { return items[below(static_cast<int>(N))]; }

private:
    uint64_t m_state;
};

// A row fills fields 1 to 3 of a spot in this order. The texts fit the 7, 25 and 16 characters
// AuditRecord has for them.
constexpr const char* kAdvertisers[][3] = {
    // customer, description, agency
    {"COKE01", "Coca-Cola Summer 30", "McCann NY"},
    {"FORD22", "Ford Truck Month :60", "Wieden+Kennedy"},
    {"MCD007", "McDonald's Breakfast", "Leo Burnett"},
    {"TOYO15", "Toyota Sales Event", "Saatchi"},
    {"LAWF03", "Smith & Lowe Law Firm", "Direct"},
    {"PIZZ44", "Tony's Pizza Two-for-One", "Local Agency"},
    {"BANK09", "First Community Bank", "Ogilvy"},
    {"FURN12", "Mattress Mart Clearance", "Direct"},
};
constexpr const char* kSongs[] = {
    "Blue Horizon - The Kites", "Midnight Train - Ava Cole", "Summer Rain - Northway",
    "Golden Hour - Lisa Park", "Runaway Heart - The Vale", "City Lights - Marcus Dee",
    "Hold On - Echo Bay", "Wildfire - June & Co",
};
constexpr const char* kSwitcherCommands[] = {
    "x0", "x1000C0C", "x2100300", "x3014", "x41081", "x50", "x6080000", "x7000FF0",
    "x80", "x90800FF", "x41003", "x9200001",
};
constexpr const char* kSwitcherReports[] = {
    "xC080000", "xC200080", "xD100400", "xE0FFFFF", "xF008100", "xF0081FF", "xF3020000",
    "xc000001", "xe300000", "x57", "xG1", "x4G1",
};
constexpr const char* kMacros[] = {"Morning Show Open", "Network Join 6AM", "Top of Hour ID",
                                   "Weather Insert"};
// What goes wrong with a play now and then.
constexpr uint16_t kPlayProblems[] = {2, 3, 4, 5, 8, 11, 12, 21, 22, stCartMissing};

// span is how many numbers are on offer: 3000 and 999 give 3000 to 3998. Small numbers are
// zero-filled, 7 becoming 0007.
std::string cartNumber(Rng& rng, int first, int span)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", first + rng.below(span));
    return buf;
}

std::string hourMinute(int secondOfDay)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", secondOfDay / 3600, secondOfDay / 60 % 60);
    return buf;
}

void makePlayCart(Rng& rng, RawAuditRecord& r, int recordId)
{
    r.TransactionType = ttPlayCart;
    const bool spot = rng.percent(40);
    const int channel = 1 + rng.below(8);
    if (spot) {
        const auto& ad = rng.pick(kAdvertisers);
        r.Fields = {cartNumber(rng, 3000, 999), ad[0], ad[1], ad[2], "", ""};
        r.Length = rng.percent(50) ? 3000 : 6000;
    } else {
        // A braced list is evaluated from left to right, so the cart number is drawn before the
        // song. As function arguments the two draws could come in either order and the sequence
        // would no longer be fixed.
        r.Fields = {cartNumber(rng, 5000, 4000), "", rng.pick(kSongs), "", "", ""};
        r.Length = 15000 + rng.below(15000);
    }
    // The channel is stored as a raw byte of 1 to 8, not as a digit character.
    r.Fields[4] = std::string(1, static_cast<char>(channel));
    // The record index keeps these names distinct: record 12 gets XS100012.
    r.Fields[5] = "XS" + std::to_string(100000 + recordId);
    r.Status = rng.percent(92) ? uint16_t{stOk} : rng.pick(kPlayProblems);
    r.Seq = static_cast<uint8_t>(rng.percent(15) ? 1 + rng.below(4) : 0);
}

} // namespace

std::vector<RawAuditRecord> generateAuditRecords(const AuditGeneratorOptions& o)
{
    std::vector<RawAuditRecord> out;
    // Also keeps a zero count from reaching the division for step, and a negative one from turning
    // into a huge reserve.
    if (o.Records <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(o.Records));
    Rng rng(o.Seed);
    // Local midnight as UTC seconds. With a bias of 300 minutes, 18000 seconds are added, so the
    // day starts at 05:00 UTC.
    const int64_t dayStart = dateTimeToUnixSecs(encodeDate(o.Year, o.Month, o.Day)) + int64_t{o.BiasMinutes} * 60;
    int64_t realTime = dayStart;
    const int daySeconds = o.DaySeconds > 0 ? o.DaySeconds : 86400;
    // Average spacing in seconds: 2000 records over 86400 seconds give 43.2, so record 10 is due
    // at second 432 and may be put off by 0 to 43 more.
    const double step = static_cast<double>(daySeconds) / o.Records;
    bool automationOn = true;

    for (int i = 0; i < o.Records; ++i) {
        RawAuditRecord r;
        // Records arrive in time order; now and then two share a second.
        const int64_t due = dayStart + static_cast<int64_t>(i * step);
        // In about 5 percent of cases realTime is left as it was, which gives two records the same
        // second. The first record has no predecessor and skips that draw. The max keeps the times
        // from running backwards.
        if (!(i > 0 && rng.percent(5)))
            realTime = std::max(realTime, due + rng.below(static_cast<int>(step) + 1));
        // The random delay can reach the next midnight: a single record may draw 86400. The clamp
        // holds it to the last second of the day.
        realTime = std::min<int64_t>(realTime, dayStart + daySeconds - 1);
        r.RealTime = static_cast<int32_t>(realTime);
        const int secondOfDay = static_cast<int>(realTime - dayStart);
        // The log time is the scheduled minute, a little before the real time.
        r.LogTime = rng.percent(25) ? 0 : static_cast<int32_t>(realTime - realTime % 60 - 60 * rng.below(2));
        r.Status = stOk;

        // The limits below are cumulative, in thousandths: under 560 is a played cart (56
        // percent), 560 to 619 a break (6 percent), and so on. Moving one limit changes the share
        // of both neighbours.
        const int roll = rng.below(1000);
        if (roll < 560) {
            makePlayCart(rng, r, i);
        } else if (roll < 620) {
            r.TransactionType = static_cast<uint16_t>(rng.pick({ttLdBreak, ttLdRqdBrk, ttLdRelayQ}));
            // Only the last two digits of the four are kept: 7 becomes 0007, then BRK07.
            r.Fields = {"BRK" + cartNumber(rng, 0, 48).substr(2), "", "Break " + hourMinute(secondOfDay), "", "", ""};
            r.Length = 6000 * (1 + rng.below(4));
            r.Status = rng.percent(90) ? stOk : 7; // Break Missed
        } else if (roll < 650) {
            r.TransactionType = ttRcrdCart;
            r.Fields = {cartNumber(rng, 8000, 100), "", "Phone Bit " + hourMinute(secondOfDay), "", "", "Record 1"};
            r.Length = 1000 + rng.below(20000);
            // The elements are spelled as uint16_t so that pick can deduce one array type that
            // also matches Status.
            r.Status = rng.pick({uint16_t{15}, uint16_t{16}, uint16_t{19}, uint16_t{18}, uint16_t{26}});
        } else if (roll < 665) {
            // The type is chosen before the flag flips and the text after it, so both describe the
            // new state. As the flag starts true, the first such record is an "off" and they
            // alternate from there.
            r.TransactionType = automationOn ? ttAutoOff : ttAutoOn;
            automationOn = !automationOn;
            r.Fields = {"", "", automationOn ? "Automation on" : "Live assist", "", "", "Studio A"};
        } else if (roll < 760) {
            const bool command = rng.percent(50);
            r.TransactionType = command ? ttPcToSwitcher : ttSwitcherToPc;
            r.Fields[4] = command ? rng.pick(kSwitcherCommands) : rng.pick(kSwitcherReports);
            r.Fields[5] = "Switcher";
        } else if (roll < 790) {
            r.TransactionType = ttDCSBegin;
            // DCS macro names are often longer than a cart number: they run on.
            r.Fields[0] = std::string("Macro ") + rng.pick(kMacros);
            r.Length = 100 * rng.below(600);
        } else if (roll < 820) {
            r.TransactionType = ttDCSEnd;
            r.Fields = {cartNumber(rng, 0, 100), "", "", "", "", ""};
        } else if (roll < 850) {
            r.TransactionType = ttLogChngd;
            r.Status = static_cast<uint16_t>(30 + rng.below(4)); // AddLogItem* .. LogSplice*
            r.Fields = {cartNumber(rng, 3000, 999), "", "Log edit by Traffic", "", "", "XS" + std::to_string(200000 + i)};
        } else if (roll < 930) {
            r.TransactionType = static_cast<uint16_t>(rng.pick({ttRmtPlay, ttRmtQ, ttRmtHalt, ttEOMBegin, ttEOMEnd,
                                                        ttRelayOn, ttSilence, ttFillCart, ttDelFromQ}));
            r.Fields = {cartNumber(rng, 1000, 999), "", "Remote " + hourMinute(secondOfDay), "", "", "Remote 2"};
            r.Length = rng.percent(50) ? 0 : 100 * rng.below(300);
            // The other 15 percent get status 3, 4 or 5: canceled, ignored or timed out.
            r.Status = rng.percent(85) ? uint16_t{stOk} : static_cast<uint16_t>(3 + rng.below(3));
        } else if (roll < 960) {
            r.TransactionType = rng.pick({ttCfgChngd, ttDateErr});
            r.Status = r.TransactionType == ttDateErr ? 6 : stOk; // Date Conflict
            r.Fields = {"", "", "Configuration saved", "", "", "Setup"};
        } else {
            // Records this program does not know: newer automation versions.
            r.TransactionType = static_cast<uint16_t>(rng.percent(70) ? 23 + rng.below(8) : rng.below(23));
            // Types are 23 to 30, or in 30 percent of cases a known 0 to 22, so an unknown status
            // (34 to 39) can also meet a known type.
            r.Status = static_cast<uint16_t>(rng.percent(50) ? 34 + rng.below(6) : stOk);
            r.Fields = {cartNumber(rng, 0, 9999), "", "Unrecognised entry", "", "", ""};
        }
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace tvx

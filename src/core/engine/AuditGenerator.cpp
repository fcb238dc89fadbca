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
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Percent(int p) { return Below(100) < p; }
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

private:
    uint64_t m_state;
};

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

std::string CartNumber(Rng& rng, int first, int span)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", first + rng.Below(span));
    return buf;
}

std::string HourMinute(int secondOfDay)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", secondOfDay / 3600, secondOfDay / 60 % 60);
    return buf;
}

void MakePlayCart(Rng& rng, TRawAuditRecord& r, int recordId)
{
    r.TxnType = ttPlayCart;
    const bool spot = rng.Percent(40);
    const int channel = 1 + rng.Below(8);
    if (spot) {
        const auto& ad = rng.Pick(kAdvertisers);
        r.Fields = {CartNumber(rng, 3000, 999), ad[0], ad[1], ad[2], "", ""};
        r.Length = rng.Percent(50) ? 3000 : 6000;
    } else {
        r.Fields = {CartNumber(rng, 5000, 4000), "", rng.Pick(kSongs), "", "", ""};
        r.Length = 15000 + rng.Below(15000);
    }
    r.Fields[4] = std::string(1, static_cast<char>(channel));
    r.Fields[5] = "XS" + std::to_string(100000 + recordId);
    r.Status = rng.Percent(92) ? uint16_t{stOk} : rng.Pick(kPlayProblems);
    r.Seq = static_cast<uint8_t>(rng.Percent(15) ? 1 + rng.Below(4) : 0);
}

} // namespace

std::vector<TRawAuditRecord> GenerateAuditRecords(const TAuditGeneratorOptions& o)
{
    std::vector<TRawAuditRecord> out;
    if (o.Records <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(o.Records));
    Rng rng(o.Seed);
    const int64_t dayStart = DateTimeToUnixSecs(EncodeDate(o.Year, o.Month, o.Day)) + int64_t{o.BiasMinutes} * 60;
    int64_t realTime = dayStart;
    const int daySeconds = o.DaySeconds > 0 ? o.DaySeconds : 86400;
    const double step = static_cast<double>(daySeconds) / o.Records;
    bool automationOn = true;

    for (int i = 0; i < o.Records; ++i) {
        TRawAuditRecord r;
        // Records arrive in time order; now and then two share a second.
        const int64_t due = dayStart + static_cast<int64_t>(i * step);
        if (!(i > 0 && rng.Percent(5)))
            realTime = std::max(realTime, due + rng.Below(static_cast<int>(step) + 1));
        realTime = std::min<int64_t>(realTime, dayStart + daySeconds - 1);
        r.RealTime = static_cast<int32_t>(realTime);
        const int secondOfDay = static_cast<int>(realTime - dayStart);
        // The log time is the scheduled minute, a little before the real time.
        r.LogTime = rng.Percent(25) ? 0 : static_cast<int32_t>(realTime - realTime % 60 - 60 * rng.Below(2));
        r.Status = stOk;

        const int roll = rng.Below(1000);
        if (roll < 560) {
            MakePlayCart(rng, r, i);
        } else if (roll < 620) {
            r.TxnType = static_cast<uint16_t>(rng.Pick({ttLdBreak, ttLdRqdBrk, ttLdRelayQ}));
            r.Fields = {"BRK" + CartNumber(rng, 0, 48).substr(2), "", "Break " + HourMinute(secondOfDay), "", "", ""};
            r.Length = 6000 * (1 + rng.Below(4));
            r.Status = rng.Percent(90) ? stOk : 7; // Break Missed
        } else if (roll < 650) {
            r.TxnType = ttRcrdCart;
            r.Fields = {CartNumber(rng, 8000, 100), "", "Phone Bit " + HourMinute(secondOfDay), "", "", "Record 1"};
            r.Length = 1000 + rng.Below(20000);
            r.Status = rng.Pick({uint16_t{15}, uint16_t{16}, uint16_t{19}, uint16_t{18}, uint16_t{26}});
        } else if (roll < 665) {
            r.TxnType = automationOn ? ttAutoOff : ttAutoOn;
            automationOn = !automationOn;
            r.Fields = {"", "", automationOn ? "Automation on" : "Live assist", "", "", "Studio A"};
        } else if (roll < 760) {
            const bool command = rng.Percent(50);
            r.TxnType = command ? ttPcToSw : ttSwToPc;
            r.Fields[4] = command ? rng.Pick(kSwitcherCommands) : rng.Pick(kSwitcherReports);
            r.Fields[5] = "Switcher";
        } else if (roll < 790) {
            r.TxnType = ttDCSBegin;
            // DCS macro names are often longer than a cart number: they run on.
            r.Fields[0] = std::string("Macro ") + rng.Pick(kMacros);
            r.Length = 100 * rng.Below(600);
        } else if (roll < 820) {
            r.TxnType = ttDCSEnd;
            r.Fields = {CartNumber(rng, 0, 100), "", "", "", "", ""};
        } else if (roll < 850) {
            r.TxnType = ttLogChngd;
            r.Status = static_cast<uint16_t>(30 + rng.Below(4)); // AddLogItem* .. LogSplice*
            r.Fields = {CartNumber(rng, 3000, 999), "", "Log edit by Traffic", "", "", "XS" + std::to_string(200000 + i)};
        } else if (roll < 930) {
            r.TxnType = static_cast<uint16_t>(rng.Pick({ttRmtPlay, ttRmtQ, ttRmtHalt, ttEOMBegin, ttEOMEnd,
                                                        ttRelayOn, ttSilence, ttFillCart, ttDelFromQ}));
            r.Fields = {CartNumber(rng, 1000, 999), "", "Remote " + HourMinute(secondOfDay), "", "", "Remote 2"};
            r.Length = rng.Percent(50) ? 0 : 100 * rng.Below(300);
            r.Status = rng.Percent(85) ? uint16_t{stOk} : static_cast<uint16_t>(3 + rng.Below(3));
        } else if (roll < 960) {
            r.TxnType = rng.Pick({ttCfgChngd, ttDateErr});
            r.Status = r.TxnType == ttDateErr ? 6 : stOk; // Date Conflict
            r.Fields = {"", "", "Configuration saved", "", "", "Setup"};
        } else {
            // Records this program does not know: newer automation versions.
            r.TxnType = static_cast<uint16_t>(rng.Percent(70) ? 23 + rng.Below(8) : rng.Below(23));
            r.Status = static_cast<uint16_t>(rng.Percent(50) ? 34 + rng.Below(6) : stOk);
            r.Fields = {CartNumber(rng, 0, 9999), "", "Unrecognised entry", "", "", ""};
        }
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace tvx

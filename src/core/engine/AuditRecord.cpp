/*
 * Turns type codes, status codes, sets of them and lengths into display text, and a status name
 * back into its code. The two name tables are indexed directly by code, so their order must follow
 * the codes in the header. The set functions go through memberNames, which asks for one known code
 * after another; the joined text and the list therefore hold the same names in the same order.
 */
#include "core/engine/AuditRecord.h"

#include <cstdlib>
#include <cstring>

namespace tvx {

namespace {

constexpr const char* kTransactionTypeNames[] = {
    "PlayCart", "LdRelayQ", "LdRqdBrk", "LdBreak", "DelFromQ", "RcrdCart", "FillCart", "Silence",
    "AutoOn", "Auto Off", "RelayOn", "RmtPlay", "RmtQ", "RmtHalt", "EOMBegin", "EOMEnd",
    "PcToSw", "SwToPc", "DCSBegin", "DCSEnd", "DateErr", "cfgChngd", "LogChngd*", "Unknown",
};
// Catches a missing or extra name, but not two names that have changed places.
static_assert(std::size(kTransactionTypeNames) == kUnknownTransactionType + 1);

constexpr const char* kStatusNames[] = {
    "TXN_STARTED", "ok", "NOT_COMPLETED", "CANCELED", "IGNORED", "TIMED_OUT", "Date Conflict",
    "Break Missed", "ManuallyForced", "FailRecChInUse", "FailMallocErr", "FailCartOnPLin",
    "FailCartInQue", "FailCartExists", "Fail Disk Full", "RecAutoStarted", "RecStartedNow",
    "Rec Aptx N/A", "RecManualStop", "RecAutoStop", "RecRelayStop", "FailBadCartNum",
    "Play Paused", "RecPaused", "RecResumed", "RecRemoteStop", "Rec MPEG N/A", "FailNoAccess",
    "FailCartInRCW", "Cart Missing", "AddLogItem*", "DelLogItem*", "EditLogItem*", "LogSplice*",
    "Unknown",
};
static_assert(std::size(kStatusNames) == kUnknownStatus + 1);

// For codes outside the table. statusToStr(34) gives "Unknown" from the table, while
// statusToStr(35) gives this text.
constexpr const char* kUnknownFailed = "Unknown:Failed";

// Names of the members among 0..last, in ascending order.
template <class Set>
std::vector<std::string> memberNames(Set set, int last, std::string (*name)(int))
{
    std::vector<std::string> names;
    // Callers pass the last known code as last, so the table's "Unknown" entry is not listed even
    // if its bit is set.
    for (int code = 0; code <= last; ++code)
        if (set.contains(static_cast<unsigned>(code)))
            names.push_back(name(code));
    return names;
}

// Replaces what text held and returns the number of names; an empty list leaves text empty and
// returns 0.
int joinNames(const std::vector<std::string>& names, std::string& text)
{
    text.clear();
    for (const auto& n : names) {
        if (!text.empty())
            text += ", ";
        text += n;
    }
    return static_cast<int>(names.size());
}

// At least two integer digits, with a leading minus for negative values.
std::string twoDigits(int64_t value)
{
    // The sign is taken off before padding, so -5 becomes "-05" and not "-5".
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace

AuditRecord makeEmptyAuditRecord()
{
    AuditRecord r;
    // Zero is a real code in both tables: the empty record reads as a PlayCart with status
    // TXN_STARTED.
    std::memset(&r, 0, sizeof r);
    return r;
}

std::string transactionTypeToStr(int code)
{
    if (code < 0 || code > kUnknownTransactionType)
        return kUnknownFailed;
    return kTransactionTypeNames[code];
}

std::string statusToStr(int code)
{
    if (code < 0 || code > kUnknownStatus)
        return kUnknownFailed;
    return kStatusNames[code];
}

int strToStatus(std::string_view name)
{
    // The match is exact, including case. The search stops before the "Unknown" entry, but that
    // name gives 34 all the same, as does any name not found.
    for (int code = 0; code <= kLastKnownStatus; ++code)
        if (name == kStatusNames[code])
            return code;
    return kUnknownStatus;
}

int transactionTypesToStr(TransactionTypeSet set, std::string& text)
{
    return joinNames(memberNames(set, kLastKnownTransactionType, &transactionTypeToStr), text);
}

int statusTypesToStr(StatusSet set, std::string& text)
{
    return joinNames(memberNames(set, kLastKnownStatus, &statusToStr), text);
}

void transactionTypesToList(TransactionTypeSet set, std::vector<std::string>& list)
{
    list = memberNames(set, kLastKnownTransactionType, &transactionTypeToStr);
}

void statusTypesToList(StatusSet set, std::vector<std::string>& list)
{
    list = memberNames(set, kLastKnownStatus, &statusToStr);
}

std::string channelsToStr(ChannelSet set)
{
    std::string text;
    // Bits outside 1 to 8 are ignored, which keeps each channel a single digit. Channels 1 and 3
    // give "1,3", without a space.
    for (unsigned ch = 1; ch <= 8; ++ch) {
        if (!set.contains(ch))
            continue;
        if (!text.empty())
            text += ',';
        text += static_cast<char>('0' + ch);
    }
    return text;
}

TransactionTypeSet allTransactionTypes() { return TransactionTypeSet::fromRaw((uint64_t{1} << (kLastKnownTransactionType + 1)) - 1); }

// Sets bits 0 to 33. The shift by 34 needs the 64-bit one; it would be too wide for a 32-bit
// value.
StatusSet allStatusTypes() { return StatusSet::fromRaw((uint64_t{1} << (kLastKnownStatus + 1)) - 1); }

// 510 is 2^9 - 2, bits 1 to 8. Bit 0 stays clear because channel 0 means none.
ChannelSet allChannels() { return ChannelSet::fromRaw(510); }

void appendLengthText(std::string& out, int32_t length, char decimalSeparator)
{
    // A zero length adds nothing at all, not "00:00.00".
    if (length == 0)
        return;
    // Integer arithmetic on hundredths: exact, and the same as rounding the
    // seconds to the nearest hundredth.
    const int64_t minutes = int64_t{length} / 6000;
    const int64_t rest = int64_t{length} - minutes * 6000; // hundredths, sign of length
    const int64_t absRest = rest < 0 ? -rest : rest;
    if (minutes >= 0 && minutes < 100) {
        // The usual length: "mm:ss.hh" (or "mm:-ss.hh") built in place.
        char text[10];
        // At most nine characters are written, counting the minus, so the buffer of ten is enough.
        std::size_t n = 0;
        text[n++] = static_cast<char>('0' + minutes / 10);
        text[n++] = static_cast<char>('0' + minutes % 10);
        text[n++] = ':';
        if (rest < 0)
            text[n++] = '-';
        text[n++] = static_cast<char>('0' + absRest / 1000);
        text[n++] = static_cast<char>('0' + absRest / 100 % 10);
        text[n++] = decimalSeparator;
        text[n++] = static_cast<char>('0' + absRest / 10 % 10);
        text[n++] = static_cast<char>('0' + absRest % 10);
        out.append(text, n);
        return;
    }
    // Reached for negative minutes and for 100 or more: 600000 gives "100:00.00", and -6150 gives
    // "-01:-01.50" with a minus on both parts.
    out += twoDigits(minutes);
    out += ':';
    if (rest < 0)
        out += '-';
    out += twoDigits(absRest / 100);
    out += decimalSeparator;
    out += twoDigits(absRest % 100);
}

std::string lengthToStr(int32_t length, char decimalSeparator)
{
    std::string text;
    appendLengthText(text, length, decimalSeparator);
    return text;
}

} // namespace tvx

#include "core/engine/AuditRecord.h"

#include <cstdlib>
#include <cstring>

namespace tvx {

namespace {

constexpr const char* kTxnTypeNames[] = {
    "PlayCart", "LdRelayQ", "LdRqdBrk", "LdBreak", "DelFromQ", "RcrdCart", "FillCart", "Silence",
    "AutoOn", "Auto Off", "RelayOn", "RmtPlay", "RmtQ", "RmtHalt", "EOMBegin", "EOMEnd",
    "PcToSw", "SwToPc", "DCSBegin", "DCSEnd", "DateErr", "cfgChngd", "LogChngd*", "Unknown",
};
static_assert(std::size(kTxnTypeNames) == kUnknownTxnType + 1);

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

constexpr const char* kUnknownFailed = "Unknown:Failed";

// Names of the members among 0..last, in ascending order.
template <class Set>
std::vector<std::string> MemberNames(Set set, int last, std::string (*name)(int))
{
    std::vector<std::string> names;
    for (int code = 0; code <= last; ++code)
        if (set.Contains(static_cast<unsigned>(code)))
            names.push_back(name(code));
    return names;
}

int JoinNames(const std::vector<std::string>& names, std::string& text)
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
std::string TwoDigits(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace

TAuditRecord MakeEmptyAuditRecord()
{
    TAuditRecord r;
    std::memset(&r, 0, sizeof r);
    return r;
}

std::string TxnTypeToStr(int code)
{
    if (code < 0 || code > kUnknownTxnType)
        return kUnknownFailed;
    return kTxnTypeNames[code];
}

std::string StatusToStr(int code)
{
    if (code < 0 || code > kUnknownStatus)
        return kUnknownFailed;
    return kStatusNames[code];
}

int StrToStatus(std::string_view name)
{
    for (int code = 0; code <= kLastKnownStatus; ++code)
        if (name == kStatusNames[code])
            return code;
    return kUnknownStatus;
}

int TxnTypesToStr(TTxnTypeSet set, std::string& text)
{
    return JoinNames(MemberNames(set, kLastKnownTxnType, &TxnTypeToStr), text);
}

int StatusTypesToStr(TStatusSet set, std::string& text)
{
    return JoinNames(MemberNames(set, kLastKnownStatus, &StatusToStr), text);
}

void TxnTypesToList(TTxnTypeSet set, std::vector<std::string>& list)
{
    list = MemberNames(set, kLastKnownTxnType, &TxnTypeToStr);
}

void StatusTypesToList(TStatusSet set, std::vector<std::string>& list)
{
    list = MemberNames(set, kLastKnownStatus, &StatusToStr);
}

std::string ChannelsToStr(TChannelSet set)
{
    std::string text;
    for (unsigned ch = 1; ch <= 8; ++ch) {
        if (!set.Contains(ch))
            continue;
        if (!text.empty())
            text += ',';
        text += static_cast<char>('0' + ch);
    }
    return text;
}

TTxnTypeSet AllTxnTypes() { return TTxnTypeSet::FromRaw((uint64_t{1} << (kLastKnownTxnType + 1)) - 1); }

TStatusSet AllStatusTypes() { return TStatusSet::FromRaw((uint64_t{1} << (kLastKnownStatus + 1)) - 1); }

TChannelSet AllChannels() { return TChannelSet::FromRaw(510); }

std::string LengthToStr(int32_t length, char decimalSeparator)
{
    if (length == 0)
        return {};
    // Integer arithmetic on hundredths: exact, and the same as rounding the
    // seconds to the nearest hundredth.
    const int64_t minutes = int64_t{length} / 6000;
    const int64_t rest = int64_t{length} - minutes * 6000; // hundredths, sign of length
    const int64_t absRest = rest < 0 ? -rest : rest;
    std::string seconds = TwoDigits(absRest / 100);
    std::string hundredths = TwoDigits(absRest % 100);
    return TwoDigits(minutes) + ":" + (rest < 0 ? "-" : "") + seconds + decimalSeparator + hundredths;
}

} // namespace tvx

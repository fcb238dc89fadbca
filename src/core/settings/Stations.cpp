#include "core/settings/Stations.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";

// More stations than this in a Count key means a damaged file; the rest are
// not read, so that a wild count cannot exhaust memory.
constexpr int kMaxStationCount = 10000;

// Settings key prefixes of the station columns, in column order.
constexpr const char* kKeyPrefixes[scColumnCount] = {
    "StnGUID_", "StnName_", "StnID_", "StnNo_", "LogPath_",
    "UseInv_", "InvFile_", "TimeZoneName_", "TimeZoneText_", "ObserveDST_",
};
constexpr const char* kCountKey = "Count";

// The first-generation layout: General/StnCount and sections "1" to n.
constexpr const char* kOldCountKey = "StnCount";
constexpr const char* kOldFirstSection = "1";
constexpr const char* kOldDefaultCallLetters = "XXXX-XX";
constexpr const char* kOldKeys[scColumnCount] = {
    "", "StnName", "StnID", "StnNo", "LogPath", "UseInv", "InvFile", "TimeZoneName", "TimeZoneText", "ObserveDST",
};

// Log lines and messages.
constexpr const char* kLogAppending = "pLoadStationsInfo: Appending station information from ";
constexpr const char* kLogReplacing = "pLoadStationsInfo: Replacing station information from ";
constexpr const char* kLogLoaded = "pLoadStationsInfo: Stations dataset loaded. [";
constexpr const char* kLogSaved = "pSaveStationsInfo: Stations dataset saved. [";
constexpr const char* kLogRecordsEnd = " records]";
constexpr const char* kLogConverting = "pConvertStationsInfo01: Converting V1 station info.";
constexpr const char* kLogRemoving = "pConvertStationsInfo01: Removing old station info.";
constexpr const char* kLogNotRemoved = "pConvertStationsInfo01: Old station info not removed.";
constexpr const char* kLogNothing = "pConvertStationsInfo01: There's nothing to process.";
constexpr const char* kMsgNothing = "There's nothing to process.";
constexpr const char* kLogNoDefault = "pConvertStationsInfo01: No Default Station, GUID not updated.";
constexpr const char* kLogNoGUID = "pConvertStationsInfo01: Could not locate GUID for Default Station ";
constexpr const char* kLogNoGUIDEnd = ". GUID not updated.";
constexpr const char* kMsgNoGUID = "Could not locate GUID for Default Station ";
constexpr const char* kMsgNoGUIDEnd = ". GUID not updated, you may need to reset your Default Station.";
constexpr const char* kLogGUIDWritten = "pConvertStationsInfo01: Default Station GUID written. [";
constexpr const char* kLogComplete = "pConvertStationsInfo01: Conversion complete. ";
constexpr const char* kLogConvertedIn = " records converted in ";

// prefix + index in at least two digits: "StnName_00", ..., "StnName_100".
std::string StationKey(int column, int index)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%2.2d", index);
    return std::string(kKeyPrefixes[column]) + digits;
}

bool IsBooleanColumn(int column)
{
    return column == scUseInv || column == scObserveDST;
}

TGeneralDataValue ColumnDefault(int column)
{
    switch (column) {
    case scGUID: return std::string(kNullGUID);
    case scName: return std::string(kUnknownStationName);
    case scUseInv:
    case scObserveDST: return false;
    default: return std::string();
    }
}

// Elapsed time as "nn:ss.zzz".
std::string ElapsedText(std::chrono::steady_clock::duration elapsed)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

bool IsTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::string fNewGUID()
{
    thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    unsigned char bytes[16];
    for (int i = 0; i < 16; i += 8) {
        const uint64_t value = engine();
        for (int j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char kHex[] = "0123456789ABCDEF";
    std::string guid = "{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            guid += '-';
        guid += kHex[bytes[i] >> 4];
        guid += kHex[bytes[i] & 0x0F];
    }
    guid += '}';
    return guid;
}

TGeneralDataRecord NewStationRecord()
{
    TGeneralDataRecord row;
    for (int column = 0; column < scColumnCount; ++column)
        row.SetValue(column, ColumnDefault(column));
    return row;
}

void pLoadStationsInfo(TGeneralDataSet& stations, const std::string& fileName, const std::string& section,
                       bool append)
{
    try {
        const TvxMemIniFile ini(fileName);
        int count = ini.ReadInteger(section, kCountKey, 0);
        if (count > kMaxStationCount)
            count = kMaxStationCount;
        if (stations.Count() > 0) {
            if (append) {
                pLogEvent(kLogSource, kLogAppending + fileName + ".", llNormal);
            } else {
                stations.Clear();
                pLogEvent(kLogSource, kLogReplacing + fileName + ".", llNormal);
            }
        }
        if (count == 0)
            return;
        for (int i = 0; i < count; ++i) {
            TGeneralDataRecord row;
            for (int column = 0; column < scColumnCount; ++column) {
                const std::string key = StationKey(column, i);
                if (IsBooleanColumn(column))
                    row.SetValue(column, ini.ReadBool(section, key, false));
                else
                    row.SetValue(column, ini.ReadString(section, key, std::get<std::string>(ColumnDefault(column))));
            }
            stations.Add(std::move(row));
        }
        stations.Sort(scName, TGeneralSortRule::LocaleNoCase);
        pLogEvent(kLogSource, kLogLoaded + std::to_string(stations.Count()) + kLogRecordsEnd, llDebug);
    } catch (...) {
        // Problems of the file show up as defaults; nothing escapes.
    }
}

bool pSaveStationsInfo(const TGeneralDataSet& stations, const std::string& fileName, const std::string& section)
{
    try {
        TvxMemIniFile ini(fileName);
        ini.EraseSection(section);
        const int count = stations.Count();
        if (count > 0) {
            ini.WriteInteger(section, kCountKey, count);
            for (int i = 0; i < count; ++i) {
                const TGeneralDataRecord& row = stations.Row(i);
                for (int column = 0; column < scColumnCount; ++column) {
                    const std::string key = StationKey(column, i);
                    if (IsBooleanColumn(column))
                        ini.WriteBool(section, key, row.Boolean(column));
                    else
                        ini.WriteString(section, key, row.Text(column));
                }
            }
        }
        const bool written = ini.UpdateFile();
        if (count > 0)
            pLogEvent(kLogSource, kLogSaved + std::to_string(count) + kLogRecordsEnd, llDebug);
        return written;
    } catch (...) {
        return false;
    }
}

bool fOldStationInfoExists(const std::string& settingsFile)
{
    try {
        const TvxIniFile ini(settingsFile);
        return ini.ValueExists(kGeneralSection, kOldCountKey) && ini.SectionExists(kOldFirstSection);
    } catch (...) {
        return false;
    }
}

bool pConvertStationsInfo01(TGeneralDataSet& stations, const std::string& settingsFile, std::string& message,
                            bool removeOld)
{
    const auto started = std::chrono::steady_clock::now();
    bool result = true;
    message.clear();
    try {
        auto ini = std::make_unique<TvxMemIniFile>(settingsFile);
        pLogEvent(kLogSource, kLogConverting, llNormal);

        int count = ini->ReadInteger(kGeneralSection, kOldCountKey, 0);
        if (count > kMaxStationCount)
            count = kMaxStationCount;
        if (count > 0) {
            stations.Clear();
            for (int k = 1; k <= count; ++k) {
                const std::string section = std::to_string(k);
                TGeneralDataRecord row;
                row.SetValue(scGUID, fNewGUID());
                for (int column = scName; column < scColumnCount; ++column) {
                    if (IsBooleanColumn(column)) {
                        row.SetValue(column, ini->ReadBool(section, kOldKeys[column], false));
                        continue;
                    }
                    std::string def;
                    if (column == scName)
                        def = kUnknownStationName;
                    else if (column == scID)
                        def = kOldDefaultCallLetters;
                    row.SetValue(column, ini->ReadString(section, kOldKeys[column], def));
                }
                stations.Add(std::move(row));
            }
            if (removeOld) {
                pLogEvent(kLogSource, kLogRemoving, llNormal);
                for (int k = 1; k <= count; ++k)
                    ini->EraseSection(std::to_string(k));
                ini->DeleteKey(kGeneralSection, kOldCountKey);
            } else {
                pLogEvent(kLogSource, kLogNotRemoved, llNormal);
            }
            ini->UpdateFile();
        } else {
            // A count of 0, or one below 0 that names no section either.
            if (ini->ValueExists(kGeneralSection, kOldCountKey)) {
                ini->DeleteKey(kGeneralSection, kOldCountKey);
                ini->UpdateFile();
            }
            pLogEvent(kLogSource, kLogNothing, llNormal);
            message = kMsgNothing;
            result = false;
        }

        if (stations.Count() > 0) {
            stations.Sort(scName, TGeneralSortRule::LocaleNoCase);
            const std::string defaultName = ini->ReadString(kGeneralSection, kDefaultStationKey, "");
            if (defaultName.empty()) {
                pLogEvent(kLogSource, kLogNoDefault, llNormal);
            } else {
                const int index = stations.Find(scName, defaultName);
                if (index < 0) {
                    pLogEvent(kLogSource, kLogNoGUID + defaultName + kLogNoGUIDEnd, llNormal);
                    message = kMsgNoGUID + defaultName + kMsgNoGUIDEnd;
                    result = false;
                } else {
                    const std::string guid = stations.Row(index).Text(scGUID);
                    ini->WriteString(kGeneralSection, kDefaultStationGUIDKey, guid);
                    ini->UpdateFile();
                    pLogEvent(kLogSource, kLogGUIDWritten + guid + "]", llNormal);
                }
            }
            // The station save reads the file afresh: close this copy first.
            ini.reset();
            pSaveStationsInfo(stations, settingsFile, kStationsSection);
        }
    } catch (...) {
        result = false;
    }
    pLogEvent(kLogSource,
              kLogComplete + std::to_string(stations.Count()) + kLogConvertedIn +
                  ElapsedText(std::chrono::steady_clock::now() - started),
              llNormal);
    return result;
}

int fFindStationByGUID(const TGeneralDataSet& stations, const std::string& guid)
{
    if (guid.empty() || CompareTextNoCase(guid, kNullGUID) == 0)
        return -1;
    for (int i = 0; i < stations.Count(); ++i) {
        if (CompareTextNoCase(stations.Row(i).Text(scGUID), guid) == 0)
            return i;
    }
    return -1;
}

std::string fStationFileCode(const std::string& stationNo)
{
    std::size_t first = 0;
    std::size_t last = stationNo.size();
    while (first < last && IsTrimmed(stationNo[first]))
        ++first;
    while (last > first && IsTrimmed(stationNo[last - 1]))
        --last;
    const std::string number = stationNo.substr(first, last - first);
    // Characters, not bytes: a UTF-8 sequence counts as one.
    std::size_t firstTwo = number.size();
    int chars = 0;
    for (std::size_t i = 0; i < number.size(); ++i) {
        if ((static_cast<unsigned char>(number[i]) & 0xC0) != 0x80 && chars++ == 2) {
            firstTwo = i;
            break;
        }
    }
    if (chars == 0)
        return "ZZ";
    if (chars == 1)
        return "S" + number;
    return number.substr(0, firstTwo);
}

} // namespace tvx

/*
 * Keeps the station list and the settings file in step: numbered keys of one section become rows,
 * and rows become numbered keys again. Loading and saving share the key prefixes and the split
 * into boolean and text columns, so a row is read back by the keys it was written under. The
 * conversion reads the older layout of one section per station, gives the rows GUIDs, writes the
 * default station's GUID, and then hands the list to the ordinary save. Exceptions from reading
 * and writing are caught here and become defaults or a false result.
 */
#include "core/settings/Stations.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"
#include "core/settings/SettingsCount.h"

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
// Together with the old count key, this section is what marks a file as holding the old layout.
constexpr const char* kOldFirstSection = "1";
constexpr const char* kOldDefaultCallLetters = "XXXX-XX";
// Same order as the station columns. The GUID entry is empty because the old layout has no such
// key; the conversion starts reading at scName and so does not look it up.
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
std::string stationKey(int column, int index)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%2.2d", index);
    return std::string(kKeyPrefixes[column]) + digits;
}

// Decides which accessor a column uses on load, save and conversion. It must agree with
// columnDefault: a column that is boolean in one and text in the other breaks the std::get in the
// load.
bool isBooleanColumn(int column)
{
    return column == scUseInv || column == scObserveDST;
}

// The alternative held must match the column's kind, since the load takes the text defaults out
// with std::get<std::string>, which throws when a bool is held.
GeneralDataValue columnDefault(int column)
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
std::string elapsedText(std::chrono::steady_clock::duration elapsed)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    char text[32];
    // Minutes are not wrapped into hours. 75250 ms gives 1 minute, 15 seconds and 250 ms:
    // "01:15.250".
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

bool isTrimmed(char c)
{
    // Without the unsigned cast, bytes of a UTF-8 character would be negative where char is
    // signed, and would be trimmed as if they were control characters.
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::string newGUID()
{
    // One engine per thread, seeded at that thread's first call, so concurrent callers share no
    // state and need no lock.
    thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    unsigned char bytes[16];
    // Two 64-bit draws fill the sixteen bytes, eight from each, lowest byte first.
    for (int i = 0; i < 16; i += 8) {
        const uint64_t value = engine();
        for (int j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
    }
    // Version and variant overwrite six random bits and leave the other 122 as drawn. The masks
    // keep the low bits of each byte: 0xA7 in byte 6 becomes 0x47.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char kHex[] = "0123456789ABCDEF";
    std::string guid = "{";
    for (int i = 0; i < 16; ++i) {
        // Hyphens go in before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 hex
        // digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            guid += '-';
        guid += kHex[bytes[i] >> 4];
        guid += kHex[bytes[i] & 0x0F];
    }
    guid += '}';
    return guid;
}

// The GUID column starts as the null GUID, which findStationByGUID refuses to look for. A caller
// that wants the station to be found must put a newGUID there.
GeneralDataRecord newStationRecord()
{
    GeneralDataRecord row;
    for (int column = 0; column < scColumnCount; ++column)
        row.setValue(column, columnDefault(column));
    return row;
}

void loadStationsInfo(GeneralDataSet& stations, const std::string& fileName, const std::string& section,
                       bool append, std::string* damage)
{
    // The temporary file object lives until the inner call returns, so passing it by reference is
    // sound. This handler is needed for its constructor, which runs outside the inner function's
    // own try block.
    try {
        loadStationsInfo(stations, BufferedIniFile(fileName), section, append, damage);
    } catch (...) {
        // Problems of the file show up as defaults; nothing escapes.
    }
}

void loadStationsInfo(GeneralDataSet& stations, const IniFileBase& ini, const std::string& section, bool append,
                       std::string* damage)
{
    const std::string& fileName = ini.fileName();
    try {
        std::string countDamage;
        int count = boundedSettingsCount(
            ini, section, kCountKey, "stations",
            [&](int i) {
                // One key in one column is enough for the row to count as held; its missing
                // columns are then filled with defaults by the read below.
                for (int column = 0; column < scColumnCount; ++column)
                    if (ini.valueExists(section, stationKey(column, i)))
                        return true;
                return false;
            },
            countDamage);
        if (!countDamage.empty())
            logEvent(kLogSource, countDamage, llNormal);
        if (damage)
            *damage = countDamage;
        // The cap comes after the damage check, so a count that the keys do bear out is cut
        // without a damage sentence.
        if (count > kMaxStationCount)
            count = kMaxStationCount;
        // This step stands before the return for a count of 0, so replacing from an empty or
        // missing section still empties the list.
        if (stations.count() > 0) {
            if (append) {
                logEvent(kLogSource, kLogAppending + fileName + ".", llNormal);
            } else {
                stations.clear();
                logEvent(kLogSource, kLogReplacing + fileName + ".", llNormal);
            }
        }
        if (count == 0)
            return;
        for (int i = 0; i < count; ++i) {
            GeneralDataRecord row;
            for (int column = 0; column < scColumnCount; ++column) {
                const std::string key = stationKey(column, i);
                // The default handed to the read must be of the column's kind; a missing boolean
                // key reads as false, a missing text key as its entry in columnDefault.
                if (isBooleanColumn(column))
                    row.setValue(column, ini.readBool(section, key, false));
                else
                    row.setValue(column, ini.readString(section, key, std::get<std::string>(columnDefault(column))));
            }
            stations.add(std::move(row));
        }
        // The whole list is sorted, rows that were there before an append included, so row indexes
        // a caller held before the load no longer hold.
        stations.sort(scName, GeneralSortRule::LocaleNoCase);
        logEvent(kLogSource, kLogLoaded + std::to_string(stations.count()) + kLogRecordsEnd, llDebug);
    } catch (...) {
        // Problems of the file show up as defaults; nothing escapes.
    }
}

bool saveStationsInfo(const GeneralDataSet& stations, const std::string& fileName, const std::string& section)
{
    try {
        BufferedIniFile ini(fileName);
        // The section is erased first because the loop overwrites only the indexes it reaches.
        // Going from 12 stations to 10 would otherwise leave the keys ending in _10 and _11
        // behind.
        ini.eraseSection(section);
        const int count = stations.count();
        // With no rows not even the count key is written, which is what keeps the section out of
        // the file.
        if (count > 0) {
            ini.writeInteger(section, kCountKey, count);
            for (int i = 0; i < count; ++i) {
                const GeneralDataRecord& row = stations.row(i);
                for (int column = 0; column < scColumnCount; ++column) {
                    const std::string key = stationKey(column, i);
                    if (isBooleanColumn(column))
                        ini.writeBool(section, key, row.boolean(column));
                    else
                        ini.writeString(section, key, row.text(column));
                }
            }
        }
        const bool written = ini.updateFile();
        if (count > 0)
            logEvent(kLogSource, kLogSaved + std::to_string(count) + kLogRecordsEnd, llDebug);
        return written;
    } catch (...) {
        return false;
    }
}

bool oldStationInfoExists(const std::string& settingsFile)
{
    try {
        const IniFile ini(settingsFile);
        // Both signs are required: a count without section "1" has no first station to read, and a
        // section "1" without the count does not say how many follow.
        return ini.valueExists(kGeneralSection, kOldCountKey) && ini.sectionExists(kOldFirstSection);
    } catch (...) {
        return false;
    }
}

// Runs in a fixed order: read the old sections into the list, remove them if asked, look up the
// default station by name to store its GUID, and save the list in the new section. A false result
// does not mean that nothing was saved: a default station that cannot be found sets it too, and
// the save still follows.
bool convertStationsInfo01(GeneralDataSet& stations, const std::string& settingsFile, std::string& message,
                            bool removeOld)
{
    const auto started = std::chrono::steady_clock::now();
    bool result = true;
    message.clear();
    try {
        auto ini = std::make_unique<BufferedIniFile>(settingsFile);
        logEvent(kLogSource, kLogConverting, llNormal);

        // A missing count reads as 0 and takes the same branch as a stored 0.
        int count = ini->readInteger(kGeneralSection, kOldCountKey, 0);
        if (count > kMaxStationCount)
            count = kMaxStationCount;
        // One section a station: a count past the sections is damage.
        if (count > 0 && static_cast<std::size_t>(count) > ini->readSections().size())
            count = static_cast<int>(ini->readSections().size());
        if (count > 0) {
            // The list is cleared only once there is something to convert; otherwise the caller's
            // rows stay and go through the default station step and the save below.
            stations.clear();
            for (int k = 1; k <= count; ++k) {
                const std::string section = std::to_string(k);
                GeneralDataRecord row;
                row.setValue(scGUID, newGUID());
                // Starts past the GUID column, which has just been given a fresh value and has no
                // old key.
                for (int column = scName; column < scColumnCount; ++column) {
                    if (isBooleanColumn(column)) {
                        row.setValue(column, ini->readBool(section, kOldKeys[column], false));
                        continue;
                    }
                    // Text columns other than name and call letters fall back to an empty string.
                    std::string def;
                    if (column == scName)
                        def = kUnknownStationName;
                    else if (column == scID)
                        def = kOldDefaultCallLetters;
                    row.setValue(column, ini->readString(section, kOldKeys[column], def));
                }
                stations.add(std::move(row));
            }
            if (removeOld) {
                logEvent(kLogSource, kLogRemoving, llNormal);
                // By now the rows are copied into the list, so erasing their sections loses
                // nothing the later steps need. The old count key goes too, so
                // oldStationInfoExists turns false for the updated file. With removeOld false both
                // signs stay and it goes on answering true.
                for (int k = 1; k <= count; ++k)
                    ini->eraseSection(std::to_string(k));
                ini->deleteKey(kGeneralSection, kOldCountKey);
            } else {
                logEvent(kLogSource, kLogNotRemoved, llNormal);
            }
            ini->updateFile();
        } else {
            // A count of 0, or one below 0 that names no section either.
            if (ini->valueExists(kGeneralSection, kOldCountKey)) {
                // A count that names no station is dropped whatever removeOld says.
                ini->deleteKey(kGeneralSection, kOldCountKey);
                ini->updateFile();
            }
            logEvent(kLogSource, kLogNothing, llNormal);
            message = kMsgNothing;
            result = false;
        }

        // Tests the list, not the old count, so rows the caller brought along are handled even
        // when nothing was converted.
        if (stations.count() > 0) {
            stations.sort(scName, GeneralSortRule::LocaleNoCase);
            // The default station is stored by its display name; the lookup turns that name into
            // the row whose GUID is written beside it.
            const std::string defaultName = ini->readString(kGeneralSection, kDefaultStationKey, "");
            if (defaultName.empty()) {
                logEvent(kLogSource, kLogNoDefault, llNormal);
            } else {
                const int index = stations.find(scName, defaultName);
                if (index < 0) {
                    logEvent(kLogSource, kLogNoGUID + defaultName + kLogNoGUIDEnd, llNormal);
                    message = kMsgNoGUID + defaultName + kMsgNoGUIDEnd;
                    // Only the result and the message change here: control still reaches the save,
                    // and no default GUID is written.
                    result = false;
                } else {
                    const std::string guid = stations.row(index).text(scGUID);
                    ini->writeString(kGeneralSection, kDefaultStationGUIDKey, guid);
                    ini->updateFile();
                    logEvent(kLogSource, kLogGUIDWritten + guid + "]", llNormal);
                }
            }
            // The station save reads the file afresh: close this copy first.
            ini.reset();
            saveStationsInfo(stations, settingsFile, kStationsSection);
        }
    } catch (...) {
        result = false;
    }
    // Reached after success, after an empty conversion and after an exception alike. The number is
    // the size of the list at the end, which can include rows that were not converted.
    logEvent(kLogSource,
              kLogComplete + std::to_string(stations.count()) + kLogConvertedIn +
                  elapsedText(std::chrono::steady_clock::now() - started),
              llNormal);
    return result;
}

int findStationByGUID(const GeneralDataSet& stations, const std::string& guid)
{
    // The null GUID is the load default, so several rows may carry it; matching it would return an
    // arbitrary one of them.
    if (guid.empty() || compareTextNoCase(guid, kNullGUID) == 0)
        return -1;
    for (int i = 0; i < stations.count(); ++i) {
        if (compareTextNoCase(stations.row(i).text(scGUID), guid) == 0)
            return i;
    }
    return -1;
}

std::string stationFileCode(const std::string& stationNo)
{
    // Trims by moving two bounds inward. The test of first against last stops both loops on text
    // that is all blanks, leaving an empty number and the code "ZZ".
    std::size_t first = 0;
    std::size_t last = stationNo.size();
    while (first < last && isTrimmed(stationNo[first]))
        ++first;
    while (last > first && isTrimmed(stationNo[last - 1]))
        --last;
    const std::string number = stationNo.substr(first, last - first);
    // Characters, not bytes: a UTF-8 sequence counts as one.
    std::size_t firstTwo = number.size();
    int chars = 0;
    for (std::size_t i = 0; i < number.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. The counter is
        // compared before it rises, so the third lead byte stops the loop: for "1234" that is
        // index 2, and the code is "12".
        if ((static_cast<unsigned char>(number[i]) & 0xC0) != 0x80 && chars++ == 2) {
            firstTwo = i;
            break;
        }
    }
    if (chars == 0)
        return "ZZ";
    // A lone character is padded in front to keep the code at two characters: "7" becomes "S7".
    if (chars == 1)
        return "S" + number;
    // For exactly two characters the loop ended without a break, so firstTwo is still the full
    // length and the whole number is returned.
    return number.substr(0, firstTwo);
}

} // namespace tvx

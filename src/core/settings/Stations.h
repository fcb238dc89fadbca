#pragma once
// Stations: the station list (a GeneralDataSet of station rows), its load and
// save in a section of the settings file or of an exported ".stns" file, the
// conversion of the first-generation station layout, and the station file
// code that names a station's audit files.
//
// The busy cursor during the conversion is left to the caller: it shows it
// around the call to convertStationsInfo01, which returns on every path.

#include <string>

#include "core/settings/GeneralDataSet.h"

namespace tvx {

class IniFileBase;

// Columns of a station row, in the order of the station editor's rows.
enum StationColumn : int {
    scGUID = 0,         // GUID text; identity of the station, never changed
    scName = 1,         // display name; the list is sorted by it
    scID = 2,           // call letters
    scNo = 3,           // station number; gives the file code
    scLogPath = 4,      // folder of the station's audit files
    scUseInv = 5,       // boolean: use an inventory file (kept, not acted on)
    scInvFile = 6,      // inventory file (kept, not acted on)
    scTimeZoneName = 7, // the time zone's key name
    scTimeZoneText = 8, // the time zone's display text
    scObserveDST = 9,   // boolean: the station follows daylight saving time
    scColumnCount = 10,
};

inline constexpr const char* kStationsSection = "Stations";
inline constexpr const char* kGeneralSection = "General";
inline constexpr const char* kDefaultStationKey = "DefaultStation";
inline constexpr const char* kDefaultStationGUIDKey = "DefaultStationGUID";
inline constexpr const char* kUnknownStationName = "Unknown Station";
// Stands for "no station".
inline constexpr const char* kNullGUID = "{00000000-0000-0000-0000-000000000000}";

// A new random GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
std::string newGUID();

// A station row with every column at its load default.
GeneralDataRecord newStationRecord();

// Reads the stations of the section into the list: appended to the rows there,
// or replacing them; then sorts the list by name. A Count past the keys the
// section holds is damage (see boundedSettingsCount): logged, and its
// sentence given to damage when asked for.
void loadStationsInfo(GeneralDataSet& stations, const std::string& fileName, const std::string& section,
                       bool append, std::string* damage = nullptr);
// The same from a file already read.
void loadStationsInfo(GeneralDataSet& stations, const IniFileBase& ini, const std::string& section, bool append,
                       std::string* damage = nullptr);
// Writes the whole list into the section, replacing what was there; an empty
// list leaves the file without the section. False when the file could not be
// written.
bool saveStationsInfo(const GeneralDataSet& stations, const std::string& fileName, const std::string& section);

// True when the settings file holds the first-generation station layout.
bool oldStationInfoExists(const std::string& settingsFile);
// Converts the first-generation layout of the settings file into the station
// list and its Stations section, giving every station a new GUID, and sets the
// default station's GUID. False, with a message for the user, when there was
// nothing to convert or the default station was not found; the stations found
// are converted and saved in either case.
bool convertStationsInfo01(GeneralDataSet& stations, const std::string& settingsFile, std::string& message,
                            bool removeOld);

// The index of the station with this GUID (letters in any case); -1 when none,
// and always for an empty or null GUID.
int findStationByGUID(const GeneralDataSet& stations, const std::string& guid);

// The two characters of an audit file name that identify the station: from the
// station number without surrounding blanks and control characters, "ZZ" when
// empty, "S" + the character when it is one, else its first two characters.
std::string stationFileCode(const std::string& stationNo);

} // namespace tvx

/*
 * Checks the station list in its way between the settings file and memory: reading, sorting,
 * saving, looking up by GUID and converting the first-generation layout. A test writes an ini text
 * into a temporary folder, runs one of the functions on a GeneralDataSet and then compares the
 * rows, the message or the file. Current files keep the stations in one section with indexed keys,
 * while the old layout has a numbered section per station. The conversion must therefore save
 * before the file can be loaded in the current way, and the tests reopen the file afterwards to
 * see what reached the disk.
 */
#include "core/settings/Stations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/settings/IniFile.h"

using namespace tvx;
using tvx::test::TempDir;

namespace {

// Returns the names in row order, so one comparison checks both which stations are present and how
// they are sorted.
std::vector<std::string> names(const GeneralDataSet& stations)
{
    std::vector<std::string> names;
    for (const GeneralDataRecord& row : stations.rows())
        names.push_back(row.text(scName));
    return names;
}

// Starts from newStationRecord, so a field not set here keeps its default. Each call takes a new
// GUID, which keeps two stations apart even when their names are equal.
GeneralDataRecord station(const std::string& name, const std::string& number)
{
    GeneralDataRecord row = newStationRecord();
    row.setValue(scGUID, newGUID());
    row.setValue(scName, name);
    row.setValue(scID, "KXYZ-FM");
    row.setValue(scNo, number);
    row.setValue(scLogPath, "/audit/" + name);
    row.setValue(scUseInv, true);
    row.setValue(scInvFile, "/inv/" + name + ".inv");
    row.setValue(scTimeZoneName, "Eastern Standard Time");
    row.setValue(scTimeZoneText, "(UTC-05:00) Eastern Time (New York)");
    row.setValue(scObserveDST, true);
    return row;
}

// Three stations out of name order; index 01 has no name key; the booleans
// are written in the tolerant forms.
const char* const kStationsFile =
    "[Stations]\n"
    "Count=3\n"
    "StnGUID_00={11111111-1111-4111-8111-111111111111}\n"
    "StnName_00=WXYZ-FM\n"
    "StnID_00=WXYZ-FM\n"
    "StnNo_00=7\n"
    "LogPath_00=/audit/wxyz\n"
    "UseInv_00=yes\n"
    "InvFile_00=/inv/wxyz.inv\n"
    "TimeZoneName_00=Eastern Standard Time\n"
    "TimeZoneText_00=(UTC-05:00) Eastern Time\n"
    "ObserveDST_00=1\n"
    "StnGUID_01={22222222-2222-4222-8222-222222222222}\n"
    "ObserveDST_01=on\n"
    "StnGUID_02={33333333-3333-4333-8333-333333333333}\n"
    "StnName_02=kabc\n"
    "ObserveDST_02=TRUE\n";

} // namespace

TEST(StationsTest, FileCode)
{
    struct Case { std::string number; std::string code; };
    // The code is cut to two characters after blanks and control characters are trimmed from the
    // ends: " AB " gives "AB", but "A B" keeps its inner space and gives "A ". One character gets
    // an "S" in front, and nothing at all gives "ZZ". Characters are counted, not bytes, so "éèx"
    // gives "éè". The literal "\x01" "5" is split because a hex escape would otherwise take in the
    // 5.
    const Case cases[] = {
        {"7", "S7"}, {"12", "12"}, {"", "ZZ"}, {"  \t ", "ZZ"}, {" AB ", "AB"}, {"ABC", "AB"},
        {"\x01" "5\r\n", "S5"}, {"A B", "A "}, {"é", "Sé"}, {"éèx", "éè"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(stationFileCode(c.number), c.code);
    }
}

TEST(StationsTest, NewGUIDIsRandomVersion4InUpperCase)
{
    // The fixed 4 is the version digit of a random GUID, and the first digit of the fourth group
    // can only be 8, 9, A or B because its top two bits hold the variant.
    const std::regex shape("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = newGUID();
        EXPECT_TRUE(std::regex_match(guid, shape)) << guid;
        // A repeated GUID would not enlarge the set, so 50 entries at the end prove 50 different
        // values.
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 50u);
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters, the same length as a real GUID in
    // this form.
    EXPECT_EQ(std::string(kNullGUID).size(), 38u);
}

TEST(StationsTest, LoadReadsSortsAndDefaults)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", kStationsFile);
    GeneralDataSet stations;
    loadStationsInfo(stations, file, kStationsSection, false);

    ASSERT_EQ(stations.count(), 3);
    EXPECT_TRUE(stations.sorted());
    // The order ignores case: by byte value "kabc" would come after "WXYZ-FM". The row without a
    // name key is sorted under kUnknownStationName. Row numbers are thus sort positions and not
    // file indexes: index 02 becomes row 0 and index 00 becomes row 2.
    EXPECT_EQ(names(stations), (std::vector<std::string>{"kabc", kUnknownStationName, "WXYZ-FM"}));

    const GeneralDataRecord& unnamed = stations.row(1);
    EXPECT_EQ(unnamed.text(scGUID), "{22222222-2222-4222-8222-222222222222}");
    EXPECT_EQ(unnamed.text(scID), "");
    EXPECT_EQ(unnamed.text(scTimeZoneName), "");
    EXPECT_FALSE(unnamed.boolean(scUseInv));
    EXPECT_FALSE(unnamed.boolean(scObserveDST));  // "on" is not true

    const GeneralDataRecord& wxyz = stations.row(2);
    EXPECT_EQ(wxyz.text(scNo), "7");
    EXPECT_EQ(wxyz.text(scLogPath), "/audit/wxyz");
    EXPECT_EQ(wxyz.text(scInvFile), "/inv/wxyz.inv");
    EXPECT_EQ(wxyz.text(scTimeZoneName), "Eastern Standard Time");
    EXPECT_EQ(wxyz.text(scTimeZoneText), "(UTC-05:00) Eastern Time");
    // The file writes the true values as "yes", "1" and "TRUE", and all three must be read as
    // true.
    EXPECT_TRUE(wxyz.boolean(scUseInv));
    EXPECT_TRUE(wxyz.boolean(scObserveDST));
    EXPECT_TRUE(stations.row(0).boolean(scObserveDST));
}

TEST(StationsTest, LoadDefaultsWhereKeysAreMissing)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", "[Stations]\nCount=1\nLogPath_00=\n");
    GeneralDataSet stations;
    loadStationsInfo(stations, file, kStationsSection, false);
    ASSERT_EQ(stations.count(), 1);
    // Count=1 makes a row although its only key is empty. An empty LogPath_00 must give the same
    // record as no key at all.
    EXPECT_EQ(stations.row(0), newStationRecord());
    // A missing GUID is read as kNullGUID. The loader doesn't make up a new one, which would
    // change at each load.
    EXPECT_EQ(stations.row(0).text(scGUID), kNullGUID);
    EXPECT_EQ(stations.row(0).text(scName), kUnknownStationName);
}

TEST(StationsTest, LoadAppendsOrReplaces)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", kStationsFile);
    GeneralDataSet stations;
    // This row is not in the file, so it shows whether a load kept the list or replaced it.
    stations.add(station("AAA first", "1"));

    loadStationsInfo(stations, file, kStationsSection, true);
    EXPECT_EQ(names(stations), (std::vector<std::string>{"AAA first", "kabc", kUnknownStationName, "WXYZ-FM"}));
    // Appending the same file again gives every station twice.
    loadStationsInfo(stations, file, kStationsSection, true);
    // One row of its own and twice three from the file make 7. Equal GUIDs are not taken as a
    // reason to drop a row.
    EXPECT_EQ(stations.count(), 7);

    loadStationsInfo(stations, file, kStationsSection, false);
    EXPECT_EQ(names(stations), (std::vector<std::string>{"kabc", kUnknownStationName, "WXYZ-FM"}));

    // Replacing from a file without stations empties the list.
    const std::string empty = dir.write("empty.stns", "");
    loadStationsInfo(stations, empty, kStationsSection, false);
    EXPECT_EQ(stations.count(), 0);
}

// A count is read as at most the keys the section holds: a count past them
// is damage, named once, and only the stations there are read.
TEST(StationsTest, ACountPastTheKeysIsHeldToTheStationsThere)
{
    TempDir dir;
    // The section holds four keys with Count among them, so both counts are past what it can hold.
    // The highest index in use is 01, which leaves two stations to read. The large count also
    // shows that the loader doesn't make rows up to the number written.
    for (const char* count : {"2000000000", "100"}) {
        SCOPED_TRACE(count);
        const std::string file = dir.write("Tallyvox.ini", std::string("[Stations]\nCount=") + count +
                                                               "\nStnName_00=KABC\nStnName_01=WXYZ\nStnID_01=W\n");
        GeneralDataSet stations;
        std::string damage;
        loadStationsInfo(stations, file, kStationsSection, false, &damage);
        EXPECT_EQ(names(stations), (std::vector<std::string>{"KABC", "WXYZ"}));
        EXPECT_EQ(damage, "The settings file " + file + " is damaged: [Stations] Count=" + count +
                              " names more stations than the file holds; the 2 there are read.");
    }
    // A count within the keys is sound, rows without keys of their own too.
    const std::string file = dir.write("Tallyvox.ini", "[Stations]\nCount=3\nStnName_00=KABC\nStnID_00=K\nStnNo_00=7\n");
    GeneralDataSet stations;
    // The text is filled beforehand so that the check below proves the loader clears it when the
    // file is sound.
    std::string damage = "?";
    loadStationsInfo(stations, file, kStationsSection, false, &damage);
    // The section has four keys, Count included, so 3 is within the limit. Rows 01 and 02 have no
    // keys and come out with defaults.
    EXPECT_EQ(stations.count(), 3);
    EXPECT_EQ(damage, "");
}

TEST(StationsTest, SaveThenLoadGivesTheSameList)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", "[General]\nDefaultStation=KABC\n");
    GeneralDataSet stations;
    stations.add(station("KABC", "12"));
    // An empty number and two false booleans are values a reader could confuse with missing keys,
    // so they have to survive the round trip too.
    GeneralDataRecord plain = station("WXYZ", "");
    plain.setValue(scUseInv, false);
    plain.setValue(scObserveDST, false);
    stations.add(plain);

    EXPECT_TRUE(saveStationsInfo(stations, file, kStationsSection));
    const std::string text = tvx::test::readFile(file);
    EXPECT_NE(text.find("DefaultStation=KABC"), std::string::npos);  // other sections kept
    EXPECT_NE(text.find("Count=2"), std::string::npos);
    EXPECT_NE(text.find("StnName_01=WXYZ"), std::string::npos);
    // Saving writes "True" and "False", though loading accepts other forms as well. The index in
    // the key follows the row order.
    EXPECT_NE(text.find("UseInv_00=True"), std::string::npos);
    EXPECT_NE(text.find("ObserveDST_01=False"), std::string::npos);

    GeneralDataSet loaded;
    loadStationsInfo(loaded, file, kStationsSection, false);
    // Whole records are compared, GUIDs included. The stations were added in name order, so the
    // sort done by the load doesn't move them.
    EXPECT_EQ(loaded.rows(), stations.rows());
}

TEST(StationsTest, SaveNumbersPastNinetyNineWithThreeDigits)
{
    TempDir dir;
    const std::string file = dir.file("many.stns");
    GeneralDataSet stations;
    for (int i = 0; i < 101; ++i) {
        char name[16];
        // The zero padding makes name order equal to number order. With plain numbers "Station
        // 100" would sort before "Station 11", and the loaded rows would no longer match in order.
        std::snprintf(name, sizeof name, "Station %03d", i);
        stations.add(station(name, std::to_string(i)));
    }
    ASSERT_TRUE(saveStationsInfo(stations, file, kStationsSection));
    const std::string text = tvx::test::readFile(file);
    // Two digits are the least width and not a fixed one: 5 is written as _05 and 100 as _100. The
    // loader has to form its keys the same way to find the last station.
    EXPECT_NE(text.find("StnName_05=Station 005"), std::string::npos);
    EXPECT_NE(text.find("StnName_100=Station 100"), std::string::npos);

    GeneralDataSet loaded;
    loadStationsInfo(loaded, file, kStationsSection, false);
    EXPECT_EQ(loaded.rows(), stations.rows());
}

TEST(StationsTest, SavingAnEmptyListRemovesTheSection)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", std::string(kStationsFile) + "[General]\nSecEnb=False\n");
    // An empty list is stored by having no section, not by Count=0. Other sections stay.
    EXPECT_TRUE(saveStationsInfo(GeneralDataSet(), file, kStationsSection));
    IniFile ini(file);
    EXPECT_FALSE(ini.sectionExists(kStationsSection));
    EXPECT_TRUE(ini.sectionExists("General"));

    GeneralDataSet stations;
    // This row has to go even though the file has no stations section: a load that replaces must
    // clear the list before it looks for anything to read.
    stations.add(station("Left over", "1"));
    loadStationsInfo(stations, file, kStationsSection, false);
    EXPECT_EQ(stations.count(), 0);
}

TEST(StationsTest, FindByGUID)
{
    GeneralDataSet stations;
    stations.add(station("A", "1"));
    stations.add(station("B", "2"));
    GeneralDataRecord nullStation = newStationRecord();  // loaded without a GUID key
    stations.add(nullStation);
    const std::string guid = stations.row(1).text(scGUID);
    std::string lower = guid;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    EXPECT_EQ(findStationByGUID(stations, guid), 1);
    // GUIDs are compared without regard to case, so a hand-edited lower-case one still finds its
    // station.
    EXPECT_EQ(findStationByGUID(stations, lower), 1);
    EXPECT_EQ(findStationByGUID(stations, guid.substr(0, 10)), -1);  // a prefix is not the GUID
    EXPECT_EQ(findStationByGUID(stations, ""), -1);
    // The last station added does hold kNullGUID, so a plain comparison would find it. The null
    // GUID has to be refused as a search value.
    EXPECT_EQ(findStationByGUID(stations, kNullGUID), -1);           // "no station"
    EXPECT_EQ(findStationByGUID(stations, newGUID()), -1);
}

// --- the first-generation layout ---

namespace {

// The old layout: the count stands in [General], and each station has its own section, numbered
// from 1, with keys that carry no index. The names are out of order and in mixed case, and two of
// them begin with "wx", so the default station "wx" has to be settled by name order. [Colors] and
// SecEnb have to survive the conversion.
const char* const kV1File =
    "[General]\n"
    "StnCount=3\n"
    "DefaultStation=wx\n"
    "DefaultStationGUID={99999999-9999-4999-8999-999999999999}\n"
    "SecEnb=True\n"
    "[1]\n"
    "StnName=WXZZ-FM\n"
    "StnID=WXZZ-FM\n"
    "StnNo=7\n"
    "LogPath=/audit/wxzz\n"
    "UseInv=Yes\n"
    "InvFile=/inv/wxzz\n"
    "TimeZoneName=Eastern Standard Time\n"
    "TimeZoneText=(UTC-05:00) Eastern Time\n"
    "ObserveDST=True\n"
    "[2]\n"
    "StnName=KABC\n"
    "[3]\n"
    "StnName=wxaa\n"
    "ObserveDST=1\n"
    "[Colors]\n"
    "LogFontName=Courier New\n";

} // namespace

TEST(StationsTest, OldStationInfoExists)
{
    TempDir dir;
    EXPECT_TRUE(oldStationInfoExists(dir.write("a.ini", kV1File)));
    // Both signs are needed: this file has a count but no section [1], and the next has section
    // [1] but no count.
    EXPECT_FALSE(oldStationInfoExists(dir.write("b.ini", "[General]\nStnCount=1\n[2]\nStnName=X\n")));
    EXPECT_FALSE(oldStationInfoExists(dir.write("c.ini", "[1]\nStnName=X\n")));
    EXPECT_FALSE(oldStationInfoExists(dir.file("missing.ini")));
}

TEST(StationsTest, ConvertV1StationsAndDefaultStation)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", kV1File);
    GeneralDataSet stations;
    stations.add(station("Replaced", "9"));
    // A leftover text shows that success clears the message.
    std::string message = "stale";

    EXPECT_TRUE(convertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message, "");
    // The station that was in the list before is gone: the converted stations replace the list and
    // are sorted by name.
    ASSERT_EQ(names(stations), (std::vector<std::string>{"KABC", "wxaa", "WXZZ-FM"}));

    const std::regex shape("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> guids;
    for (const GeneralDataRecord& row : stations.rows()) {
        EXPECT_TRUE(std::regex_match(row.text(scGUID), shape));
        guids.insert(row.text(scGUID));
    }
    // The old layout has no GUIDs, so the conversion has to give each station one of its own.
    EXPECT_EQ(guids.size(), 3u);

    const GeneralDataRecord& kabc = stations.row(0);
    EXPECT_EQ(kabc.text(scID), "XXXX-XX");  // the old default call letters
    EXPECT_EQ(kabc.text(scNo), "");
    EXPECT_FALSE(kabc.boolean(scObserveDST));
    const GeneralDataRecord& wxzz = stations.row(2);
    EXPECT_EQ(wxzz.text(scNo), "7");
    EXPECT_EQ(wxzz.text(scLogPath), "/audit/wxzz");
    EXPECT_TRUE(wxzz.boolean(scUseInv));
    EXPECT_EQ(wxzz.text(scInvFile), "/inv/wxzz");
    EXPECT_EQ(wxzz.text(scTimeZoneName), "Eastern Standard Time");
    EXPECT_EQ(wxzz.text(scTimeZoneText), "(UTC-05:00) Eastern Time");
    EXPECT_TRUE(wxzz.boolean(scObserveDST));
    EXPECT_TRUE(stations.row(1).boolean(scObserveDST));

    // Opened only after the conversion, so that it shows the file as the conversion left it.
    IniFile ini(file);
    // The first station in name order whose name begins with "wx", any case.
    EXPECT_EQ(ini.readString("General", "DefaultStationGUID", ""), stations.row(1).text(scGUID));
    EXPECT_FALSE(ini.valueExists("General", "StnCount"));
    EXPECT_FALSE(ini.sectionExists("1"));
    EXPECT_FALSE(ini.sectionExists("2"));
    EXPECT_FALSE(ini.sectionExists("3"));
    EXPECT_TRUE(ini.readBool("General", "SecEnb", false));
    EXPECT_EQ(ini.readString("Colors", "LogFontName", ""), "Courier New");
    // With the count and the numbered sections gone, the file is no longer recognised as old, so
    // it isn't converted a second time.
    EXPECT_FALSE(oldStationInfoExists(file));

    GeneralDataSet reloaded;
    loadStationsInfo(reloaded, file, kStationsSection, false);
    // The GUIDs in memory and on disk must be the same, or the default station's GUID would point
    // to nothing after the next load.
    EXPECT_EQ(reloaded.rows(), stations.rows());
}

TEST(StationsTest, ConvertKeepsOldSectionsWhenAsked)
{
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", kV1File);
    GeneralDataSet stations;
    std::string message;
    EXPECT_TRUE(convertStationsInfo01(stations, file, message, false));
    EXPECT_EQ(stations.count(), 3);
    // When the old sections are kept, the file still answers as an old one beside its new
    // [Stations] section. The check alone doesn't tell whether a conversion has taken place.
    EXPECT_TRUE(oldStationInfoExists(file));
    IniFile ini(file);
    EXPECT_TRUE(ini.sectionExists("3"));
    EXPECT_EQ(ini.readInteger(kStationsSection, "Count", 0), 3);
}

TEST(StationsTest, ConvertWithUnknownDefaultStation)
{
    TempDir dir;
    std::string text = kV1File;
    // 17 is the length of "DefaultStation=wx". The equals sign keeps the search from stopping at
    // the DefaultStationGUID key.
    text.replace(text.find("DefaultStation=wx"), 17, "DefaultStation=KQED");
    const std::string file = dir.write("Tallyvox.ini", text);
    GeneralDataSet stations;
    std::string message;

    // False here doesn't mean that nothing was done. The list is converted and saved and the old
    // sections are removed; only the default station is left unresolved.
    EXPECT_FALSE(convertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message,
              "Could not locate GUID for Default Station KQED. GUID not updated, you may need to reset your "
              "Default Station.");
    // The stations are converted and saved all the same; the GUID is left alone.
    EXPECT_EQ(stations.count(), 3);
    IniFile ini(file);
    EXPECT_EQ(ini.readString("General", "DefaultStationGUID", ""), "{99999999-9999-4999-8999-999999999999}");
    EXPECT_EQ(ini.readInteger(kStationsSection, "Count", 0), 3);
    EXPECT_FALSE(ini.sectionExists("1"));
}

TEST(StationsTest, ConvertWithoutDefaultStationLeavesGUIDAlone)
{
    TempDir dir;
    std::string text = kV1File;
    // 18 characters take the line break along, so no blank line stays behind. Without a default
    // station there is nothing to look up, which counts as success, unlike a name that matches no
    // station.
    text.erase(text.find("DefaultStation=wx\n"), 18);
    const std::string file = dir.write("Tallyvox.ini", text);
    GeneralDataSet stations;
    std::string message;
    EXPECT_TRUE(convertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message, "");
    IniFile ini(file);
    EXPECT_EQ(ini.readString("General", "DefaultStationGUID", ""), "{99999999-9999-4999-8999-999999999999}");
    EXPECT_EQ(ini.readInteger(kStationsSection, "Count", 0), 3);
}

TEST(StationsTest, ConvertWithNothingToProcess)
{
    struct Case { const char* file; bool stnCountRemains; };
    const Case cases[] = {
        {"[General]\nStnCount=0\n[1]\nStnName=X\n", false},
        {"[General]\nStnCount=-2\n[1]\nStnName=X\n", false},  // below 0: nothing, not a cleared list
        {"[General]\nDefaultStation=X\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string file = dir.write("Tallyvox.ini", c.file);
        GeneralDataSet stations;
        std::string message;
        EXPECT_FALSE(convertStationsInfo01(stations, file, message, true));
        EXPECT_EQ(message, "There's nothing to process.");
        EXPECT_EQ(stations.count(), 0);
        IniFile ini(file);
        // The StnCount key is removed even though the call returns false.
        EXPECT_FALSE(ini.valueExists("General", "StnCount"));
        // The list is empty, so saving it leaves no section behind.
        EXPECT_FALSE(ini.sectionExists(kStationsSection));
    }
}

TEST(StationsTest, ConvertWithNothingToProcessStillSavesTheList)
{
    // Stations already in the list are sorted, matched with the default
    // station and saved.
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", "[General]\nStnCount=0\nDefaultStation=kab\n");
    GeneralDataSet stations;
    stations.add(station("WXYZ", "2"));
    stations.add(station("KABC", "1"));
    std::string message;
    // False reports only that there were no old stations to convert; the file changes all the
    // same. "kab" matches the beginning of "KABC", whose GUID becomes the default, and both
    // stations are written.
    EXPECT_FALSE(convertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message, "There's nothing to process.");
    EXPECT_EQ(names(stations), (std::vector<std::string>{"KABC", "WXYZ"}));
    IniFile ini(file);
    EXPECT_EQ(ini.readString("General", "DefaultStationGUID", ""), stations.row(0).text(scGUID));
    EXPECT_EQ(ini.readInteger(kStationsSection, "Count", 0), 2);
}

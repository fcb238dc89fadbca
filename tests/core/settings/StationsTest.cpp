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

std::vector<std::string> Names(const TGeneralDataSet& stations)
{
    std::vector<std::string> names;
    for (const TGeneralDataRecord& row : stations.Rows())
        names.push_back(row.Text(scName));
    return names;
}

TGeneralDataRecord Station(const std::string& name, const std::string& number)
{
    TGeneralDataRecord row = NewStationRecord();
    row.SetValue(scGUID, fNewGUID());
    row.SetValue(scName, name);
    row.SetValue(scID, "KXYZ-FM");
    row.SetValue(scNo, number);
    row.SetValue(scLogPath, "/audit/" + name);
    row.SetValue(scUseInv, true);
    row.SetValue(scInvFile, "/inv/" + name + ".inv");
    row.SetValue(scTimeZoneName, "Eastern Standard Time");
    row.SetValue(scTimeZoneText, "(UTC-05:00) Eastern Time (New York)");
    row.SetValue(scObserveDST, true);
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
    const Case cases[] = {
        {"7", "S7"}, {"12", "12"}, {"", "ZZ"}, {"  \t ", "ZZ"}, {" AB ", "AB"}, {"ABC", "AB"},
        {"\x01" "5\r\n", "S5"}, {"A B", "A "}, {"é", "Sé"}, {"éèx", "éè"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(fStationFileCode(c.number), c.code);
    }
}

TEST(StationsTest, NewGUIDIsRandomVersion4InUpperCase)
{
    const std::regex shape("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = fNewGUID();
        EXPECT_TRUE(std::regex_match(guid, shape)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(std::string(kNullGUID).size(), 38u);
}

TEST(StationsTest, LoadReadsSortsAndDefaults)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", kStationsFile);
    TGeneralDataSet stations;
    pLoadStationsInfo(stations, file, kStationsSection, false);

    ASSERT_EQ(stations.Count(), 3);
    EXPECT_TRUE(stations.Sorted());
    EXPECT_EQ(Names(stations), (std::vector<std::string>{"kabc", kUnknownStationName, "WXYZ-FM"}));

    const TGeneralDataRecord& unnamed = stations.Row(1);
    EXPECT_EQ(unnamed.Text(scGUID), "{22222222-2222-4222-8222-222222222222}");
    EXPECT_EQ(unnamed.Text(scID), "");
    EXPECT_EQ(unnamed.Text(scTimeZoneName), "");
    EXPECT_FALSE(unnamed.Boolean(scUseInv));
    EXPECT_FALSE(unnamed.Boolean(scObserveDST));  // "on" is not true

    const TGeneralDataRecord& wxyz = stations.Row(2);
    EXPECT_EQ(wxyz.Text(scNo), "7");
    EXPECT_EQ(wxyz.Text(scLogPath), "/audit/wxyz");
    EXPECT_EQ(wxyz.Text(scInvFile), "/inv/wxyz.inv");
    EXPECT_EQ(wxyz.Text(scTimeZoneName), "Eastern Standard Time");
    EXPECT_EQ(wxyz.Text(scTimeZoneText), "(UTC-05:00) Eastern Time");
    EXPECT_TRUE(wxyz.Boolean(scUseInv));
    EXPECT_TRUE(wxyz.Boolean(scObserveDST));
    EXPECT_TRUE(stations.Row(0).Boolean(scObserveDST));
}

TEST(StationsTest, LoadDefaultsWhereKeysAreMissing)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", "[Stations]\nCount=1\n");
    TGeneralDataSet stations;
    pLoadStationsInfo(stations, file, kStationsSection, false);
    ASSERT_EQ(stations.Count(), 1);
    EXPECT_EQ(stations.Row(0), NewStationRecord());
    EXPECT_EQ(stations.Row(0).Text(scGUID), kNullGUID);
    EXPECT_EQ(stations.Row(0).Text(scName), kUnknownStationName);
}

TEST(StationsTest, LoadAppendsOrReplaces)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", kStationsFile);
    TGeneralDataSet stations;
    stations.Add(Station("AAA first", "1"));

    pLoadStationsInfo(stations, file, kStationsSection, true);
    EXPECT_EQ(Names(stations), (std::vector<std::string>{"AAA first", "kabc", kUnknownStationName, "WXYZ-FM"}));
    // Appending the same file again gives every station twice.
    pLoadStationsInfo(stations, file, kStationsSection, true);
    EXPECT_EQ(stations.Count(), 7);

    pLoadStationsInfo(stations, file, kStationsSection, false);
    EXPECT_EQ(Names(stations), (std::vector<std::string>{"kabc", kUnknownStationName, "WXYZ-FM"}));

    // Replacing from a file without stations empties the list.
    const std::string empty = dir.Write("empty.stns", "");
    pLoadStationsInfo(stations, empty, kStationsSection, false);
    EXPECT_EQ(stations.Count(), 0);
}

TEST(StationsTest, WildCountDoesNotExhaustMemory)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", "[Stations]\nCount=2000000000\n");
    TGeneralDataSet stations;
    pLoadStationsInfo(stations, file, kStationsSection, false);
    EXPECT_LE(stations.Count(), 10000);
}

TEST(StationsTest, SaveThenLoadGivesTheSameList)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", "[General]\nDefaultStation=KABC\n");
    TGeneralDataSet stations;
    stations.Add(Station("KABC", "12"));
    TGeneralDataRecord plain = Station("WXYZ", "");
    plain.SetValue(scUseInv, false);
    plain.SetValue(scObserveDST, false);
    stations.Add(plain);

    EXPECT_TRUE(pSaveStationsInfo(stations, file, kStationsSection));
    const std::string text = tvx::test::ReadFile(file);
    EXPECT_NE(text.find("DefaultStation=KABC"), std::string::npos);  // other sections kept
    EXPECT_NE(text.find("Count=2"), std::string::npos);
    EXPECT_NE(text.find("StnName_01=WXYZ"), std::string::npos);
    EXPECT_NE(text.find("UseInv_00=True"), std::string::npos);
    EXPECT_NE(text.find("ObserveDST_01=False"), std::string::npos);

    TGeneralDataSet loaded;
    pLoadStationsInfo(loaded, file, kStationsSection, false);
    EXPECT_EQ(loaded.Rows(), stations.Rows());
}

TEST(StationsTest, SaveNumbersPastNinetyNineWithThreeDigits)
{
    TempDir dir;
    const std::string file = dir.File("many.stns");
    TGeneralDataSet stations;
    for (int i = 0; i < 101; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Station %03d", i);
        stations.Add(Station(name, std::to_string(i)));
    }
    ASSERT_TRUE(pSaveStationsInfo(stations, file, kStationsSection));
    const std::string text = tvx::test::ReadFile(file);
    EXPECT_NE(text.find("StnName_05=Station 005"), std::string::npos);
    EXPECT_NE(text.find("StnName_100=Station 100"), std::string::npos);

    TGeneralDataSet loaded;
    pLoadStationsInfo(loaded, file, kStationsSection, false);
    EXPECT_EQ(loaded.Rows(), stations.Rows());
}

TEST(StationsTest, SavingAnEmptyListRemovesTheSection)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", std::string(kStationsFile) + "[General]\nSecEnb=False\n");
    EXPECT_TRUE(pSaveStationsInfo(TGeneralDataSet(), file, kStationsSection));
    TvxIniFile ini(file);
    EXPECT_FALSE(ini.SectionExists(kStationsSection));
    EXPECT_TRUE(ini.SectionExists("General"));

    TGeneralDataSet stations;
    stations.Add(Station("Left over", "1"));
    pLoadStationsInfo(stations, file, kStationsSection, false);
    EXPECT_EQ(stations.Count(), 0);
}

TEST(StationsTest, FindByGUID)
{
    TGeneralDataSet stations;
    stations.Add(Station("A", "1"));
    stations.Add(Station("B", "2"));
    TGeneralDataRecord nullStation = NewStationRecord();  // loaded without a GUID key
    stations.Add(nullStation);
    const std::string guid = stations.Row(1).Text(scGUID);
    std::string lower = guid;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    EXPECT_EQ(fFindStationByGUID(stations, guid), 1);
    EXPECT_EQ(fFindStationByGUID(stations, lower), 1);
    EXPECT_EQ(fFindStationByGUID(stations, guid.substr(0, 10)), -1);  // a prefix is not the GUID
    EXPECT_EQ(fFindStationByGUID(stations, ""), -1);
    EXPECT_EQ(fFindStationByGUID(stations, kNullGUID), -1);           // "no station"
    EXPECT_EQ(fFindStationByGUID(stations, fNewGUID()), -1);
}

// --- the first-generation layout ---

namespace {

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
    EXPECT_TRUE(fOldStationInfoExists(dir.Write("a.ini", kV1File)));
    EXPECT_FALSE(fOldStationInfoExists(dir.Write("b.ini", "[General]\nStnCount=1\n[2]\nStnName=X\n")));
    EXPECT_FALSE(fOldStationInfoExists(dir.Write("c.ini", "[1]\nStnName=X\n")));
    EXPECT_FALSE(fOldStationInfoExists(dir.File("missing.ini")));
}

TEST(StationsTest, ConvertV1StationsAndDefaultStation)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", kV1File);
    TGeneralDataSet stations;
    stations.Add(Station("Replaced", "9"));
    std::string message = "stale";

    EXPECT_TRUE(pConvertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message, "");
    ASSERT_EQ(Names(stations), (std::vector<std::string>{"KABC", "wxaa", "WXZZ-FM"}));

    const std::regex shape("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> guids;
    for (const TGeneralDataRecord& row : stations.Rows()) {
        EXPECT_TRUE(std::regex_match(row.Text(scGUID), shape));
        guids.insert(row.Text(scGUID));
    }
    EXPECT_EQ(guids.size(), 3u);

    const TGeneralDataRecord& kabc = stations.Row(0);
    EXPECT_EQ(kabc.Text(scID), "XXXX-XX");  // the old default call letters
    EXPECT_EQ(kabc.Text(scNo), "");
    EXPECT_FALSE(kabc.Boolean(scObserveDST));
    const TGeneralDataRecord& wxzz = stations.Row(2);
    EXPECT_EQ(wxzz.Text(scNo), "7");
    EXPECT_EQ(wxzz.Text(scLogPath), "/audit/wxzz");
    EXPECT_TRUE(wxzz.Boolean(scUseInv));
    EXPECT_EQ(wxzz.Text(scInvFile), "/inv/wxzz");
    EXPECT_EQ(wxzz.Text(scTimeZoneName), "Eastern Standard Time");
    EXPECT_EQ(wxzz.Text(scTimeZoneText), "(UTC-05:00) Eastern Time");
    EXPECT_TRUE(wxzz.Boolean(scObserveDST));
    EXPECT_TRUE(stations.Row(1).Boolean(scObserveDST));

    TvxIniFile ini(file);
    // The first station in name order whose name begins with "wx", any case.
    EXPECT_EQ(ini.ReadString("General", "DefaultStationGUID", ""), stations.Row(1).Text(scGUID));
    EXPECT_FALSE(ini.ValueExists("General", "StnCount"));
    EXPECT_FALSE(ini.SectionExists("1"));
    EXPECT_FALSE(ini.SectionExists("2"));
    EXPECT_FALSE(ini.SectionExists("3"));
    EXPECT_TRUE(ini.ReadBool("General", "SecEnb", false));
    EXPECT_EQ(ini.ReadString("Colors", "LogFontName", ""), "Courier New");
    EXPECT_FALSE(fOldStationInfoExists(file));

    TGeneralDataSet reloaded;
    pLoadStationsInfo(reloaded, file, kStationsSection, false);
    EXPECT_EQ(reloaded.Rows(), stations.Rows());
}

TEST(StationsTest, ConvertKeepsOldSectionsWhenAsked)
{
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", kV1File);
    TGeneralDataSet stations;
    std::string message;
    EXPECT_TRUE(pConvertStationsInfo01(stations, file, message, false));
    EXPECT_EQ(stations.Count(), 3);
    EXPECT_TRUE(fOldStationInfoExists(file));
    TvxIniFile ini(file);
    EXPECT_TRUE(ini.SectionExists("3"));
    EXPECT_EQ(ini.ReadInteger(kStationsSection, "Count", 0), 3);
}

TEST(StationsTest, ConvertWithUnknownDefaultStation)
{
    TempDir dir;
    std::string text = kV1File;
    text.replace(text.find("DefaultStation=wx"), 17, "DefaultStation=KQED");
    const std::string file = dir.Write("Tallyvox.ini", text);
    TGeneralDataSet stations;
    std::string message;

    EXPECT_FALSE(pConvertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message,
              "Could not locate GUID for Default Station KQED. GUID not updated, you may need to reset your "
              "Default Station.");
    // The stations are converted and saved all the same; the GUID is left alone.
    EXPECT_EQ(stations.Count(), 3);
    TvxIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "DefaultStationGUID", ""), "{99999999-9999-4999-8999-999999999999}");
    EXPECT_EQ(ini.ReadInteger(kStationsSection, "Count", 0), 3);
    EXPECT_FALSE(ini.SectionExists("1"));
}

TEST(StationsTest, ConvertWithoutDefaultStationLeavesGUIDAlone)
{
    TempDir dir;
    std::string text = kV1File;
    text.erase(text.find("DefaultStation=wx\n"), 18);
    const std::string file = dir.Write("Tallyvox.ini", text);
    TGeneralDataSet stations;
    std::string message;
    EXPECT_TRUE(pConvertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message, "");
    TvxIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "DefaultStationGUID", ""), "{99999999-9999-4999-8999-999999999999}");
    EXPECT_EQ(ini.ReadInteger(kStationsSection, "Count", 0), 3);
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
        const std::string file = dir.Write("Tallyvox.ini", c.file);
        TGeneralDataSet stations;
        std::string message;
        EXPECT_FALSE(pConvertStationsInfo01(stations, file, message, true));
        EXPECT_EQ(message, "There's nothing to process.");
        EXPECT_EQ(stations.Count(), 0);
        TvxIniFile ini(file);
        EXPECT_FALSE(ini.ValueExists("General", "StnCount"));
        EXPECT_FALSE(ini.SectionExists(kStationsSection));
    }
}

TEST(StationsTest, ConvertWithNothingToProcessStillSavesTheList)
{
    // Stations already in the list are sorted, matched with the default
    // station and saved.
    TempDir dir;
    const std::string file = dir.Write("Tallyvox.ini", "[General]\nStnCount=0\nDefaultStation=kab\n");
    TGeneralDataSet stations;
    stations.Add(Station("WXYZ", "2"));
    stations.Add(Station("KABC", "1"));
    std::string message;
    EXPECT_FALSE(pConvertStationsInfo01(stations, file, message, true));
    EXPECT_EQ(message, "There's nothing to process.");
    EXPECT_EQ(Names(stations), (std::vector<std::string>{"KABC", "WXYZ"}));
    TvxIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "DefaultStationGUID", ""), stations.Row(0).Text(scGUID));
    EXPECT_EQ(ini.ReadInteger(kStationsSection, "Count", 0), 2);
}

// A damaged settings file: binary garbage among the good lines, 20 MB of
// text, a key line of 100 kB, a damaged section header. The settings are read
// without the damaged lines, reading leaves the file as it is, a writer keeps
// the damaged file aside whole under a name no earlier copy has, and the user
// is told where.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/settings/IniFile.h"

namespace tvx {
namespace {

using test::readFile;
using test::TempDir;

const std::string kGoodStart = "[General]\r\nDefaultStation=KTVX 101.5\r\nSecEnb=True\r\n[Colors]\r\nLogFontSize=9\r\n";
const std::string kGoodEnd = "\r\n[Stations]\r\nCount=3\r\nStnName_02=KTVX\r\n";

std::string twentyMegabytesOfText()
{
    std::string text = kGoodStart + "[Filler]\r\n";
    for (int i = 0; text.size() < (20u << 20); ++i)
        text += "Key" + std::to_string(i) + "=a line of settings text that goes on\r\n";
    return text;
}

// The copies of path kept aside, by name.
std::vector<std::string> copiesOf(const std::string& path)
{
    std::vector<std::string> copies;
    const std::filesystem::path file(path);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-"))
            copies.push_back(entry.path().string());
    std::sort(copies.begin(), copies.end());
    return copies;
}

struct Damage {
    const char* fault;
    std::string bytes;
    const char* reason;
    bool stationsAfter; // sound lines follow the damage
};

TEST(DamagedSettings, ReadWithoutTheDamagedLinesKeptAsideAndTold)
{
    std::string garbage = kGoodStart;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    garbage += kGoodEnd;
    const Damage damages[] = {
        {"binary garbage", garbage, "holds bytes that are not text", true},
        {"20 MB of text", twentyMegabytesOfText(), "it is larger than 16 MB", false},
        {"a key line of 100 kB", kGoodStart + std::string(100000, 'K') + "=1" + kGoodEnd,
         "line 6 has a name longer than 4096 characters)", true},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.fault);
        TempDir dir;
        const std::string file = dir.write("Tallyvox.ini", d.bytes);
        // Reading skips the damaged lines and goes on after them.
        EXPECT_EQ(IniFile(file).readString("General", "DefaultStation", "?"), "KTVX 101.5");
        EXPECT_EQ(BufferedIniFile(file).readString("Stations", "StnName_02", "?"), d.stationsAfter ? "KTVX" : "?");

        // A command that only reads says so and leaves the file alone.
        const std::string read = checkSettingsFile(file);
        EXPECT_NE(read.find("The settings file " + file + " is damaged ("), std::string::npos) << read;
        EXPECT_NE(read.find("the file is left as it is."), std::string::npos) << read;
        EXPECT_TRUE(readFile(file) == d.bytes);
        EXPECT_TRUE(copiesOf(file).empty());

        const std::string told = repairDamagedSettingsFile(file);
        const std::vector<std::string> copies = copiesOf(file);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(told.find("The settings file " + file + " was damaged ("), std::string::npos) << told;
        EXPECT_NE(told.find(d.reason), std::string::npos) << told;
        EXPECT_NE(told.find("the damaged file is kept as " + copies[0] + "."), std::string::npos) << told;
        EXPECT_TRUE(readFile(copies[0]) == d.bytes);

        BufferedIniFile ini(file);
        EXPECT_EQ(ini.readString("General", "DefaultStation", "?"), "KTVX 101.5");
        EXPECT_TRUE(ini.readBool("General", "SecEnb", false));
        EXPECT_EQ(ini.readInteger("Colors", "LogFontSize", 0), 9);
        EXPECT_EQ(ini.readString("Stations", "StnName_02", "?"), d.stationsAfter ? "KTVX" : "?");
        EXPECT_LE(std::filesystem::file_size(file), IniFileBase::MaxFileSize);
        // Told once: the repaired file is sound.
        EXPECT_EQ(repairDamagedSettingsFile(file), "");
        EXPECT_EQ(checkSettingsFile(file), "");
        ini.writeInteger("Colors", "LogFontSize", 11);
        EXPECT_TRUE(ini.updateFile());
        EXPECT_EQ(IniFile(file).readInteger("Colors", "LogFontSize", 0), 11);
    }
}

// A second damage, in the same second, keeps the first copy: each damage has
// a copy of its own, and every station is in one of them.
TEST(DamagedSettings, ASecondDamageNeverReplacesTheFirstCopy)
{
    TempDir dir;
    const std::string first = kGoodStart + "[Stations]\r\nStnName_01=KPHX\r\nStnName_02=K" + std::string(1, '\0') +
                              "TVX\r\n";
    const std::string file = dir.write("Tallyvox.ini", first);
    IniFile(file).writeString("General", "DefaultStation", "KPHX");
    std::string second = readFile(file);
    EXPECT_EQ(second.find("StnName_02"), std::string::npos);
    second += "StnName_01=KP" + std::string(1, '\0') + "HX\r\n";
    dir.write("Tallyvox.ini", second);
    IniFile(file).writeString("General", "DefaultStation", "KTVX");

    const std::vector<std::string> copies = copiesOf(file);
    ASSERT_EQ(copies.size(), 2u);
    const std::string a = readFile(copies[0]);
    const std::string b = readFile(copies[1]);
    EXPECT_TRUE((a == first && b == second) || (a == second && b == first));
    EXPECT_EQ(IniFile(file).readString("Stations", "StnName_01", "?"), "KPHX");
    EXPECT_EQ(IniFile(file).readString("General", "DefaultStation", "?"), "KTVX");
}

// The first write, without the start-up repair, keeps the damaged file aside
// before it writes the readable lines with its change.
TEST(DamagedSettings, TheFirstWriteKeepsTheDamagedFileAside)
{
    TempDir dir;
    const std::string bytes = kGoodStart + std::string("\0\0\0garbage\r\nCount=3\r\n", 21);
    const std::string file = dir.write("Tallyvox.ini", bytes);
    IniFile(file).writeString("General", "DefaultStation", "WXYZ");
    const std::vector<std::string> copies = copiesOf(file);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), bytes);
    EXPECT_EQ(readFile(file),
              "[General]\r\nDefaultStation=WXYZ\r\nSecEnb=True\r\n[Colors]\r\nLogFontSize=9\r\nCount=3\r\n");
}

// The lines under a damaged header belong to no section that can be named:
// they are left out up to the next sound header, not given to the section
// before.
TEST(DamagedSettings, TheLinesOfADamagedSectionAreLeftOut)
{
    std::string reason;
    using namespace std::string_literals;
    const std::string text = readableSettingsText("[General]\nA=1\n[Sta\0ions]\nCount=3\n[Colors]\nB=2\n"s, false, reason);
    EXPECT_EQ(text, "[General]\nA=1\n[Colors]\nB=2\n");
    EXPECT_EQ(reason, "line 3 holds bytes that are not text; 1 more line skipped");
}

// Lines that stay after a damaged first line are read as they are, even
// when they start with bytes that would read as a UTF-16 byte-order mark; so
// is the file the repair writes.
TEST(DamagedSettings, WhatStaysAfterTheDamageNeverReadsAsUtf16)
{
    using namespace std::string_literals;
    const std::string bytes = "K=\0\r\n\xFF\xFE;c\r\n[General]\r\nA=1\r\n"s;
    std::string reason;
    const std::string text = readableSettingsText(bytes, false, reason);
    EXPECT_EQ(reason, "line 1 holds bytes that are not text");
    std::string again;
    EXPECT_EQ(readableSettingsText(text, false, again), text);
    EXPECT_EQ(again, "");
    TempDir dir;
    const std::string file = dir.write("Tallyvox.ini", bytes);
    EXPECT_NE(repairDamagedSettingsFile(file), "");
    EXPECT_EQ(IniFile(file).readString("General", "A", "?"), "1");
    EXPECT_EQ(checkSettingsFile(file), "");
}

// UTF-16 with its byte-order mark, either byte order, is read as text (a
// character past the BMP included) and is no damage.
TEST(DamagedSettings, Utf16FilesAreReadAsText)
{
    const std::u16string text = u"[General]\r\nDefaultStation=K\u00C9TV \U0001F4FB\r\n";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        TempDir dir;
        const std::string file = dir.write("Tallyvox.ini", bytes);
        EXPECT_EQ(IniFile(file).readString("General", "DefaultStation", "?"), "K\xC3\x89TV \xF0\x9F\x93\xBB");
        EXPECT_EQ(checkSettingsFile(file), "");
        EXPECT_EQ(repairDamagedSettingsFile(file), "");
        EXPECT_TRUE(readFile(file) == bytes);
        // A write keeps every setting, as UTF-8.
        IniFile(file).writeString("General", "SecEnb", "True");
        EXPECT_EQ(readFile(file), "\xEF\xBB\xBF[General]\r\nDefaultStation=K\xC3\x89TV \xF0\x9F\x93\xBB\r\nSecEnb=True\r\n");
    }
}

// What is no damage is left alone: a long value, control bytes in a value,
// a missing file.
TEST(DamagedSettings, SoundFilesAreLeftAlone)
{
    TempDir dir;
    const std::string longValue = kGoodStart + "[Cart Masks]\r\nMasks1=" + std::string(1 << 20, 'M') + "\r\n";
    const std::string controls = kGoodStart + "Odd=a\x01\x1b\x7f" "b\r\n";
    for (const std::string& bytes : {longValue, controls}) {
        const std::string file = dir.write("Tallyvox.ini", bytes);
        EXPECT_EQ(repairDamagedSettingsFile(file), "");
        EXPECT_TRUE(readFile(file) == bytes);
        EXPECT_TRUE(copiesOf(file).empty());
    }
    EXPECT_EQ(repairDamagedSettingsFile(dir.file("missing.ini")), "");
}

} // namespace
} // namespace tvx

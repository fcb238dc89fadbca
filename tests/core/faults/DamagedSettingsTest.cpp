// A damaged settings file: binary garbage after the good lines, 20 MB of
// text, a key line of 100 kB. The settings are read as far as they are
// valid, the damaged file is kept aside whole, and the user is told once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "core/settings/IniFile.h"

namespace tvx {
namespace {

using test::readFile;
using test::TempDir;

const std::string kGoodStart = "[General]\r\nDefaultStation=KTVX 101.5\r\nSecEnb=True\r\n[Colors]\r\nLogFontSize=9\r\n";

std::string twentyMegabytesOfText()
{
    std::string text = kGoodStart + "[Filler]\r\n";
    for (int i = 0; text.size() < (20u << 20); ++i)
        text += "Key" + std::to_string(i) + "=a line of settings text that goes on\r\n";
    return text;
}

struct Damage {
    const char* fault;
    std::string bytes;
    const char* reason;
};

TEST(DamagedSettings, ReadAsFarAsValidKeptAsideAndTold)
{
    std::string garbage = kGoodStart;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    garbage += "\r\n[Stations]\r\nCount=3\r\n";
    const Damage damages[] = {
        {"binary garbage", garbage, "holds bytes that are not text"},
        {"20 MB of text", twentyMegabytesOfText(), "it is larger than 16 MB"},
        {"a key line of 100 kB", kGoodStart + std::string(100000, 'K') + "=1\r\n[Stations]\r\nCount=3\r\n",
         "has a name longer than 4096 characters"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.fault);
        TempDir dir;
        const std::string file = dir.write("Tallyvox.ini", d.bytes);
        // Before any repair, reads stop where the damage starts.
        EXPECT_EQ(IniFile(file).readString("General", "DefaultStation", "?"), "KTVX 101.5");
        EXPECT_FALSE(BufferedIniFile(file).sectionExists("Stations"));

        const std::string told = repairDamagedSettingsFile(file);
        EXPECT_NE(told.find("The settings file " + file + " was damaged ("), std::string::npos) << told;
        EXPECT_NE(told.find(d.reason), std::string::npos) << told;
        EXPECT_NE(told.find("the damaged file is kept as " + file + ".damaged."), std::string::npos) << told;
        EXPECT_TRUE(readFile(file + ".damaged") == d.bytes);

        BufferedIniFile ini(file);
        EXPECT_EQ(ini.readString("General", "DefaultStation", "?"), "KTVX 101.5");
        EXPECT_TRUE(ini.readBool("General", "SecEnb", false));
        EXPECT_EQ(ini.readInteger("Colors", "LogFontSize", 0), 9);
        EXPECT_FALSE(ini.sectionExists("Stations"));
        EXPECT_LE(std::filesystem::file_size(file), IniFileBase::MaxFileSize);
        // Told once: the repaired file is sound.
        EXPECT_EQ(repairDamagedSettingsFile(file), "");
        ini.writeInteger("Colors", "LogFontSize", 11);
        EXPECT_TRUE(ini.updateFile());
        EXPECT_EQ(IniFile(file).readInteger("Colors", "LogFontSize", 0), 11);
    }
}

// Without the start-up repair, the first write keeps the damaged file aside
// before it writes the valid start with its change.
TEST(DamagedSettings, TheFirstWriteKeepsTheDamagedFileAside)
{
    TempDir dir;
    const std::string bytes = kGoodStart + std::string("\0\0\0garbage\r\nCount=3\r\n", 20);
    const std::string file = dir.write("Tallyvox.ini", bytes);
    IniFile(file).writeString("General", "DefaultStation", "WXYZ");
    EXPECT_EQ(readFile(file + ".damaged"), bytes);
    EXPECT_EQ(readFile(file),
              "[General]\r\nDefaultStation=WXYZ\r\nSecEnb=True\r\n[Colors]\r\nLogFontSize=9\r\n");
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
        EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
    }
    EXPECT_EQ(repairDamagedSettingsFile(dir.file("missing.ini")), "");
}

} // namespace
} // namespace tvx

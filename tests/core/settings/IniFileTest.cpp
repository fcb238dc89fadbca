#include "core/settings/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"
#include "core/settings/IniText.h"

using namespace tvx;
using tvx::test::ReadFile;
using tvx::test::TempDir;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Both access paths, so that each rule is checked on each.
struct Path {
    const char* name;
    std::function<std::unique_ptr<TvxCustomIniFile>(const std::string&)> open;
};

const Path kPaths[] = {
    {"direct", [](const std::string& f) { return std::make_unique<TvxIniFile>(f); }},
    {"buffered", [](const std::string& f) { return std::make_unique<TvxMemIniFile>(f); }},
};

// Writes through the object and, for the buffered path, updates the file.
void Save(TvxCustomIniFile& ini)
{
    if (auto* mem = dynamic_cast<TvxMemIniFile*>(&ini)) {
        EXPECT_TRUE(mem->UpdateFile());
    }
}

const char* const kSample =
    "; Tallyvox settings\r\n"
    "stray=before any section\r\n"
    "\r\n"
    "[General]\r\n"
    "DefaultStation = WXYZ-FM \r\n"
    "  EventLogMaxSize=2000\r\n"
    "# a comment = not a key\r\n"
    "junk line without equals\r\n"
    "=no key\r\n"
    "SecEnb=yes\r\n"
    "\r\n"
    "[ Colors ] ; trailing note\r\n"
    "ProbCartBG=clYellow\r\n";

} // namespace

TEST(IniFileTest, ReadsSectionsKeysAndValuesWithoutRegardToCase)
{
    TempDir dir;
    // The same file with LF line ends reads the same.
    std::string lf = kSample;
    std::erase(lf, '\r');
    const std::string lfFile = dir.Write("lf.ini", lf);
    const std::string crlfFile = dir.Write("crlf.ini", kSample);
    for (const Path& p : kPaths)
        for (const std::string& f : {lfFile, crlfFile}) {
            SCOPED_TRACE(std::string(p.name) + " " + f);
            const auto ini = p.open(f);
            EXPECT_EQ(ini->ReadString("general", "DEFAULTSTATION", "?"), "WXYZ-FM");
            EXPECT_EQ(ini->ReadInteger("GENERAL", "eventlogmaxsize", 0), 2000);
            EXPECT_TRUE(ini->ReadBool("General", "SecEnb", false));
            EXPECT_EQ(ini->ReadColor("colors", "probcartbg", clBlack), clYellow);
            EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"General", "Colors"}));
            EXPECT_EQ(ini->ReadSectionValues("General"),
                      (Values{{"DefaultStation", "WXYZ-FM"}, {"EventLogMaxSize", "2000"}, {"SecEnb", "yes"}}));
            EXPECT_TRUE(ini->SectionExists(" colors "));
            EXPECT_FALSE(ini->SectionExists("Stations"));
            EXPECT_TRUE(ini->ValueExists("General", "secenb"));
            // Comments, junk and lines before the first section are no keys.
            EXPECT_FALSE(ini->ValueExists("General", "# a comment"));
            EXPECT_FALSE(ini->ValueExists("General", ""));
            EXPECT_EQ(ini->ReadString("General", "junk line without equals", "absent"), "absent");
            EXPECT_EQ(ini->ReadString("", "stray", "absent"), "absent");
        }
}

TEST(IniFileTest, RewritingKeepsOrderCommentsAndJunkAndWritesCrLf)
{
    std::string lf = kSample;
    std::erase(lf, '\r');
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        const std::string file = dir.Write("Tallyvox.ini", lf);
        const auto ini = p.open(file);
        ini->WriteInteger("general", "eventlogmaxsize", 3000); // existing key keeps its spelling
        ini->WriteBool("General", "OldStyleLogLength", false); // new key after the section's last key
        ini->WriteString("MDAudit", "LastTemplate", "Music"); // new section at the end
        ini->WriteColor("Colors", "ProbCartFG", clNavy);
        Save(*ini);
        EXPECT_EQ(ReadFile(file),
                  "; Tallyvox settings\r\n"
                  "stray=before any section\r\n"
                  "\r\n"
                  "[General]\r\n"
                  "DefaultStation = WXYZ-FM \r\n"
                  "EventLogMaxSize=3000\r\n"
                  "# a comment = not a key\r\n"
                  "junk line without equals\r\n"
                  "=no key\r\n"
                  "SecEnb=yes\r\n"
                  "OldStyleLogLength=False\r\n"
                  "\r\n"
                  "[ Colors ] ; trailing note\r\n"
                  "ProbCartBG=clYellow\r\n"
                  "ProbCartFG=clNavy\r\n"
                  "\r\n"
                  "[MDAudit]\r\n"
                  "LastTemplate=Music\r\n");
    }
}

TEST(IniFileTest, UnchangedTextSurvivesARewriteByteForByte)
{
    // No final line end, a UTF-8 byte order mark, stray CRs and a NUL byte.
    const std::string text = std::string("\xEF\xBB\xBF[A]\r\nk=v\r\r\nodd\rline\r\n\r\nnul=a\0b", 33) + "\r\nlast=1";
    TempDir dir;
    const std::string file = dir.Write("a.ini", text);
    TvxMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString("A", "k", "?"), "v"); // the stray CR is trimmed like a blank
    EXPECT_EQ(ini.ReadString("A", "nul", "?"), std::string("a\0b", 3));
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"A"}); // the mark is not part of the name
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFile(file), text + "\r\n");
}

TEST(IniFileTest, BooleansAreReadTolerantlyAndWrittenTrueFalse)
{
    struct Case { const char* text; bool value; };
    const Case cases[] = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"yes", true}, {"Yes", true}, {"YES", true},
        {"1", true},    {" yes ", true}, // blanks around a value are not part of it
        {"False", false}, {"no", false}, {"0", false}, {"Y", false},   {"on", false},  {"2", false},
        {"-1", false},    {"01", false}, {"", false},  {"yess", false}, {"T", false},
    };
    TempDir dir;
    for (const Path& p : kPaths)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " [" + c.text + "]");
            const std::string file = dir.Write("b.ini", std::string("[S]\nk=") + c.text + "\n");
            const auto ini = p.open(file);
            EXPECT_EQ(ini->ReadBool("S", "k", false), c.value);
            EXPECT_EQ(ini->ReadBool("S", "k", true), c.value);
        }

    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        const std::string file = dir.File(std::string(p.name) + ".ini");
        const auto ini = p.open(file);
        EXPECT_TRUE(ini->ReadBool("S", "absent", true));
        EXPECT_FALSE(ini->ReadBool("S", "absent", false));
        ini->WriteBool("S", "on", true);
        ini->WriteBool("S", "off", false);
        Save(*ini);
        EXPECT_EQ(ReadFile(file), "[S]\r\non=True\r\noff=False\r\n");
        for (const Path& q : kPaths) {
            const auto back = q.open(file);
            EXPECT_TRUE(back->ReadBool("S", "on", false));
            EXPECT_FALSE(back->ReadBool("S", "off", true));
        }
    }
}

TEST(IniFileTest, IntegersFallBackToTheDefaultWhenUnreadable)
{
    struct Case { const char* text; int value; };
    const int def = -99;
    const Case cases[] = {
        {"0", 0}, {"1000", 1000}, {"-7", -7}, {"+5", 5}, {"  42  ", 42},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"$1F", 31}, {"$ff", 255}, {"0x10", 16}, {"$FFFFFFFF", -1}, {"-$10", -16},
        {"2147483648", def}, {"-2147483649", def}, {"$100000000", def}, {"99999999999999999999", def},
        {"", def}, {"abc", def}, {"12abc", def}, {"1 2", def}, {"1.5", def}, {"-", def}, {"$", def},
        {"0x", def}, {"$G", def}, {"--1", def},
    };
    TempDir dir;
    for (const Path& p : kPaths)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " [" + c.text + "]");
            const auto ini = p.open(dir.Write("i.ini", std::string("[S]\r\nk=") + c.text + "\r\n"));
            EXPECT_EQ(ini->ReadInteger("S", "k", def), c.value);
            EXPECT_EQ(ini->ReadInteger("S", "absent", 1000), 1000);
        }
    TvxIniFile ini(dir.File("w.ini"));
    ini.WriteInteger("S", "n", -2147483647 - 1);
    EXPECT_EQ(ReadFile(dir.File("w.ini")), "[S]\r\nn=-2147483648\r\n");
}

TEST(IniFileTest, ColoursAreWrittenByNameOrHexAndReadBack)
{
    struct Case { TColor color; const char* written; };
    const Case cases[] = {
        {clBlack, "clBlack"},       {clNavy, "clNavy"},         {clRed, "clRed"},
        {clAqua, "clAqua"},         {clYellow, "clYellow"},     {clLime, "clLime"},
        {clWhite, "clWhite"},       {clMoneyGreen, "clMoneyGreen"}, {clMedGray, "clMedGray"},
        {clScrollBar, "clScrollBar"}, {clBtnFace, "clBtnFace"}, {clWindowText, "clWindowText"},
        {clHighlightText, "clHighlightText"}, {clMenuBar, "clMenuBar"},
        {clNone, "clNone"},         {clDefault, "clDefault"},
        {0x00123456, "$00123456"},  {static_cast<TColor>(0xFF000019), "$FF000019"}, // system index 25 has no name
        {-1, "$FFFFFFFF"},
    };
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000F));
    EXPECT_EQ(clBackground, static_cast<TColor>(0xFF000001));
    EXPECT_EQ(clRed, 0x0000FF);
    EXPECT_EQ(clBlue, 0xFF0000);
    TempDir dir;
    for (const Path& p : kPaths)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + c.written);
            const std::string file = dir.File(std::string(p.name) + c.written + ".ini");
            const auto ini = p.open(file);
            ini->WriteColor("Colors", "c", c.color);
            Save(*ini);
            EXPECT_EQ(ReadFile(file), std::string("[Colors]\r\nc=") + c.written + "\r\n");
            EXPECT_EQ(p.open(file)->ReadColor("Colors", "c", clGreen), c.color);
        }

    struct Read { const char* text; TColor color; };
    const Read reads[] = {
        {"CLNAVY", clNavy}, {"clbtnface", clBtnFace}, {"$000000FF", clRed}, {"$ff", clRed},
        {"255", clRed}, {"-16777201", clBtnFace}, {"clNavyBlue", clGreen}, {"", clGreen},
        {"$1FFFFFFFF", clGreen}, {"navy", clGreen},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        TvxIniFile ini(dir.Write("r.ini", std::string("[Colors]\nc=") + r.text + "\n"));
        EXPECT_EQ(ini.ReadColor("Colors", "c", clGreen), r.color);
    }
}

TEST(IniFileTest, DuplicateKeysAndSectionsTheFirstCounts)
{
    const char* const text =
        "[S]\r\nk=first\r\nK=second\r\nother=1\r\n"
        "[T]\r\nx=1\r\n"
        "[s]\r\nk=third\r\nlate=1\r\n";
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        const std::string file = dir.Write("d.ini", text);
        const auto ini = p.open(file);
        EXPECT_EQ(ini->ReadString("S", "k", "?"), "first");
        EXPECT_EQ(ini->ReadSection("S"), (std::vector<std::string>{"k", "other"}));
        EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"S", "T"}));
        EXPECT_FALSE(ini->ValueExists("S", "late")); // only the first section of a name is read

        ini->WriteString("S", "K", "new");
        Save(*ini);
        EXPECT_EQ(ReadFile(file),
                  "[S]\r\nk=new\r\nK=second\r\nother=1\r\n[T]\r\nx=1\r\n[s]\r\nk=third\r\nlate=1\r\n");
        EXPECT_EQ(p.open(file)->ReadString("S", "k", "?"), "new");

        // A deleted key does not come back with an older duplicate's value.
        ini->DeleteKey("s", "k");
        EXPECT_FALSE(ini->ValueExists("S", "k"));
        // Erasing a section erases every copy of it.
        ini->EraseSection("S");
        EXPECT_FALSE(ini->SectionExists("S"));
        Save(*ini);
        EXPECT_EQ(ReadFile(file), "[T]\r\nx=1\r\n");
    }
}

TEST(IniFileTest, NamesAndValuesThatWouldBreakTheFileAreNotWrittenAsSuch)
{
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        const std::string file = dir.Write("n.ini", "[S]\r\nk=1\r\n");
        const auto ini = p.open(file);
        // A line break in a value cannot start a new key or section.
        ini->WriteString("S", "k", "two\r\n[Evil]\r\nx=1");
        ini->WriteString("S", " spaced ", " padded ");
        for (const char* key : {"a=b", "", "  ", "[x]", "[x", ";c", "#c", "a\nb"})
            ini->WriteString("S", key, "bad");
        ini->WriteString("Bad\nSection", "k", "bad");
        Save(*ini);
        EXPECT_EQ(ReadFile(file), "[S]\r\nk=two\r\nspaced= padded \r\n");
        const auto back = p.open(file);
        EXPECT_EQ(back->ReadString("S", "k", "?"), "two");
        EXPECT_EQ(back->ReadString("S", "spaced", "?"), "padded");
        EXPECT_FALSE(back->SectionExists("Evil"));
    }
}

// Found by fuzzing: a key read from the file that holds a lone CR must stay
// writable; the write used to be refused and the old value kept.
TEST(IniFileTest, EveryKeyReadFromTheFileCanBeWritten)
{
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        const std::string file = dir.Write("cr.ini", "[Cart Masks]\r[x\nNa\xe9\rsal]\rks1=1???\n");
        const auto ini = p.open(file);
        const std::vector<std::string> keys = ini->ReadSection("Cart Masks");
        ASSERT_EQ(keys, std::vector<std::string>{"Na\xe9\rsal]\rks1"});
        ini->WriteString("Cart Masks", keys[0], "2???");
        Save(*ini);
        EXPECT_EQ(p.open(file)->ReadString("Cart Masks", keys[0], "?"), "2???");
        EXPECT_EQ(ReadFile(file), "[Cart Masks]\r[x\r\nNa\xe9\rsal]\rks1=2???\r\n");
    }
}

// Found by fuzzing: "[k" read from "[k=1" is a key, but writing "a]" to it
// would turn its line into the header of a section "k=a".
TEST(IniFileTest, KeysStartingWithABracketAreReadButNotWritten)
{
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        const std::string text = "[S]\r\n[k=1\r\nnext=2\r\n";
        const std::string file = dir.Write("b.ini", text);
        const auto ini = p.open(file);
        EXPECT_EQ(ini->ReadString("S", "[k", "?"), "1");
        ini->WriteString("S", "[k", "a]");
        Save(*ini);
        EXPECT_EQ(ReadFile(file), text);
        EXPECT_EQ(p.open(file)->ReadSections(), std::vector<std::string>{"S"});
        ini->DeleteKey("S", "[K");
        Save(*ini);
        EXPECT_EQ(ReadFile(file), "[S]\r\nnext=2\r\n");
    }
}

TEST(IniFileTest, DirectPathGoesToTheFileOnEveryReadAndWrite)
{
    TempDir dir;
    const std::string file = dir.File("Tallyvox.ini");
    TvxIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "DefaultStation", "Unknown Station"), "Unknown Station");
    EXPECT_FALSE(std::filesystem::exists(file)); // reads do not create the file
    ini.DeleteKey("General", "DefaultStation");
    ini.EraseSection("General");
    EXPECT_FALSE(std::filesystem::exists(file)); // nor do removals of what is not there

    ini.WriteString("General", "DefaultStation", "KABC");
    EXPECT_EQ(ReadFile(file), "[General]\r\nDefaultStation=KABC\r\n");
    dir.Write("Tallyvox.ini", "[General]\nDefaultStation=Changed outside\n");
    EXPECT_EQ(ini.ReadString("General", "DefaultStation", "?"), "Changed outside");
    ini.DeleteKey("General", "DefaultStation");
    EXPECT_EQ(ReadFile(file), "[General]\r\n");
    ini.EraseSection("general");
    EXPECT_EQ(ReadFile(file), "");
    // No temporary files are left beside the settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(IniFileTest, BufferedPathWritesOnlyOnUpdate)
{
    TempDir dir;
    const std::string original = "[General]\nSecEnb=False\n";
    const std::string file = dir.Write("Tallyvox.ini", original);
    {
        TvxMemIniFile ini(file);
        ini.WriteBool("General", "SecEnb", true);
        ini.WriteString("Stations", "Count", "1");
        ini.EraseSection("General");
        EXPECT_TRUE(ini.ReadString("Stations", "Count", "") == "1");
        EXPECT_FALSE(ini.SectionExists("General"));
        EXPECT_EQ(ReadFile(file), original);
    } // discarded without UpdateFile
    EXPECT_EQ(ReadFile(file), original);

    // A later buffered object sees what an earlier one wrote.
    {
        TvxMemIniFile first(file);
        first.WriteInteger("Cart Masks", "Count", 2);
        ASSERT_TRUE(first.UpdateFile());
    }
    TvxMemIniFile second(file);
    EXPECT_EQ(second.ReadInteger("Cart Masks", "Count", 0), 2);
    // The buffered copy does not see changes made after it was read.
    TvxIniFile(file).WriteInteger("Cart Masks", "Count", 5);
    EXPECT_EQ(second.ReadInteger("Cart Masks", "Count", 0), 2);
}

TEST(IniFileTest, MissingFileReadsAsDefaultsAndTheFirstWriteCreatesIt)
{
    TempDir dir;
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        const std::string file = dir.File(std::string(p.name) + ".ini");
        const auto ini = p.open(file);
        EXPECT_EQ(ini->ReadString("General", "SecPwd", "none"), "none");
        EXPECT_EQ(ini->ReadInteger("General", "EventLogMaxSize", 1000), 1000);
        EXPECT_EQ(ini->ReadColor("Colors", "DirectiveBG", clBtnFace), clBtnFace);
        EXPECT_TRUE(ini->ReadSections().empty());
        EXPECT_TRUE(ini->ReadSection("General").empty());
        ini->WriteInteger("General", "EventLogDetail", 2);
        Save(*ini);
        EXPECT_EQ(ReadFile(file), "[General]\r\nEventLogDetail=2\r\n");
    }
    // A folder that does not exist: the write fails quietly.
    TvxIniFile direct(dir.File("no/such/Tallyvox.ini"));
    direct.WriteBool("General", "SecEnb", true);
    EXPECT_TRUE(direct.ReadBool("General", "SecEnb", true));
    TvxMemIniFile buffered(dir.File("no/such/Tallyvox.ini"));
    buffered.WriteBool("General", "SecEnb", true);
    EXPECT_FALSE(buffered.UpdateFile());
}

// A file that is there but cannot be read must not be replaced by a file that
// holds only the last write.
TEST(IniFileTest, UnreadableFileReadsAsDefaultsAndIsNeverOverwritten)
{
    TempDir dir;
    const std::string folderInTheWay = dir.File("folder.ini");
    std::filesystem::create_directory(folderInTheWay);
    const std::string big = dir.Write(
        "big.ini", "[General]\nSecEnb=True\n" + std::string(TvxCustomIniFile::MaxFileSize, ';'));
    for (const std::string& file : {folderInTheWay, big}) {
        SCOPED_TRACE(file);
        const auto sizeBefore = std::filesystem::is_directory(file) ? 0 : std::filesystem::file_size(file);
        TvxIniFile direct(file);
        EXPECT_FALSE(direct.ReadBool("General", "SecEnb", false));
        direct.WriteBool("General", "SecEnb", false);
        direct.EraseSection("General");
        TvxMemIniFile buffered(file);
        EXPECT_FALSE(buffered.SectionExists("General"));
        buffered.WriteBool("General", "SecEnb", false);
        EXPECT_FALSE(buffered.UpdateFile());
        if (!std::filesystem::is_directory(file)) {
            EXPECT_EQ(std::filesystem::file_size(file), sizeBefore);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay));
}

// The layer never writes a file that it would then refuse to read.
TEST(IniFileTest, ChangesThatWouldMakeTheFileTooLargeAreNotWritten)
{
    TempDir dir;
    const std::string original = "[General]\r\nSecEnb=True\r\n";
    const std::string file = dir.Write("Tallyvox.ini", original);
    const std::string huge(TvxCustomIniFile::MaxFileSize, 'x');
    TvxMemIniFile buffered(file);
    buffered.WriteString("General", "Huge", huge);
    EXPECT_FALSE(buffered.UpdateFile());
    TvxIniFile direct(file);
    direct.WriteString("General", "Huge", huge);
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_TRUE(direct.ReadBool("General", "SecEnb", false));
}

TEST(IniFileTest, DirectReadsCutLongValuesBufferedReadsDoNot)
{
    TempDir dir;
    const std::string longValue(3000, 'x');
    // A two-byte character across the limit is left out whole.
    const std::string utf8Value = std::string(2046, 'a') + "\xC3\xA9" + "tail";
    const std::string file = dir.Write("long.ini", "[S]\nlong=" + longValue + "\nutf8=" + utf8Value + "\n");
    TvxIniFile direct(file);
    EXPECT_EQ(direct.ReadString("S", "long", ""), longValue.substr(0, 2047));
    EXPECT_EQ(direct.ReadString("S", "utf8", ""), std::string(2046, 'a'));
    EXPECT_EQ(direct.ReadSectionValues("S").at(0).second.size(), 2047u);
    TvxMemIniFile buffered(file);
    EXPECT_EQ(buffered.ReadString("S", "long", ""), longValue);
}

TEST(IniFileTest, LargeFilesParseWholly)
{
    // About 4 MB: 20000 sections of 8 keys, then one line of 1 MB.
    std::string text;
    for (int s = 0; s < 20000; ++s) {
        text += "[Sec" + std::to_string(s) + "]\n";
        for (int k = 0; k < 8; ++k)
            text += "Key" + std::to_string(k) + "=value " + std::to_string(s * 8 + k) + "\n";
    }
    text += "[Last]\nk=" + std::string(1 << 20, 'v') + "\n";
    ASSERT_GT(text.size(), 4000000u);
    TempDir dir;
    const std::string file = dir.Write("big.ini", text);
    TvxMemIniFile ini(file);
    EXPECT_EQ(ini.ReadSections().size(), 20001u);
    EXPECT_EQ(ini.ReadString("sec19999", "key7", "?"), "value 159999");
    EXPECT_EQ(ini.ReadString("Last", "k", "").size(), 1u << 20);
    ini.WriteString("Sec5", "Key3", "changed");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TvxIniFile(file).ReadString("SEC5", "KEY3", "?"), "changed");
    EXPECT_EQ(TvxIniFile(file).ReadString("Sec19999", "Key0", "?"), "value 159992");
}

// The text layer on its own: what parses is what is written back.
TEST(IniFileTest, SerialisedTextParsesToTheSameContent)
{
    const std::vector<std::string> texts = {
        "", "\n", "\r\n", "\r", "[", "]", "[]", "[]\n=\n", "x", "[a\n[b]]\nk=v\r\r",
        std::string("[\0]\n\0=\0\n", 8), "[S]\nk\n=\nk==\n k = = v \n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const IniDocument first(text);
        const std::string written = first.Serialize();
        const IniDocument second(written);
        EXPECT_EQ(second.Serialize(), written);
        EXPECT_EQ(second.SectionNames(), first.SectionNames());
        for (const std::string& s : first.SectionNames())
            EXPECT_EQ(second.SectionValues(s), first.SectionValues(s));
    }
    const IniDocument doc("[S]\nk\n=\nk==\n k = = v \n[a\n[b]]\n");
    EXPECT_EQ(doc.SectionValues("S"), (Values{{"k", "="}}));
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"S", "b]"}));
}

TEST(IniFileTest, SettingsPathFollowsHomeThenEnvironmentThenExecutable)
{
    const char* saved = std::getenv("TALLYVOX_HOME");
    const std::string savedValue = saved ? saved : "";
    const std::string exeFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string();

    SetProgramFolder("");
    ::unsetenv("TALLYVOX_HOME");
    EXPECT_EQ(ProgramFolder(), exeFolder);
    EXPECT_EQ(SettingsPath(), exeFolder + "/Tallyvox.ini");
    ::setenv("TALLYVOX_HOME", "", 1);
    EXPECT_EQ(ProgramFolder(), exeFolder);
    ::setenv("TALLYVOX_HOME", "/srv/tallyvox/", 1);
    EXPECT_EQ(SettingsPath(), "/srv/tallyvox/Tallyvox.ini");
    SetProgramFolder("/home/op/station");
    EXPECT_EQ(ProgramFolder(), "/home/op/station");
    EXPECT_EQ(SettingsPath(), "/home/op/station/Tallyvox.ini");
    SetProgramFolder("/");
    EXPECT_EQ(SettingsPath(), "/Tallyvox.ini");

    SetProgramFolder("");
    if (saved)
        ::setenv("TALLYVOX_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("TALLYVOX_HOME");
}

// ---- where the file cannot simply be replaced ----------------------------------------

namespace {

constexpr uid_t kNobody = 65534;

// Runs check as an unprivileged user, so that folder permissions bind (the
// tests may run as root). True when check returned true.
bool AsUnprivilegedUser(const std::string& folder, const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    if (::chown(folder.c_str(), kNobody, kNobody) != 0)
        return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0)
            return false;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && check();
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(IniFileTest, AFolderThatTakesNoNewFileStillGetsTheSettingsWritten)
{
    for (const Path& path : kPaths) {
        TempDir dir;
        const std::string file = dir.Write("Tallyvox.ini", "[General]\nDefaultStation=WAAA\n");
        ::chmod(file.c_str(), 0644);
        ::chmod(dir.Path().c_str(), 0555);
        EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), [&] {
            auto ini = path.open(file);
            ini->WriteString("General", "DefaultStation", "WBBB");
            ini->WriteString("General", "SecEnb", "True");
            Save(*ini);
            return ReadFile(file) == "[General]\r\nDefaultStation=WBBB\r\nSecEnb=True\r\n";
        })) << path.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
        ::chmod(dir.Path().c_str(), 0755);
    }
}

TEST(IniFileTest, ALinkedSettingsFileStaysALinkAndKeepsItsModeAndGroup)
{
    for (const Path& path : kPaths) {
        TempDir dir;
        std::filesystem::create_directory(dir.File("shared"));
        const std::string real = dir.Write("shared/Tallyvox.ini", "[General]\nDefaultStation=WAAA\n");
        ::chmod(real.c_str(), 0640);
        const gid_t group = ::getegid() == 0 ? 12345 : ::getegid();
        ASSERT_EQ(::chown(real.c_str(), static_cast<uid_t>(-1), group), 0);
        const std::string link = dir.File("Tallyvox.ini");
        std::filesystem::create_symlink("shared/Tallyvox.ini", link);

        auto ini = path.open(link);
        ini->WriteString("General", "DefaultStation", "WBBB");
        Save(*ini);

        EXPECT_TRUE(std::filesystem::is_symlink(link)) << path.name;
        EXPECT_EQ(ReadFile(real), "[General]\r\nDefaultStation=WBBB\r\n") << path.name;
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << path.name;
        EXPECT_EQ(st.st_gid, group) << path.name;
    }
}

TEST(IniFileTest, AFailedWriteIsReportedOnceUntilAWriteSucceeds)
{
    TempDir dir;
    std::vector<std::string> reports;
    SetSettingsWriteFailureHandler([&](const std::string& message) { reports.push_back(message); });
    // A folder in the file's place: nothing can be written there.
    const std::string file = dir.File("Tallyvox.ini");
    std::filesystem::create_directory(file);
    TvxIniFile ini(file);
    ini.WriteString("General", "A", "1");
    ini.WriteString("General", "B", "2");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Unable to save the settings to " + file + ": ", 0), 0u) << reports[0];
    EXPECT_FALSE(TvxMemIniFile(file).UpdateFile());
    EXPECT_EQ(reports.size(), 1u);

    std::filesystem::remove(file);
    ini.WriteString("General", "A", "1");
    EXPECT_EQ(ReadFile(file), "[General]\r\nA=1\r\n");
    std::filesystem::create_directory(dir.File("x"));
    TvxIniFile other(dir.File("x"));
    other.WriteString("General", "A", "1");
    EXPECT_EQ(reports.size(), 2u);
    SetSettingsWriteFailureHandler(nullptr);
}

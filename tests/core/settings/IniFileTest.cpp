/*
 * Checks how INI settings text is read, changed and written back, both by an object that goes to
 * the file on each call and by one that works on a copy until updateFile. Rules common to both run
 * in a loop over kPaths: a file is set up in a temporary folder, changed through IniFileBase,
 * passed to save and then compared byte for byte or opened again. Other tests cover what differs
 * between the two, the bare text layer, and the folder in which the settings file is looked for.
 * Environment variables, the program folder and the write failure handler belong to the whole
 * process, so a test that changes them has to put them back before it ends.
 */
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
using tvx::test::readFile;
using tvx::test::TempDir;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Both access paths, so that each rule is checked on each.
struct Path {
    const char* name;
    // Each call builds a new object, so opening the same file again after save shows what reached
    // the disk and not what the first object still holds in memory.
    std::function<std::unique_ptr<IniFileBase>(const std::string&)> open;
};

// The lambdas return unique_ptr to the derived classes, which converts to the IniFileBase pointer
// that open promises. A further access path added here is run through every loop over kPaths, but
// save must also know how to flush it.
const Path kPaths[] = {
    {"direct", [](const std::string& f) { return std::make_unique<IniFile>(f); }},
    {"buffered", [](const std::string& f) { return std::make_unique<BufferedIniFile>(f); }},
};

// Writes through the object and, for the buffered path, updates the file.
void save(IniFileBase& ini)
{
    // The cast gives null for a direct object, whose writes are already in the file. A failed
    // update is recorded without ending the test, so the comparison that follows still shows what
    // the file holds.
    if (auto* mem = dynamic_cast<BufferedIniFile*>(&ini)) {
        EXPECT_TRUE(mem->updateFile());
    }
}

// Each odd line stands for one parsing rule: blanks around a name or value, an indented key, a
// header with blanks inside and a note behind it. SecEnb comes after the junk lines on purpose, to
// show that junk does not end a section.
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
    // The sample has CR only in its line ends, so removing every CR leaves plain LF text.
    std::erase(lf, '\r');
    const std::string lfFile = dir.write("lf.ini", lf);
    const std::string crlfFile = dir.write("crlf.ini", kSample);
    for (const Path& p : kPaths)
        for (const std::string& f : {lfFile, crlfFile}) {
            SCOPED_TRACE(std::string(p.name) + " " + f);
            const auto ini = p.open(f);
            // The line holds " WXYZ-FM " after the equals sign; the blanks on both sides are
            // dropped on reading. The default "?" differs from the expected text, so a lookup that
            // misses cannot pass.
            EXPECT_EQ(ini->readString("general", "DEFAULTSTATION", "?"), "WXYZ-FM");
            EXPECT_EQ(ini->readInteger("GENERAL", "eventlogmaxsize", 0), 2000);
            EXPECT_TRUE(ini->readBool("General", "SecEnb", false));
            EXPECT_EQ(ini->readColor("colors", "probcartbg", clBlack), clYellow);
            // Names come back in file order with the file's own spelling, although lookups ignore
            // case. "[ Colors ] ; trailing note" gives just "Colors".
            EXPECT_EQ(ini->readSections(), (std::vector<std::string>{"General", "Colors"}));
            EXPECT_EQ(ini->readSectionValues("General"),
                      (Values{{"DefaultStation", "WXYZ-FM"}, {"EventLogMaxSize", "2000"}, {"SecEnb", "yes"}}));
            // Blanks around the name asked for are ignored too, not only those in the file.
            EXPECT_TRUE(ini->sectionExists(" colors "));
            EXPECT_FALSE(ini->sectionExists("Stations"));
            EXPECT_TRUE(ini->valueExists("General", "secenb"));
            // Comments, junk and lines before the first section are no keys.
            EXPECT_FALSE(ini->valueExists("General", "# a comment"));
            // "=no key" has nothing before the equals sign, so it must not turn up as a key with
            // an empty name.
            EXPECT_FALSE(ini->valueExists("General", ""));
            EXPECT_EQ(ini->readString("General", "junk line without equals", "absent"), "absent");
            EXPECT_EQ(ini->readString("", "stray", "absent"), "absent");
        }
}

TEST(IniFileTest, RewritingKeepsOrderCommentsAndJunkAndWritesCrLf)
{
    std::string lf = kSample;
    std::erase(lf, '\r');
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        // Every pass changes the file, so each path gets its own folder and starts from the same
        // text.
        TempDir dir;
        const std::string file = dir.write("Tallyvox.ini", lf);
        const auto ini = p.open(file);
        // The line is built anew, so its indent goes: "  EventLogMaxSize=2000" becomes
        // "EventLogMaxSize=3000". The untouched DefaultStation line keeps its blanks.
        ini->writeInteger("general", "eventlogmaxsize", 3000); // existing key keeps its spelling
        // The new line goes directly below SecEnb, ahead of the blank line that separates the
        // sections, so that blank line still stands before the next header.
        ini->writeBool("General", "OldStyleLogLength", false); // new key after the section's last key
        ini->writeString("MDAudit", "LastTemplate", "Music"); // new section at the end
        // Written after [MDAudit] was added, yet it must land under [Colors]: the place depends on
        // the section, not on the order of calls.
        ini->writeColor("Colors", "ProbCartFG", clNavy);
        save(*ini);
        EXPECT_EQ(readFile(file),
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
    // No final line end, a UTF-8 byte order mark, stray CRs and control bytes
    // (a NUL byte marks a damaged file: see the damaged-file tests).
    const std::string text = std::string("\xEF\xBB\xBF[A]\r\nk=v\r\r\nodd\rline\r\n\r\nnul=a\x01" "b", 33) + "\r\nlast=1";
    TempDir dir;
    const std::string file = dir.write("a.ini", text);
    BufferedIniFile ini(file);
    // The line ends in two CRs and an LF. The CR next to the LF belongs to the line end, the other
    // one is part of the raw line.
    EXPECT_EQ(ini.readString("A", "k", "?"), "v"); // the stray CR is trimmed like a blank
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // "\x01b" would be the single byte 0x1B. The length 3 counts 'a', the control byte and 'b'.
    EXPECT_EQ(ini.readString("A", "nul", "?"), std::string("a\x01" "b", 3));
    EXPECT_EQ(ini.readSections(), std::vector<std::string>{"A"}); // the mark is not part of the name
    ASSERT_TRUE(ini.updateFile());
    // Nothing was changed, yet updateFile still writes, as the last line gains the line end it
    // lacked. Apart from that the bytes are the same, mark and stray CRs included.
    EXPECT_EQ(readFile(file), text + "\r\n");
}

TEST(IniFileTest, BooleansAreReadTolerantlyAndWrittenTrueFalse)
{
    struct Case { const char* text; bool value; };
    // Only "true", "yes" and "1" count as true, in any case and as the whole text: "01", "Y" and
    // "yess" are false.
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
            const std::string file = dir.write("b.ini", std::string("[S]\nk=") + c.text + "\n");
            const auto ini = p.open(file);
            // Reading with both defaults shows that text which is present decides alone. Unknown
            // or empty text is false even when the default is true; only a missing key gives the
            // default.
            EXPECT_EQ(ini->readBool("S", "k", false), c.value);
            EXPECT_EQ(ini->readBool("S", "k", true), c.value);
        }

    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        const std::string file = dir.file(std::string(p.name) + ".ini");
        const auto ini = p.open(file);
        EXPECT_TRUE(ini->readBool("S", "absent", true));
        EXPECT_FALSE(ini->readBool("S", "absent", false));
        ini->writeBool("S", "on", true);
        ini->writeBool("S", "off", false);
        save(*ini);
        EXPECT_EQ(readFile(file), "[S]\r\non=True\r\noff=False\r\n");
        // Each path also reads what the other one wrote, so the two must agree on the format and
        // not merely each with itself.
        for (const Path& q : kPaths) {
            const auto back = q.open(file);
            EXPECT_TRUE(back->readBool("S", "on", false));
            EXPECT_FALSE(back->readBool("S", "off", true));
        }
    }
}

TEST(IniFileTest, IntegersFallBackToTheDefaultWhenUnreadable)
{
    struct Case { const char* text; int value; };
    // None of the readable cases has this value, so a result of -99 can only be the default.
    const int def = -99;
    // Decimal text must fit a signed 32-bit int, while hex may use all 32 bits: "$FFFFFFFF" is the
    // bit pattern of -1, and "$100000000" needs a 33rd bit and gives the default. The lowest int
    // is spelled -2147483647 - 1 because 2147483648 does not fit an int before the minus is
    // applied.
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
            const auto ini = p.open(dir.write("i.ini", std::string("[S]\r\nk=") + c.text + "\r\n"));
            EXPECT_EQ(ini->readInteger("S", "k", def), c.value);
            EXPECT_EQ(ini->readInteger("S", "absent", 1000), 1000);
        }
    IniFile ini(dir.file("w.ini"));
    // The lowest int has no positive counterpart, so a writer that negates first and then prints
    // the digits would overflow here.
    ini.writeInteger("S", "n", -2147483647 - 1);
    EXPECT_EQ(readFile(dir.file("w.ini")), "[S]\r\nn=-2147483648\r\n");
}

TEST(IniFileTest, ColoursAreWrittenByNameOrHexAndReadBack)
{
    struct Case { Color color; const char* written; };
    // A colour with a known name is written by that name, any other as "$" and eight hex digits
    // with leading zeros, so 0x00123456 becomes "$00123456".
    const Case cases[] = {
        {clBlack, "clBlack"},       {clNavy, "clNavy"},         {clRed, "clRed"},
        {clAqua, "clAqua"},         {clYellow, "clYellow"},     {clLime, "clLime"},
        {clWhite, "clWhite"},       {clMoneyGreen, "clMoneyGreen"}, {clMedGray, "clMedGray"},
        {clScrollBar, "clScrollBar"}, {clBtnFace, "clBtnFace"}, {clWindowText, "clWindowText"},
        {clHighlightText, "clHighlightText"}, {clMenuBar, "clMenuBar"},
        {clNone, "clNone"},         {clDefault, "clDefault"},
        {0x00123456, "$00123456"},  {static_cast<Color>(0xFF000019), "$FF000019"}, // system index 25 has no name
        {-1, "$FFFFFFFF"},
    };
    // System colours have 0xFF in the top byte and their index in the lowest one: clBtnFace is
    // index 15, 0x0F. The values are fixed here because files may hold them as plain numbers.
    EXPECT_EQ(clBtnFace, static_cast<Color>(0xFF00000F));
    EXPECT_EQ(clBackground, static_cast<Color>(0xFF000001));
    // Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB order.
    EXPECT_EQ(clRed, 0x0000FF);
    EXPECT_EQ(clBlue, 0xFF0000);
    TempDir dir;
    for (const Path& p : kPaths)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + c.written);
            // The name is made from the path and the written text, so each case begins without a
            // file and the exact comparison below sees one entry only.
            const std::string file = dir.file(std::string(p.name) + c.written + ".ini");
            const auto ini = p.open(file);
            ini->writeColor("Colors", "c", c.color);
            save(*ini);
            EXPECT_EQ(readFile(file), std::string("[Colors]\r\nc=") + c.written + "\r\n");
            // clGreen is not among the cases, so getting the colour back proves that the text was
            // understood and the default not used.
            EXPECT_EQ(p.open(file)->readColor("Colors", "c", clGreen), c.color);
        }

    struct Read { const char* text; Color color; };
    // Here clGreen means that the default was used. Names must match as a whole, so "clNavyBlue"
    // and "navy" fail. Signed decimals are accepted: -16777201 is 0xFF00000F as 32 bits, which is
    // clBtnFace.
    const Read reads[] = {
        {"CLNAVY", clNavy}, {"clbtnface", clBtnFace}, {"$000000FF", clRed}, {"$ff", clRed},
        {"255", clRed}, {"-16777201", clBtnFace}, {"clNavyBlue", clGreen}, {"", clGreen},
        {"$1FFFFFFFF", clGreen}, {"navy", clGreen},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        IniFile ini(dir.write("r.ini", std::string("[Colors]\nc=") + r.text + "\n"));
        EXPECT_EQ(ini.readColor("Colors", "c", clGreen), r.color);
    }
}

TEST(IniFileTest, DuplicateKeysAndSectionsTheFirstCounts)
{
    // Two kinds of duplicate: K repeats k within the first section, and [s] repeats [S] further
    // down with a key of its own.
    const char* const text =
        "[S]\r\nk=first\r\nK=second\r\nother=1\r\n"
        "[T]\r\nx=1\r\n"
        "[s]\r\nk=third\r\nlate=1\r\n";
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        const std::string file = dir.write("d.ini", text);
        const auto ini = p.open(file);
        EXPECT_EQ(ini->readString("S", "k", "?"), "first");
        // A repeated key is listed once, under the spelling of its first line.
        EXPECT_EQ(ini->readSection("S"), (std::vector<std::string>{"k", "other"}));
        EXPECT_EQ(ini->readSections(), (std::vector<std::string>{"S", "T"}));
        EXPECT_FALSE(ini->valueExists("S", "late")); // only the first section of a name is read

        // Only the first matching line changes, and it keeps its spelling "k" although "K" was
        // asked for. The later duplicates stay in the file as they were.
        ini->writeString("S", "K", "new");
        save(*ini);
        EXPECT_EQ(readFile(file),
                  "[S]\r\nk=new\r\nK=second\r\nother=1\r\n[T]\r\nx=1\r\n[s]\r\nk=third\r\nlate=1\r\n");
        EXPECT_EQ(p.open(file)->readString("S", "k", "?"), "new");

        // A deleted key does not come back with an older duplicate's value.
        ini->deleteKey("s", "k");
        // Removing just "k=new" would let "K=second" become the first match and bring an old value
        // back, so the whole set of matching lines in the section has to go.
        EXPECT_FALSE(ini->valueExists("S", "k"));
        // Erasing a section erases every copy of it.
        ini->eraseSection("S");
        EXPECT_FALSE(ini->sectionExists("S"));
        save(*ini);
        EXPECT_EQ(readFile(file), "[T]\r\nx=1\r\n");
    }
}

TEST(IniFileTest, NamesAndValuesThatWouldBreakTheFileAreNotWrittenAsSuch)
{
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        const std::string file = dir.write("n.ini", "[S]\r\nk=1\r\n");
        const auto ini = p.open(file);
        // A line break in a value cannot start a new key or section.
        ini->writeString("S", "k", "two\r\n[Evil]\r\nx=1");
        // Blanks around a key are dropped before writing, but those of the value go to the file as
        // given. They vanish only when the value is read, which is why the file shows " padded "
        // and readString gives "padded".
        ini->writeString("S", " spaced ", " padded ");
        // Each of these would read back as something else: "a=b" with the value "bad" gives the
        // line "a=b=bad", which is key "a"; ";c" and "#c" give comments; "[x]" gives a header.
        // Such a write is dropped, not repaired.
        for (const char* key : {"a=b", "", "  ", "[x]", "[x", ";c", "#c", "a\nb"})
            ini->writeString("S", key, "bad");
        // A line break in a section name drops the whole write, unlike one in a value, where the
        // text before the break is kept.
        ini->writeString("Bad\nSection", "k", "bad");
        save(*ini);
        EXPECT_EQ(readFile(file), "[S]\r\nk=two\r\nspaced= padded \r\n");
        const auto back = p.open(file);
        EXPECT_EQ(back->readString("S", "k", "?"), "two");
        EXPECT_EQ(back->readString("S", "spaced", "?"), "padded");
        EXPECT_FALSE(back->sectionExists("Evil"));
    }
}

// Found by fuzzing: a key read from the file that holds a lone CR must stay
// writable; the write used to be refused and the old value kept.
TEST(IniFileTest, EveryKeyReadFromTheFileCanBeWritten)
{
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        // A lone CR does not end a line, so this text has two lines. The first is the header
        // "[Cart Masks]" with "\r[x" as trailing text, the second one key with CRs inside its
        // name.
        const std::string file = dir.write("cr.ini", "[Cart Masks]\r[x\nNa\xe9\rsal]\rks1=1???\n");
        const auto ini = p.open(file);
        const std::vector<std::string> keys = ini->readSection("Cart Masks");
        ASSERT_EQ(keys, std::vector<std::string>{"Na\xe9\rsal]\rks1"});
        ini->writeString("Cart Masks", keys[0], "2???");
        save(*ini);
        EXPECT_EQ(p.open(file)->readString("Cart Masks", keys[0], "?"), "2???");
        // The inner CRs and the byte 0xE9, which is not valid UTF-8 here, pass through unchanged;
        // only the line ends become CR LF.
        EXPECT_EQ(readFile(file), "[Cart Masks]\r[x\r\nNa\xe9\rsal]\rks1=2???\r\n");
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
        const std::string file = dir.write("b.ini", text);
        const auto ini = p.open(file);
        // "[k=1" has no closing bracket, so it is no header and counts as an ordinary key line.
        EXPECT_EQ(ini->readString("S", "[k", "?"), "1");
        // The line would become "[k=a]", a header. The refusal goes by the key alone: a key that
        // starts with a bracket is not written whatever its value.
        ini->writeString("S", "[k", "a]");
        save(*ini);
        EXPECT_EQ(readFile(file), text);
        EXPECT_EQ(p.open(file)->readSections(), std::vector<std::string>{"S"});
        // Deleting stays allowed, since taking a line away cannot create a header. The name is
        // matched without regard to case here as well.
        ini->deleteKey("S", "[K");
        save(*ini);
        EXPECT_EQ(readFile(file), "[S]\r\nnext=2\r\n");
    }
}

TEST(IniFileTest, DirectPathGoesToTheFileOnEveryReadAndWrite)
{
    TempDir dir;
    const std::string file = dir.file("Tallyvox.ini");
    // One object serves the whole test, so anything it remembered between calls would show up as a
    // stale result.
    IniFile ini(file);
    EXPECT_EQ(ini.readString("General", "DefaultStation", "Unknown Station"), "Unknown Station");
    EXPECT_FALSE(std::filesystem::exists(file)); // reads do not create the file
    ini.deleteKey("General", "DefaultStation");
    ini.eraseSection("General");
    EXPECT_FALSE(std::filesystem::exists(file)); // nor do removals of what is not there

    ini.writeString("General", "DefaultStation", "KABC");
    EXPECT_EQ(readFile(file), "[General]\r\nDefaultStation=KABC\r\n");
    dir.write("Tallyvox.ini", "[General]\nDefaultStation=Changed outside\n");
    // The file was replaced behind the object's back, and the very next read must show the new
    // text.
    EXPECT_EQ(ini.readString("General", "DefaultStation", "?"), "Changed outside");
    ini.deleteKey("General", "DefaultStation");
    // Removing the last key leaves the empty section's header behind; only eraseSection removes
    // that.
    EXPECT_EQ(readFile(file), "[General]\r\n");
    ini.eraseSection("general");
    // With its last section gone the file is empty but still exists.
    EXPECT_EQ(readFile(file), "");
    // No temporary files are left beside the settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(IniFileTest, BufferedPathWritesOnlyOnUpdate)
{
    TempDir dir;
    const std::string original = "[General]\nSecEnb=False\n";
    const std::string file = dir.write("Tallyvox.ini", original);
    {
        // The inner block destroys the object before the file is checked again, which shows that
        // the destructor does not write pending changes.
        BufferedIniFile ini(file);
        ini.writeBool("General", "SecEnb", true);
        ini.writeString("Stations", "Count", "1");
        ini.eraseSection("General");
        // Reads on the same object see its own pending changes, though the file does not have them
        // yet.
        EXPECT_TRUE(ini.readString("Stations", "Count", "") == "1");
        EXPECT_FALSE(ini.sectionExists("General"));
        // Even the LF line ends are still there, so the file has not been rewritten at all.
        EXPECT_EQ(readFile(file), original);
    } // discarded without UpdateFile
    EXPECT_EQ(readFile(file), original);

    // A later buffered object sees what an earlier one wrote.
    {
        BufferedIniFile first(file);
        first.writeInteger("Cart Masks", "Count", 2);
        ASSERT_TRUE(first.updateFile());
    }
    BufferedIniFile second(file);
    EXPECT_EQ(second.readInteger("Cart Masks", "Count", 0), 2);
    // The buffered copy does not see changes made after it was read.
    IniFile(file).writeInteger("Cart Masks", "Count", 5);
    // The file now says 5, but this object still answers from its copy. Calling updateFile on such
    // an object would be a way to lose the newer value, so buffered objects are best kept
    // short-lived.
    EXPECT_EQ(second.readInteger("Cart Masks", "Count", 0), 2);
}

TEST(IniFileTest, MissingFileReadsAsDefaultsAndTheFirstWriteCreatesIt)
{
    TempDir dir;
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        // One name per path, so that the second pass also begins without a file.
        const std::string file = dir.file(std::string(p.name) + ".ini");
        const auto ini = p.open(file);
        EXPECT_EQ(ini->readString("General", "SecPwd", "none"), "none");
        EXPECT_EQ(ini->readInteger("General", "EventLogMaxSize", 1000), 1000);
        EXPECT_EQ(ini->readColor("Colors", "DirectiveBG", clBtnFace), clBtnFace);
        EXPECT_TRUE(ini->readSections().empty());
        EXPECT_TRUE(ini->readSection("General").empty());
        ini->writeInteger("General", "EventLogDetail", 2);
        save(*ini);
        EXPECT_EQ(readFile(file), "[General]\r\nEventLogDetail=2\r\n");
    }
    // A folder that does not exist: the write fails quietly.
    IniFile direct(dir.file("no/such/Tallyvox.ini"));
    // A direct write returns nothing, so the caller learns of a failure only through the handler
    // set with setSettingsWriteFailureHandler. The missing folders are not created.
    direct.writeBool("General", "SecEnb", true);
    EXPECT_TRUE(direct.readBool("General", "SecEnb", true));
    BufferedIniFile buffered(dir.file("no/such/Tallyvox.ini"));
    buffered.writeBool("General", "SecEnb", true);
    EXPECT_FALSE(buffered.updateFile());
}

// A file that is there but cannot be read must not be replaced by a file that
// holds only the last write. (A file that is only too large is damaged, not
// unreadable: see the damaged settings file tests.)
TEST(IniFileTest, UnreadableFileReadsAsDefaultsAndIsNeverOverwritten)
{
    TempDir dir;
    // A folder under the settings file's name exists but cannot be read as a file. Unlike
    // permission bits, this also holds when the tests run as root.
    const std::string folderInTheWay = dir.file("folder.ini");
    std::filesystem::create_directory(folderInTheWay);
    IniFile direct(folderInTheWay);
    EXPECT_FALSE(direct.readBool("General", "SecEnb", false));
    direct.writeBool("General", "SecEnb", false);
    direct.eraseSection("General");
    BufferedIniFile buffered(folderInTheWay);
    EXPECT_FALSE(buffered.sectionExists("General"));
    buffered.writeBool("General", "SecEnb", false);
    // The object started out empty because reading failed, so writing it out would replace unknown
    // content with a single key. It has to refuse and report false.
    EXPECT_FALSE(buffered.updateFile());
    EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay));
}

// The layer never writes a file that it would then refuse to read.
TEST(IniFileTest, ChangesThatWouldMakeTheFileTooLargeAreNotWritten)
{
    TempDir dir;
    const std::string original = "[General]\r\nSecEnb=True\r\n";
    const std::string file = dir.write("Tallyvox.ini", original);
    // The value alone is as long as the largest allowed file, so with the header and key added the
    // text is certain to exceed the limit.
    const std::string huge(IniFileBase::MaxFileSize, 'x');
    BufferedIniFile buffered(file);
    buffered.writeString("General", "Huge", huge);
    EXPECT_FALSE(buffered.updateFile());
    IniFile direct(file);
    direct.writeString("General", "Huge", huge);
    EXPECT_EQ(readFile(file), original);
    // After the refused write the old settings can still be read through the same object.
    EXPECT_TRUE(direct.readBool("General", "SecEnb", false));
}

TEST(IniFileTest, DirectReadsCutLongValuesBufferedReadsDoNot)
{
    TempDir dir;
    const std::string longValue(3000, 'x');
    // A two-byte character across the limit is left out whole.
    const std::string utf8Value = std::string(2046, 'a') + "\xC3\xA9" + "tail";
    const std::string file = dir.write("long.ini", "[S]\nlong=" + longValue + "\nutf8=" + utf8Value + "\n");
    IniFile direct(file);
    EXPECT_EQ(direct.readString("S", "long", ""), longValue.substr(0, 2047));
    // The limit is 2047 bytes. The 2046 letters leave room for one byte, but the next character
    // takes two, so the cut moves back to 2046 and does not leave half a character.
    EXPECT_EQ(direct.readString("S", "utf8", ""), std::string(2046, 'a'));
    // Listing a whole section applies the same limit as reading a single key.
    EXPECT_EQ(direct.readSectionValues("S").at(0).second.size(), 2047u);
    BufferedIniFile buffered(file);
    EXPECT_EQ(buffered.readString("S", "long", ""), longValue);
}

TEST(IniFileTest, LargeFilesParseWholly)
{
    // About 4 MB: 20000 sections of 8 keys, then one line of 1 MB.
    std::string text;
    // The number in each value is s * 8 + k, so it is unique: section 19999 with key 7 gives
    // 159999, and with key 0 it gives 159992.
    for (int s = 0; s < 20000; ++s) {
        text += "[Sec" + std::to_string(s) + "]\n";
        for (int k = 0; k < 8; ++k)
            text += "Key" + std::to_string(k) + "=value " + std::to_string(s * 8 + k) + "\n";
    }
    text += "[Last]\nk=" + std::string(1 << 20, 'v') + "\n";
    ASSERT_GT(text.size(), 4000000u);
    TempDir dir;
    const std::string file = dir.write("big.ini", text);
    BufferedIniFile ini(file);
    EXPECT_EQ(ini.readSections().size(), 20001u);
    EXPECT_EQ(ini.readString("sec19999", "key7", "?"), "value 159999");
    EXPECT_EQ(ini.readString("Last", "k", "").size(), 1u << 20);
    // The change is made near the start and then checked both there and far down the file, so a
    // rewrite that lost the rest would be noticed.
    ini.writeString("Sec5", "Key3", "changed");
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(IniFile(file).readString("SEC5", "KEY3", "?"), "changed");
    EXPECT_EQ(IniFile(file).readString("Sec19999", "Key0", "?"), "value 159992");
}

// The text layer on its own: what parses is what is written back.
TEST(IniFileTest, SerialisedTextParsesToTheSameContent)
{
    // The text with NUL bytes is built with an explicit length of 8, as it would otherwise end at
    // the first NUL.
    const std::vector<std::string> texts = {
        "", "\n", "\r\n", "\r", "[", "]", "[]", "[]\n=\n", "x", "[a\n[b]]\nk=v\r\r",
        std::string("[\0]\n\0=\0\n", 8), "[S]\nk\n=\nk==\n k = = v \n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const IniDocument first(text);
        const std::string written = first.serialize();
        const IniDocument second(written);
        // The output is compared with a second round and not with the input, because the first
        // round may change line ends. From then on the text must stay the same.
        EXPECT_EQ(second.serialize(), written);
        EXPECT_EQ(second.sectionNames(), first.sectionNames());
        for (const std::string& s : first.sectionNames())
            EXPECT_EQ(second.sectionValues(s), first.sectionValues(s));
    }
    const IniDocument doc("[S]\nk\n=\nk==\n k = = v \n[a\n[b]]\n");
    // "k" without an equals sign is junk and "=" has no name. "k==" is cut at the first equals
    // sign, giving key "k" with the value "=". The last line is a duplicate of "k" and does not
    // count.
    EXPECT_EQ(doc.sectionValues("S"), (Values{{"k", "="}}));
    // "[a" lacks the closing bracket and is no header, while "[b]]" keeps its inner bracket and
    // names the section "b]".
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"S", "b]"}));
}

TEST(IniFileTest, SettingsPathFollowsHomeThenEnvironmentThenExecutable)
{
    const char* saved = std::getenv("TALLYVOX_HOME");
    // The text is copied because the pointer from getenv may no longer be valid once the variable
    // is changed below. The pointer itself then serves only to tell unset from empty.
    const std::string savedValue = saved ? saved : "";
    const std::string exeFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string();

    // An empty folder clears any earlier choice, so the lookup falls through to the environment
    // and then to the executable's folder.
    setProgramFolder("");
    ::unsetenv("TALLYVOX_HOME");
    EXPECT_EQ(programFolder(), exeFolder);
    EXPECT_EQ(settingsPath(), exeFolder + "/Tallyvox.ini");
    ::setenv("TALLYVOX_HOME", "", 1);
    // A variable that is set but empty counts as not set.
    EXPECT_EQ(programFolder(), exeFolder);
    ::setenv("TALLYVOX_HOME", "/srv/tallyvox/", 1);
    EXPECT_EQ(settingsPath(), "/srv/tallyvox/Tallyvox.ini");
    setProgramFolder("/home/op/station");
    // The variable still holds /srv/tallyvox/ at this point, so this shows that the folder set by
    // the program wins.
    EXPECT_EQ(programFolder(), "/home/op/station");
    EXPECT_EQ(settingsPath(), "/home/op/station/Tallyvox.ini");
    setProgramFolder("/");
    // Neither the root folder nor a trailing slash may lead to a double slash in the path.
    EXPECT_EQ(settingsPath(), "/Tallyvox.ini");

    setProgramFolder("");
    if (saved)
        ::setenv("TALLYVOX_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("TALLYVOX_HOME");
}

// ---- where the file cannot simply be replaced ----------------------------------------

namespace {

// Used as both user id and group id.
constexpr uid_t kNobody = 65534;

// Runs check as an unprivileged user, so that folder permissions bind (the
// tests may run as root). True when check returned true.
bool asUnprivilegedUser(const std::string& folder, const std::function<bool()>& check)
{
    // Without root, permissions already bind, so check can run in this process.
    if (::geteuid() != 0)
        return check();
    if (::chown(folder.c_str(), kNobody, kNobody) != 0)
        return false;
    // The unprivileged user must own the files to be able to write them. lchown changes a link
    // itself and not its target; entries in subfolders are not touched.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0)
            return false;
    // Root rights given up with setuid cannot be regained, so this happens in a child and the test
    // process keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: after setuid the process no longer has the right to do
        // it.
        const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && check();
        // Leaves without running destructors or exit handlers, so the child does not clean up
        // objects that the parent still uses.
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    // Only the exit status comes back from the child, so check must put its verdict in its return
    // value. A failed fork or a child ended by a signal counts as false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(IniFileTest, AFolderThatTakesNoNewFileStillGetsTheSettingsWritten)
{
    for (const Path& path : kPaths) {
        TempDir dir;
        const std::string file = dir.write("Tallyvox.ini", "[General]\nDefaultStation=WAAA\n");
        ::chmod(file.c_str(), 0644);
        ::chmod(dir.Path().c_str(), 0555);
        // Mode 0555 stops even the owner from creating a temporary file in the folder, while the
        // settings file itself stays writable. The new text therefore has to go into the existing
        // file.
        EXPECT_TRUE(asUnprivilegedUser(dir.Path(), [&] {
            auto ini = path.open(file);
            ini->writeString("General", "DefaultStation", "WBBB");
            ini->writeString("General", "SecEnb", "True");
            save(*ini);
            // Compared inside the check, because an expectation that fails in a forked child is
            // not counted in the parent.
            return readFile(file) == "[General]\r\nDefaultStation=WBBB\r\nSecEnb=True\r\n";
        })) << path.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
        ::chmod(dir.Path().c_str(), 0755);
    }
}

TEST(IniFileTest, ALinkedSettingsFileStaysALinkAndKeepsItsModeAndGroup)
{
    for (const Path& path : kPaths) {
        TempDir dir;
        std::filesystem::create_directory(dir.file("shared"));
        const std::string real = dir.write("shared/Tallyvox.ini", "[General]\nDefaultStation=WAAA\n");
        ::chmod(real.c_str(), 0640);
        // As root, a foreign group id makes it visible if a rewrite creates a new file with the
        // process's own group. Other users may only assign groups they belong to, so their own is
        // used.
        const gid_t group = ::getegid() == 0 ? 12345 : ::getegid();
        // An owner of -1 leaves the owner as it is.
        ASSERT_EQ(::chown(real.c_str(), static_cast<uid_t>(-1), group), 0);
        const std::string link = dir.file("Tallyvox.ini");
        // The target is relative and counts from the link's folder, not from the current
        // directory, so the code has to resolve it that way.
        std::filesystem::create_symlink("shared/Tallyvox.ini", link);

        auto ini = path.open(link);
        ini->writeString("General", "DefaultStation", "WBBB");
        save(*ini);

        // Replacing the path itself would turn the link into an ordinary file and leave the old
        // text in the shared one.
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << path.name;
        EXPECT_EQ(readFile(real), "[General]\r\nDefaultStation=WBBB\r\n") << path.name;
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        // The mask removes the file type bits and keeps the permissions along with the set-id and
        // sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << path.name;
        EXPECT_EQ(st.st_gid, group) << path.name;
    }
}

TEST(IniFileTest, AFailedWriteIsReportedOnceUntilAWriteSucceeds)
{
    TempDir dir;
    std::vector<std::string> reports;
    // The handler is shared by the whole process and refers to the local vector, so it is taken
    // out again at the end of the test.
    setSettingsWriteFailureHandler([&](const std::string& message) { reports.push_back(message); });
    // A folder in the file's place: nothing can be written there.
    const std::string file = dir.file("Tallyvox.ini");
    std::filesystem::create_directory(file);
    IniFile ini(file);
    ini.writeString("General", "A", "1");
    ini.writeString("General", "B", "2");
    ASSERT_EQ(reports.size(), 1u);
    // rfind with position 0 tests for a prefix. The reason after the colon comes from the system
    // and is not compared.
    EXPECT_EQ(reports[0].rfind("Unable to save the settings to " + file + ": ", 0), 0u) << reports[0];
    // Another object of the other kind fails on the same file and adds no report, so the "already
    // reported" state is not kept per object.
    EXPECT_FALSE(BufferedIniFile(file).updateFile());
    EXPECT_EQ(reports.size(), 1u);

    std::filesystem::remove(file);
    // This write succeeds and ends the silence, so the next failure is reported again and brings
    // the count to 2.
    ini.writeString("General", "A", "1");
    EXPECT_EQ(readFile(file), "[General]\r\nA=1\r\n");
    std::filesystem::create_directory(dir.file("x"));
    IniFile other(dir.file("x"));
    other.writeString("General", "A", "1");
    EXPECT_EQ(reports.size(), 2u);
    setSettingsWriteFailureHandler(nullptr);
}

namespace tvx {
namespace {

// Without --home or $TALLYVOX_HOME an installed program keeps its folder in
// the user's data folder: $XDG_DATA_HOME/Tallyvox, else ~/.local/share/Tallyvox.
TEST(ProgramFolder, UserDataFolderFollowsXdgThenHome)
{
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the pointers that getenv returned.
    const std::string savedData = oldData ? oldData : "", savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/ops", 1);
    ::setenv("XDG_DATA_HOME", "/data/ops/", 1);
    EXPECT_EQ(userDataFolder(), "/data/ops/Tallyvox");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative path in the variable is treated as if it were not set, so the result comes from
    // HOME.
    EXPECT_EQ(userDataFolder(), "/home/ops/.local/share/Tallyvox");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(userDataFolder(), "/home/ops/.local/share/Tallyvox");
    // A variable that was unset is removed again, not set to an empty string, so later tests find
    // the environment as it was.
    oldData ? ::setenv("XDG_DATA_HOME", savedData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

} // namespace
} // namespace tvx

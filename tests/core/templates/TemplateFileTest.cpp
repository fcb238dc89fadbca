/*
 * Checks reading and writing of the template file and the changes made to the array in memory. The
 * file is a 260 byte header followed by records of fixed size, 94 bytes each in version 2; version
 * 1 files are converted while they are read. Loading sorts the array, saving writes it in the
 * order it has, and an absent array means something other than an empty one. The tests build files
 * byte by byte, then compare the result, message, array and events. For failures they also check
 * what is left behind: the old array after a refused load, the old file after a failed save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

#include "TestFiles.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/TemplateFile.h"
#include "templates/TemplateFixtures.h"

namespace tvx {
namespace {

using test::nameOf;
using test::RawTemplate;
using test::TempDir;
using test::makeTemplate;

// Gathers the three results of a load, so that a test can check them together. An array without a
// value means that none exists, which differs from an empty one.
struct Loaded {
    bool ok = false;
    std::string message;
    std::optional<TemplateArray> array;
};

// The second argument is the array the caller holds before the load. No engine is passed, so
// loading must also work without anyone to receive events.
Loaded load(const std::string& path, std::optional<TemplateArray> before = std::nullopt)
{
    Loaded l;
    l.array = std::move(before);
    l.ok = loadTemplateFile(nullptr, l.array, path, l.message);
    return l;
}

std::vector<std::string> names(const TemplateArray& a)
{
    std::vector<std::string> n;
    for (const auto& r : a)
        n.push_back(nameOf(r));
    return n;
}

// ---- load -------------------------------------------------------------

TEST(loadTemplateFile, RefusesFilesItCannotUseAndKeepsTheArray)
{
    TempDir dir;
    const std::string missing = dir.file("vxAudit.afb");
    const std::string empty = dir.write("empty.afb", "");
    // One byte less than the 260 of a full header, the closest a file can come and still be
    // refused as too short.
    const std::string shortHeader = dir.write("short.afb", test::templateHeader(2).substr(0, 259));
    // A readable record follows the header, so the refusal can rest on the version alone.
    const std::string v3 = dir.write("v3.afb", test::templateHeader(3) + test::templateV2Bytes({"x"}));
    const std::string v0 = dir.write("v0.afb", test::templateHeader(0));
    const std::string negative = dir.write("neg.afb", test::templateHeader(-1));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, "Unable to open the template file: " + missing},
        {dir.Path(), "Unable to open the template file: " + dir.Path() + " (a folder, not a regular file)"},
        {empty, "File length of " + empty + " is zero."},
        {shortHeader, "Failed to read template file header. [ " + shortHeader + " ]"},
        {v3, "Unkown template file version: 3"},
        {v0, "Unkown template file version: 0"},
        {negative, "Unkown template file version: -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The array is filled beforehand to show that these refusals come before it is touched.
        const Loaded l = load(c.path, TemplateArray{makeTemplate("Kept")});
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.message, c.message);
        ASSERT_TRUE(l.array.has_value());
        EXPECT_EQ(names(*l.array), std::vector<std::string>{"Kept"});
    }
    // Where there was no array, a refused load doesn't create one.
    EXPECT_FALSE(load(missing).array.has_value());
}

TEST(loadTemplateFile, HeaderOnlyGivesAnEmptyArray)
{
    TempDir dir;
    const std::string path = dir.write("vxAudit.afb", test::templateHeader(2));
    const Loaded l = load(path, TemplateArray{makeTemplate("Old")});
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.message, "Load of template file " + path + " successful. Records: 0");
    // The old record is gone, and the array exists but is empty. The difference matters later: an
    // empty array can be saved, an absent one is refused.
    ASSERT_TRUE(l.array.has_value());
    EXPECT_TRUE(l.array->empty());
}

TEST(loadTemplateFile, ReadsWholeRecordsSortsThemAndIgnoresTrailingBytes)
{
    TempDir dir;
    // The records are out of name order, and one status bit lies above 32 bits, so a narrower
    // field would lose it. The 10 bytes at the end are too few for another record.
    const std::string bytes = test::templateFileV2({{"rock", 1, 1ull << 38, 2, "rvB", "Music"},
                                                    {"News", 2, 2, 4, "rvA", ""},
                                                    {"Ads", 0x7FFFFF, 3, 0x1FE, "", "Spots"}}) +
                              std::string(10, '\x7F');
    // 260 + 282 + 10 = 552 bytes. The 292 after the header hold three whole records with 10 left
    // over, so the count is rounded down to 3.
    ASSERT_EQ(bytes.size(), 260u + 94 * 3 + 10);
    const std::string path = dir.write("vxAudit.afb", bytes);
    const Loaded l = load(path);
    ASSERT_TRUE(l.ok) << l.message;
    EXPECT_EQ(l.message, "Load of template file " + path + " successful. Records: 3");
    ASSERT_EQ(names(*l.array), (std::vector<std::string>{"Ads", "News", "rock"}));
    const TemplateRecord& rock = (*l.array)[2];
    // Bit 38 of the raw value stands for element 38 of the set.
    EXPECT_TRUE(rock.StatusTypes.contains(38));
    EXPECT_EQ(rock.DataView.text(), "rvB");
    EXPECT_EQ(rock.CartMask.text(), "Music");
    EXPECT_EQ((*l.array)[0].Channels.raw(), 0x1FEu);
}

TEST(loadTemplateFile, ConvertsVersionOneFiles)
{
    TempDir dir;
    const std::string bytes = test::templateHeader(1) +
                              test::templateV1Bytes({"Second", 5, 0x80000001u, 6, "rvB", "Cart"}) +
                              test::templateV1Bytes({"First", 7, 0xC0000000u, 8, "rvA", ""}) + std::string(50, 'x');
    const std::string path = dir.write("vxAudit.afb", bytes);
    const Loaded l = load(path);
    ASSERT_TRUE(l.ok) << l.message;
    EXPECT_EQ(l.message, "Converted template file v1 to v2. [ " + path + " ] Records: 2");
    ASSERT_EQ(names(*l.array), (std::vector<std::string>{"First", "Second"}));
    // The top bit of the old 32-bit status is dropped: 0xC0000000 becomes 0x40000000, and
    // 0x80000001 becomes 1 in the other record. The other bits keep their places.
    EXPECT_EQ((*l.array)[0].StatusTypes.raw(), 0x40000000u);
    EXPECT_EQ((*l.array)[1].StatusTypes.raw(), 1u);
    EXPECT_EQ((*l.array)[1].CartMask.text(), "Cart");
    // The load does not rewrite the file.
    EXPECT_EQ(test::readFile(path), bytes);
}

TEST(loadTemplateFile, FiresBeginAndProgressButNoEndOnSuccess)
{
    TempDir dir;
    const std::string path = dir.write("vxAudit.afb", test::templateFileV2({{"a"}, {"b"}, {"c"}}));
    AuditEngine audit;
    std::vector<std::string> events;
    audit.OnTemplateLoadBegin = [&](AuditEngine* s, int p, const std::string& f) {
        EXPECT_EQ(s, &audit);
        // The path differs from run to run, so it is replaced by a fixed word once it is known to
        // be right.
        events.push_back("begin " + std::to_string(p) + " " + (f == path ? "file" : f));
    };
    audit.OnTemplateLoadProgress = [&](AuditEngine*, int p) { events.push_back(std::to_string(p)); };
    audit.OnTemplateLoadEnd = [&](AuditEngine*, int, bool) { events.push_back("end"); };
    std::optional<TemplateArray> array;
    std::string message;
    ASSERT_TRUE(loadTemplateFile(&audit, array, path, message));
    // The percentage is the number of records read times 100 over the total, rounded down: 1 of 3
    // gives 33 and 2 of 3 gives 66. A listener learns of success from the 100 and must not wait
    // for the end event, which a failure does fire.
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0 file", "33", "66", "100"}));
}

TEST(loadTemplateFile, FailureMidwayKeepsTheRecordsReadAndFiresEnd)
{
    TempDir dir;
    const std::string v2 = dir.write("v2.afb", test::templateFileV2({{"c"}, {"b"}, {"a"}, {"d"}}));
    const std::string v1 = dir.write("v1.afb", test::templateHeader(1) + test::templateV1Bytes({"c"}) +
                                                   test::templateV1Bytes({"b"}) + test::templateV1Bytes({"a"}) +
                                                   test::templateV1Bytes({"d"}));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {v2, "Template load failed. Error: read error"},
        {v1, "Template conversion failed. Error: read error Unable convert template file v1 to v2. [ " + v1 + " ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        AuditEngine audit;
        std::vector<std::string> ends;
        // The second record's progress stands in for a read that fails there.
        audit.OnTemplateLoadProgress = [](AuditEngine*, int percent) {
            // With four records, 50 percent is reported after the second. The exception leaves the
            // handler inside the loader, which has to catch it and turn its text into the message.
            if (percent == 50)
                throw std::runtime_error("read error");
        };
        audit.OnTemplateLoadEnd = [&](AuditEngine*, int p, bool ok) {
            ends.push_back(std::to_string(p) + (ok ? " ok" : " failed"));
        };
        // Unlike the refusals at the header, a failure among the records comes after the old array
        // has been given up, so "Old" isn't there at the end.
        std::optional<TemplateArray> array = TemplateArray{makeTemplate("Old")};
        std::string message;
        EXPECT_FALSE(loadTemplateFile(&audit, array, c.path, message));
        EXPECT_EQ(message, c.message);
        // The end event comes once, with the last percentage reached.
        EXPECT_EQ(ends, std::vector<std::string>{"50 failed"});
        ASSERT_TRUE(array.has_value());
        // The two records stay in file order, "c" before "b", because sorting comes only after the
        // last record. After a failed load the array can't be taken as sorted.
        EXPECT_EQ(names(*array), (std::vector<std::string>{"c", "b"}));
    }
}

// ---- save -------------------------------------------------------------

struct Saved {
    bool ok = false;
    std::string message;
};

// No engine is passed here either. The array may be absent, a case the function has to refuse.
Saved save(const std::optional<TemplateArray>& array, const std::string& path)
{
    Saved s;
    s.ok = saveTemplateFile(nullptr, array, path, s.message);
    return s;
}

TEST(saveTemplateFile, WritesTheHeaderAndRecordsInArrayOrder)
{
    TempDir dir;
    const std::string path = dir.file("vxAudit.afb");
    // The names are in reverse order on purpose: the file must show that saving doesn't sort. Bit
    // 39 checks that the status is written in more than 32 bits.
    const std::optional<TemplateArray> array = TemplateArray{
        makeTemplateRecord("Zed", TransactionTypeSet::fromRaw(3), StatusSet::fromRaw(1ull << 39), ChannelSet::fromRaw(6), "rvZ", "Music"),
        makeTemplateRecord("Ann", TransactionTypeSet::fromRaw(1), StatusSet::fromRaw(2), ChannelSet::fromRaw(2), "", "")};
    const Saved s = save(array, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(s.message, "2 records written.");
    const std::string bytes = test::readFile(path);
    // 260 for the header and 2 times 94 for the records.
    EXPECT_EQ(bytes.size(), 448u);
    EXPECT_EQ(bytes, test::templateFileV2({{"Zed", 3, 1ull << 39, 6, "rvZ", "Music"}, {"Ann", 1, 2, 2, "", ""}}));

    const Loaded l = load(path);
    ASSERT_TRUE(l.ok);
    // Loading sorts, so "Ann" comes first and the expected array has the two records exchanged.
    EXPECT_EQ(*l.array, (TemplateArray{(*array)[1], (*array)[0]}));
}

TEST(saveTemplateFile, CountsWithThousandsSeparatorsAndCutsALongerOldFile)
{
    TempDir dir;
    // The old file has room for 2000 records and 7 odd bytes, more than the 1234 written next.
    // Anything left of it would show in the size.
    const std::string path = dir.write("vxAudit.afb", std::string(260 + 94 * 2000 + 7, 'o'));
    TemplateArray many;
    for (int i = 0; i < 1234; ++i)
        many.push_back(makeTemplate("T" + std::to_string(i)));
    Saved s = save(many, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(s.message, "1,234 records written.");
    EXPECT_EQ(std::filesystem::file_size(path), 260u + 94 * 1234);

    // An existing but empty array is valid and leaves only a header, which the loader reads as no
    // records.
    s = save(TemplateArray{}, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(s.message, "0 records written.");
    EXPECT_EQ(test::readFile(path), test::templateHeader(2));
}

TEST(saveTemplateFile, FiresBeginProgressAndEnd)
{
    TempDir dir;
    AuditEngine audit;
    std::vector<std::string> events;
    audit.OnSaveTemplateBegin = [&](AuditEngine*, int p, const std::string&) { events.push_back("begin " + std::to_string(p)); };
    audit.OnSaveTemplateProgress = [&](AuditEngine*, int p) { events.push_back(std::to_string(p)); };
    audit.OnSaveTemplateEnd = [&](AuditEngine*, int p, bool ok) {
        events.push_back("end " + std::to_string(p) + (ok ? " ok" : " failed"));
    };
    std::string message;
    ASSERT_TRUE(saveTemplateFile(&audit, TemplateArray{makeTemplate("a"), makeTemplate("b")}, dir.file("t.afb"), message));
    // Saving fires its end event on success too, unlike loading. With two records the steps are 50
    // and 100.
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0", "50", "100", "end 100 ok"}));
}

TEST(saveTemplateFile, RefusesWithoutAnArrayOrAFolder)
{
    TempDir dir;
    const std::string path = dir.file("vxAudit.afb");
    Saved s = save(std::nullopt, path);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Array does not exist, save to file " + path + " failed.");
    // The refusal comes before the target is created, so no empty file stays behind.
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::string nowhere = dir.file("gone/vxAudit.afb");
    s = save(TemplateArray{makeTemplate("a")}, nowhere);
    EXPECT_FALSE(s.ok);
    // The free space of the folder is asked for before a file is opened, so a missing folder is
    // reported in these words and not as a file that can't be created.
    EXPECT_EQ(s.message, "Unable to retrieve available disk space from " + dir.file("gone/"));
}

// The order in which a folder lists its entries is unspecified, hence the sort. The tests use this
// to show that a failed save leaves no extra file beside the target.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(saveTemplateFile, TargetThatCannotBeReplacedOrCreated)
{
    TempDir dir;
    // A folder standing where the file should be cannot be opened for writing.
    const std::string folderTarget = dir.file("vxAudit.afb");
    std::filesystem::create_directory(folderTarget);
    Saved s = save(TemplateArray{makeTemplate("a")}, folderTarget);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Unable to open " + folderTarget + ".Application was denied access to the file.");
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));

    // A name so long that no file beside it can be made.
    const std::string longName = dir.file(std::string(250, 'n'));
    // 250 characters are within the usual limit of 255 for a file name, so the target's own name
    // is not too long. It is the longer name of the file written beside it that fails.
    s = save(TemplateArray{makeTemplate("a")}, longName);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Application was unable to create " + longName + ".");
    // The only entry is the folder made in the first half of the test.
    EXPECT_EQ(folderEntries(dir.Path()), std::vector<std::string>{"vxAudit.afb"});
}

// Limits the size of files this process writes for the lifetime of the object;
// writes past the limit then fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. It has to be ignored before the limit is lowered,
        // so that a write past the limit returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Starts from the present limits and lowers only the soft one. A process without
        // privileges can't raise its hard limit again, so changing that would outlast the object.
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        // Kept so that a test can stop when the limit didn't take effect; its expected failures
        // would otherwise not occur.
        m_set = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // Put back only after the old limit is in force again, so there is no moment at which the
        // limit is low and the signal deadly.
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
    bool m_set = false;
};

TEST(saveTemplateFile, FailedWriteLeavesTheOldFileIntact)
{
    TempDir dir;
    const std::string old = test::templateFileV2({{"Keep me", 1, 2, 4, "rvDefault", ""}});
    const std::string path = dir.write("vxAudit.afb", old);
    TemplateArray many;
    // 3000 records take 260 + 94 * 3000 = 282,260 bytes, more than both limits below allow.
    for (int i = 0; i < 3000; ++i)
        many.push_back(makeTemplate("T" + std::to_string(i)));

    // A limit of 100 breaks off inside the 260 byte header. The other one leaves room for the
    // header, 1500 whole records and 50 bytes of the next. Records are counted from 0, so the one
    // that fails is number 1500.
    struct Case {
        rlim_t limit;
        std::string message;
    } cases[] = {
        {100, "Unable to write file header record: " + std::string(std::strerror(EFBIG))},
        {260 + 94 * 1500 + 50, "Unable to write record: 1500 " + std::string(std::strerror(EFBIG))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        Saved s;
        {
            // The inner block ends the limit before the checks, so that it covers the save and not
            // what the test itself may write.
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.set());
            s = save(many, path);
        }
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.message, c.message);
        // The old file is intact byte for byte, so the target may be replaced only after the new
        // contents have been written in full.
        EXPECT_EQ(test::readFile(path), old);
        // The part already written must be removed when the save fails.
        EXPECT_EQ(folderEntries(dir.Path()), std::vector<std::string>{"vxAudit.afb"});
    }
}

TEST(saveTemplateFile, KeepsThePermissionsOfTheFileItReplaces)
{
    TempDir dir;
    const std::string path = dir.write("vxAudit.afb", test::templateHeader(2));
    namespace fs = std::filesystem;
    // Group may read and others may not, a mode unlike the usual one for new files. A replacement
    // that took the default would be noticed.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Saved s = save(TemplateArray{makeTemplate("a")}, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(formatThousands, GroupsOfThree)
{
    // The values stand on both sides of a new separator: 999 has none and 1000 has one. 123456
    // checks that a full first group gets no comma in front.
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {123456, "123,456"}, {1234567, "1,234,567"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatThousands(value), text);
}

// ---- insert, edit, delete ------------------------------------------------

TEST(insertTemplate, CreatesTheArrayAndKeepsItSorted)
{
    std::optional<TemplateArray> array;
    std::string message;
    // The first insertion works without an array and creates it, so a caller needn't load or make
    // one beforehand.
    ASSERT_TRUE(insertTemplate(array, makeTemplate("beta"), message));
    EXPECT_EQ(message, "Template record insertion successful.");
    ASSERT_TRUE(array.has_value());
    ASSERT_TRUE(insertTemplate(array, makeTemplate("Alpha"), message));
    ASSERT_TRUE(insertTemplate(array, makeTemplate("beta"), message)); // names are not checked here
    EXPECT_EQ(names(*array), (std::vector<std::string>{"Alpha", "beta", "beta"}));
}

TEST(editTemplate, ReplacesAndResorts)
{
    std::optional<TemplateArray> array;
    std::string message;
    EXPECT_FALSE(editTemplate(array, makeTemplate("x"), message, 0));
    EXPECT_EQ(message, "Array does not exist. Edit failed.");

    array = TemplateArray{makeTemplate("Alpha"), makeTemplate("Beta"), makeTemplate("Gamma")};
    ASSERT_TRUE(editTemplate(array, makeTemplate("Zulu", "rvZ"), message, 0));
    EXPECT_EQ(message, "Template record edit successful.");
    // The changed record moved from index 0 to 2, because the array is sorted again by the new
    // name. An index kept from before the edit now points to another record.
    EXPECT_EQ(names(*array), (std::vector<std::string>{"Beta", "Gamma", "Zulu"}));
    EXPECT_EQ((*array)[2].DataView.text(), "rvZ");

    // With three records the valid indexes are 0 to 2, so these lie just outside on either side.
    // The names are checked afterwards to show that nothing was replaced.
    for (int bad : {-1, 3}) {
        EXPECT_FALSE(editTemplate(array, makeTemplate("x"), message, bad));
        EXPECT_EQ(message.rfind("Edit Error: ", 0), 0u) << message;
    }
    EXPECT_EQ(names(*array), (std::vector<std::string>{"Beta", "Gamma", "Zulu"}));
}

TEST(deleteTemplate, KeepsTheLastRecordAndTheOrder)
{
    std::optional<TemplateArray> array;
    std::string message;
    EXPECT_FALSE(deleteTemplate(array, 0, message));
    EXPECT_EQ(message, "Array does not exist, deletion failed.");

    const std::string lastOne =
        "You cannot delete the last remaining record.\r\nThe template database must contain at least one record.";
    // An empty array gives the same answer as one with a single record. The number of records is
    // looked at before the index, which is out of range here.
    array = TemplateArray{};
    EXPECT_FALSE(deleteTemplate(array, 0, message));
    EXPECT_EQ(message, lastOne);
    array = TemplateArray{makeTemplate("Only")};
    EXPECT_FALSE(deleteTemplate(array, 0, message));
    EXPECT_EQ(message, lastOne);
    EXPECT_EQ(array->size(), 1u);

    array = TemplateArray{makeTemplate("A"), makeTemplate("B"), makeTemplate("C")};
    // Index 3 is one past the end. The array has more than one record, so it is the index that is
    // refused and not the deletion of the last record.
    EXPECT_FALSE(deleteTemplate(array, 3, message));
    EXPECT_EQ(message.rfind("Delete Error: ", 0), 0u) << message;
    ASSERT_TRUE(deleteTemplate(array, 0, message));
    EXPECT_EQ(message, "Deletion at index 0 successful.");
    EXPECT_EQ(names(*array), (std::vector<std::string>{"B", "C"}));
    // After the first deletion the records have moved up, so index 1 is now "C" and "B" remains.
    ASSERT_TRUE(deleteTemplate(array, 1, message));
    EXPECT_EQ(message, "Deletion at index 1 successful.");
    EXPECT_EQ(names(*array), std::vector<std::string>{"B"});
}

} // namespace
} // namespace tvx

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
#include "core/engine/CCCAudit.h"
#include "core/engine/TemplateFile.h"
#include "templates/TemplateFixtures.h"

namespace tvx {
namespace {

using test::NameOf;
using test::RawTemplate;
using test::TempDir;
using test::Tmplt;

struct Loaded {
    bool ok = false;
    std::string message;
    std::optional<TTemplateArray> array;
};

Loaded Load(const std::string& path, std::optional<TTemplateArray> before = std::nullopt)
{
    Loaded l;
    l.array = std::move(before);
    l.ok = LoadTmpltFile(nullptr, l.array, path, l.message);
    return l;
}

std::vector<std::string> Names(const TTemplateArray& a)
{
    std::vector<std::string> n;
    for (const auto& r : a)
        n.push_back(NameOf(r));
    return n;
}

// ---- load -------------------------------------------------------------

TEST(LoadTmpltFile, RefusesFilesItCannotUseAndKeepsTheArray)
{
    TempDir dir;
    const std::string missing = dir.File("vxAudit.afb");
    const std::string empty = dir.Write("empty.afb", "");
    const std::string shortHeader = dir.Write("short.afb", test::TemplateHeader(2).substr(0, 259));
    const std::string v3 = dir.Write("v3.afb", test::TemplateHeader(3) + test::TemplateV2Bytes({"x"}));
    const std::string v0 = dir.Write("v0.afb", test::TemplateHeader(0));
    const std::string negative = dir.Write("neg.afb", test::TemplateHeader(-1));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, "Unable to open the template file: " + missing},
        {dir.Path(), "Unable to open the template file: " + dir.Path()},
        {empty, "File length of " + empty + " is zero."},
        {shortHeader, "Failed to read template file header. [ " + shortHeader + " ]"},
        {v3, "Unkown template file version: 3"},
        {v0, "Unkown template file version: 0"},
        {negative, "Unkown template file version: -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Loaded l = Load(c.path, TTemplateArray{Tmplt("Kept")});
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.message, c.message);
        ASSERT_TRUE(l.array.has_value());
        EXPECT_EQ(Names(*l.array), std::vector<std::string>{"Kept"});
    }
    EXPECT_FALSE(Load(missing).array.has_value());
}

TEST(LoadTmpltFile, HeaderOnlyGivesAnEmptyArray)
{
    TempDir dir;
    const std::string path = dir.Write("vxAudit.afb", test::TemplateHeader(2));
    const Loaded l = Load(path, TTemplateArray{Tmplt("Old")});
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.message, "Load of template file " + path + " successful. Records: 0");
    ASSERT_TRUE(l.array.has_value());
    EXPECT_TRUE(l.array->empty());
}

TEST(LoadTmpltFile, ReadsWholeRecordsSortsThemAndIgnoresTrailingBytes)
{
    TempDir dir;
    const std::string bytes = test::TemplateFileV2({{"rock", 1, 1ull << 38, 2, "rvB", "Music"},
                                                    {"News", 2, 2, 4, "rvA", ""},
                                                    {"Ads", 0x7FFFFF, 3, 0x1FE, "", "Spots"}}) +
                              std::string(10, '\x7F');
    ASSERT_EQ(bytes.size(), 260u + 94 * 3 + 10);
    const std::string path = dir.Write("vxAudit.afb", bytes);
    const Loaded l = Load(path);
    ASSERT_TRUE(l.ok) << l.message;
    EXPECT_EQ(l.message, "Load of template file " + path + " successful. Records: 3");
    ASSERT_EQ(Names(*l.array), (std::vector<std::string>{"Ads", "News", "rock"}));
    const TTemplateRecord& rock = (*l.array)[2];
    EXPECT_TRUE(rock.StatusTypes.Contains(38));
    EXPECT_EQ(rock.DataView.Text(), "rvB");
    EXPECT_EQ(rock.CartMask.Text(), "Music");
    EXPECT_EQ((*l.array)[0].Channels.Raw(), 0x1FEu);
}

TEST(LoadTmpltFile, ConvertsVersionOneFiles)
{
    TempDir dir;
    const std::string bytes = test::TemplateHeader(1) +
                              test::TemplateV1Bytes({"Second", 5, 0x80000001u, 6, "rvB", "Cart"}) +
                              test::TemplateV1Bytes({"First", 7, 0xC0000000u, 8, "rvA", ""}) + std::string(50, 'x');
    const std::string path = dir.Write("vxAudit.afb", bytes);
    const Loaded l = Load(path);
    ASSERT_TRUE(l.ok) << l.message;
    EXPECT_EQ(l.message, "Converted template file v1 to v2. [ " + path + " ] Records: 2");
    ASSERT_EQ(Names(*l.array), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ((*l.array)[0].StatusTypes.Raw(), 0x40000000u);
    EXPECT_EQ((*l.array)[1].StatusTypes.Raw(), 1u);
    EXPECT_EQ((*l.array)[1].CartMask.Text(), "Cart");
    // The load does not rewrite the file.
    EXPECT_EQ(test::ReadFile(path), bytes);
}

TEST(LoadTmpltFile, FiresBeginAndProgressButNoEndOnSuccess)
{
    TempDir dir;
    const std::string path = dir.Write("vxAudit.afb", test::TemplateFileV2({{"a"}, {"b"}, {"c"}}));
    TvxCCCAudit audit;
    std::vector<std::string> events;
    audit.OnTmpltLoadBegin = [&](TvxCCCAudit* s, int p, const std::string& f) {
        EXPECT_EQ(s, &audit);
        events.push_back("begin " + std::to_string(p) + " " + (f == path ? "file" : f));
    };
    audit.OnTmpltLoadProgress = [&](TvxCCCAudit*, int p) { events.push_back(std::to_string(p)); };
    audit.OnTmpltLoadEnd = [&](TvxCCCAudit*, int, bool) { events.push_back("end"); };
    std::optional<TTemplateArray> array;
    std::string message;
    ASSERT_TRUE(LoadTmpltFile(&audit, array, path, message));
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0 file", "33", "66", "100"}));
}

TEST(LoadTmpltFile, FailureMidwayKeepsTheRecordsReadAndFiresEnd)
{
    TempDir dir;
    const std::string v2 = dir.Write("v2.afb", test::TemplateFileV2({{"c"}, {"b"}, {"a"}, {"d"}}));
    const std::string v1 = dir.Write("v1.afb", test::TemplateHeader(1) + test::TemplateV1Bytes({"c"}) +
                                                   test::TemplateV1Bytes({"b"}) + test::TemplateV1Bytes({"a"}) +
                                                   test::TemplateV1Bytes({"d"}));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {v2, "Template load failed. Error: read error"},
        {v1, "Template conversion failed. Error: read error Unable convert template file v1 to v2. [ " + v1 + " ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TvxCCCAudit audit;
        std::vector<std::string> ends;
        // The second record's progress stands in for a read that fails there.
        audit.OnTmpltLoadProgress = [](TvxCCCAudit*, int percent) {
            if (percent == 50)
                throw std::runtime_error("read error");
        };
        audit.OnTmpltLoadEnd = [&](TvxCCCAudit*, int p, bool ok) {
            ends.push_back(std::to_string(p) + (ok ? " ok" : " failed"));
        };
        std::optional<TTemplateArray> array = TTemplateArray{Tmplt("Old")};
        std::string message;
        EXPECT_FALSE(LoadTmpltFile(&audit, array, c.path, message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(ends, std::vector<std::string>{"50 failed"});
        ASSERT_TRUE(array.has_value());
        EXPECT_EQ(Names(*array), (std::vector<std::string>{"c", "b"}));
    }
}

// ---- save -------------------------------------------------------------

struct Saved {
    bool ok = false;
    std::string message;
};

Saved Save(const std::optional<TTemplateArray>& array, const std::string& path)
{
    Saved s;
    s.ok = SaveTmpltFile(nullptr, array, path, s.message);
    return s;
}

TEST(SaveTmpltFile, WritesTheHeaderAndRecordsInArrayOrder)
{
    TempDir dir;
    const std::string path = dir.File("vxAudit.afb");
    const std::optional<TTemplateArray> array = TTemplateArray{
        MakeTemplateRecord("Zed", TTxnTypeSet::FromRaw(3), TStatusSet::FromRaw(1ull << 39), TChannelSet::FromRaw(6), "rvZ", "Music"),
        MakeTemplateRecord("Ann", TTxnTypeSet::FromRaw(1), TStatusSet::FromRaw(2), TChannelSet::FromRaw(2), "", "")};
    const Saved s = Save(array, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(s.message, "2 records written.");
    const std::string bytes = test::ReadFile(path);
    EXPECT_EQ(bytes.size(), 448u);
    EXPECT_EQ(bytes, test::TemplateFileV2({{"Zed", 3, 1ull << 39, 6, "rvZ", "Music"}, {"Ann", 1, 2, 2, "", ""}}));

    const Loaded l = Load(path);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(*l.array, (TTemplateArray{(*array)[1], (*array)[0]}));
}

TEST(SaveTmpltFile, CountsWithThousandsSeparatorsAndCutsALongerOldFile)
{
    TempDir dir;
    const std::string path = dir.Write("vxAudit.afb", std::string(260 + 94 * 2000 + 7, 'o'));
    TTemplateArray many;
    for (int i = 0; i < 1234; ++i)
        many.push_back(Tmplt("T" + std::to_string(i)));
    Saved s = Save(many, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(s.message, "1,234 records written.");
    EXPECT_EQ(std::filesystem::file_size(path), 260u + 94 * 1234);

    s = Save(TTemplateArray{}, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(s.message, "0 records written.");
    EXPECT_EQ(test::ReadFile(path), test::TemplateHeader(2));
}

TEST(SaveTmpltFile, FiresBeginProgressAndEnd)
{
    TempDir dir;
    TvxCCCAudit audit;
    std::vector<std::string> events;
    audit.OnSaveTmpltBegin = [&](TvxCCCAudit*, int p, const std::string&) { events.push_back("begin " + std::to_string(p)); };
    audit.OnSaveTmpltProgess = [&](TvxCCCAudit*, int p) { events.push_back(std::to_string(p)); };
    audit.OnSaveTmpltEnd = [&](TvxCCCAudit*, int p, bool ok) {
        events.push_back("end " + std::to_string(p) + (ok ? " ok" : " failed"));
    };
    std::string message;
    ASSERT_TRUE(SaveTmpltFile(&audit, TTemplateArray{Tmplt("a"), Tmplt("b")}, dir.File("t.afb"), message));
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0", "50", "100", "end 100 ok"}));
}

TEST(SaveTmpltFile, RefusesWithoutAnArrayOrAFolder)
{
    TempDir dir;
    const std::string path = dir.File("vxAudit.afb");
    Saved s = Save(std::nullopt, path);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Array does not exist, save to file " + path + " failed.");
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::string nowhere = dir.File("gone/vxAudit.afb");
    s = Save(TTemplateArray{Tmplt("a")}, nowhere);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Unable to retrieve available disk space from " + dir.File("gone/"));
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveTmpltFile, TargetThatCannotBeReplacedOrCreated)
{
    TempDir dir;
    // A folder standing where the file should be cannot be opened for writing.
    const std::string folderTarget = dir.File("vxAudit.afb");
    std::filesystem::create_directory(folderTarget);
    Saved s = Save(TTemplateArray{Tmplt("a")}, folderTarget);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Unable to open " + folderTarget + ".Application was denied access to the file.");
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));

    // A name so long that no file beside it can be made.
    const std::string longName = dir.File(std::string(250, 'n'));
    s = Save(TTemplateArray{Tmplt("a")}, longName);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Application was unable to create " + longName + ".");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"vxAudit.afb"});
}

// Limits the size of files this process writes for the lifetime of the object;
// writes past the limit then fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
    bool m_set = false;
};

TEST(SaveTmpltFile, FailedWriteLeavesTheOldFileIntact)
{
    TempDir dir;
    const std::string old = test::TemplateFileV2({{"Keep me", 1, 2, 4, "rvDefault", ""}});
    const std::string path = dir.Write("vxAudit.afb", old);
    TTemplateArray many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(Tmplt("T" + std::to_string(i)));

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
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.Set());
            s = Save(many, path);
        }
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(test::ReadFile(path), old);
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"vxAudit.afb"});
    }
}

TEST(SaveTmpltFile, KeepsThePermissionsOfTheFileItReplaces)
{
    TempDir dir;
    const std::string path = dir.Write("vxAudit.afb", test::TemplateHeader(2));
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Saved s = Save(TTemplateArray{Tmplt("a")}, path);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(FormatThousands, GroupsOfThree)
{
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {123456, "123,456"}, {1234567, "1,234,567"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatThousands(value), text);
}

// ---- insert, edit, delete ------------------------------------------------

TEST(InsertTmplt, CreatesTheArrayAndKeepsItSorted)
{
    std::optional<TTemplateArray> array;
    std::string message;
    ASSERT_TRUE(InsertTmplt(array, Tmplt("beta"), message));
    EXPECT_EQ(message, "Template record insertion successful.");
    ASSERT_TRUE(array.has_value());
    ASSERT_TRUE(InsertTmplt(array, Tmplt("Alpha"), message));
    ASSERT_TRUE(InsertTmplt(array, Tmplt("beta"), message)); // names are not checked here
    EXPECT_EQ(Names(*array), (std::vector<std::string>{"Alpha", "beta", "beta"}));
}

TEST(EditTmplt, ReplacesAndResorts)
{
    std::optional<TTemplateArray> array;
    std::string message;
    EXPECT_FALSE(EditTmplt(array, Tmplt("x"), message, 0));
    EXPECT_EQ(message, "Array does not exist. Edit failed.");

    array = TTemplateArray{Tmplt("Alpha"), Tmplt("Beta"), Tmplt("Gamma")};
    ASSERT_TRUE(EditTmplt(array, Tmplt("Zulu", "rvZ"), message, 0));
    EXPECT_EQ(message, "Template record edit successful.");
    EXPECT_EQ(Names(*array), (std::vector<std::string>{"Beta", "Gamma", "Zulu"}));
    EXPECT_EQ((*array)[2].DataView.Text(), "rvZ");

    for (int bad : {-1, 3}) {
        EXPECT_FALSE(EditTmplt(array, Tmplt("x"), message, bad));
        EXPECT_EQ(message.rfind("Edit Error: ", 0), 0u) << message;
    }
    EXPECT_EQ(Names(*array), (std::vector<std::string>{"Beta", "Gamma", "Zulu"}));
}

TEST(DeleteTmplt, KeepsTheLastRecordAndTheOrder)
{
    std::optional<TTemplateArray> array;
    std::string message;
    EXPECT_FALSE(DeleteTmplt(array, 0, message));
    EXPECT_EQ(message, "Array does not exist, deletion failed.");

    const std::string lastOne =
        "You cannot delete the last remaining record.\r\nThe template database must contain at least one record.";
    array = TTemplateArray{};
    EXPECT_FALSE(DeleteTmplt(array, 0, message));
    EXPECT_EQ(message, lastOne);
    array = TTemplateArray{Tmplt("Only")};
    EXPECT_FALSE(DeleteTmplt(array, 0, message));
    EXPECT_EQ(message, lastOne);
    EXPECT_EQ(array->size(), 1u);

    array = TTemplateArray{Tmplt("A"), Tmplt("B"), Tmplt("C")};
    EXPECT_FALSE(DeleteTmplt(array, 3, message));
    EXPECT_EQ(message.rfind("Delete Error: ", 0), 0u) << message;
    ASSERT_TRUE(DeleteTmplt(array, 0, message));
    EXPECT_EQ(message, "Deletion at index 0 successful.");
    EXPECT_EQ(Names(*array), (std::vector<std::string>{"B", "C"}));
    ASSERT_TRUE(DeleteTmplt(array, 1, message));
    EXPECT_EQ(message, "Deletion at index 1 successful.");
    EXPECT_EQ(Names(*array), std::vector<std::string>{"B"});
}

} // namespace
} // namespace tvx

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/engine/TemplateFile.h"
#include "core/engine/Templates.h"
#include "templates/TemplateFixtures.h"

namespace tvx {
namespace {

using test::TempDir;
using test::Tmplt;

// Records what the core would have shown the user.
struct Shown {
    std::vector<std::string> texts;
    std::vector<TMsgKind> kinds;
    TUserMessageFn Fn()
    {
        return [this](const std::string& text, TMsgKind kind, TMsgButtons buttons) {
            EXPECT_EQ(buttons, TMsgButtons::Ok);
            texts.push_back(text);
            kinds.push_back(kind);
            return TMsgAnswer::Ok;
        };
    }
};

TEST(Templates, TemplateFilePathIsInTheProgramFolder)
{
    EXPECT_EQ(TemplateFilePath("/opt/tallyvox"), "/opt/tallyvox/vxAudit.afb");
    EXPECT_EQ(TemplateFilePath("/opt/tallyvox/"), "/opt/tallyvox/vxAudit.afb");
}

TEST(Templates, ValidTemplateNameRefusesAndSaysWhy)
{
    TTemplateDatabase db("/nonexistent/vxAudit.afb");
    const std::string thirty(30, 'q');
    db.Array() = TTemplateArray{Tmplt("Morning"), Tmplt(thirty)};
    const std::string upperThirty(30, 'Q');
    struct Case {
        std::string name;
        const char* shown; // nullptr: accepted
    } cases[] = {
        {"", "Template name must be at least one character in length."},
        {std::string(31, 'n'), "Template name cannot exceed 30 characters."},
        {upperThirty, nullptr},
        {"mORNING", nullptr},
        {"Evening", nullptr},
        {std::string(30, 'n'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        const bool ok = ValidTemplateName(db, c.name, shown.Fn());
        if (c.shown) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(shown.texts, std::vector<std::string>{c.shown});
        } else if (c.name == upperThirty || c.name == "mORNING") {
            EXPECT_FALSE(ok);
            EXPECT_EQ(shown.texts, std::vector<std::string>{"A template with the name " + c.name + " already exists."});
        } else {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(shown.texts.empty());
        }
        for (TMsgKind k : shown.kinds)
            EXPECT_EQ(k, TMsgKind::Information);
    }
}

TEST(Templates, ValidTemplateNameWithoutADatabase)
{
    TTemplateDatabase db("/nonexistent/vxAudit.afb");
    Shown shown;
    EXPECT_TRUE(ValidTemplateName(db, "First", shown.Fn()));
    db.Array() = TTemplateArray{};
    EXPECT_TRUE(ValidTemplateName(db, "First", shown.Fn()));
    EXPECT_TRUE(shown.texts.empty());
}

TEST(Templates, LoadLeavesTheArrayWhenThereIsNoFile)
{
    TempDir dir;
    TTemplateDatabase db(TemplateFilePath(dir.Path()));
    pLoadTemplateArray(db);
    EXPECT_FALSE(db.Array().has_value());
    db.Array() = TTemplateArray{Tmplt("InMemory")};
    pLoadTemplateArray(db);
    ASSERT_TRUE(db.Array().has_value());
    EXPECT_EQ(db.Array()->size(), 1u);

    dir.Write("vxAudit.afb", test::TemplateFileV2({{"b"}, {"a"}}));
    pLoadTemplateArray(db);
    ASSERT_EQ(db.Array()->size(), 2u);
    EXPECT_EQ((*db.Array())[0].TemplateName.Text(), "a");
}

TEST(Templates, SaveWritesTheFileOrWarnsTheUser)
{
    TempDir dir;
    TTemplateDatabase db(TemplateFilePath(dir.Path()));
    Shown shown;
    EXPECT_FALSE(pSaveTemplateArray(db, shown.Fn()));
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], "Could not save the template information to file.\r\nArray does not exist, save to file " +
                                  db.FilePath() + " failed.");
    EXPECT_EQ(shown.kinds[0], TMsgKind::Warning);

    std::string message;
    ASSERT_TRUE(InsertTmplt(db.Array(), Tmplt("Saved"), message));
    EXPECT_TRUE(pSaveTemplateArray(db, shown.Fn()));
    EXPECT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(db.FilePath()), 354u);

    TTemplateDatabase reloaded(db.FilePath());
    pLoadTemplateArray(reloaded);
    ASSERT_TRUE(reloaded.Array().has_value());
    EXPECT_EQ(*reloaded.Array(), *db.Array());
}

} // namespace
} // namespace tvx

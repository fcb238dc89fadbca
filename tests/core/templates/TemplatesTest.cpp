/*
 * Checks how a template database finds its file, judges new names, loads and saves. The database
 * holds an optional array: having none differs from having an empty one, since saving without an
 * array fails. Messages for the user go through a callback, which Shown replaces with a recorder
 * so that the tests can compare the exact texts. Tests that touch the disk work in a temporary
 * folder.
 */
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
using test::makeTemplate;

// Records what the core would have shown the user.
struct Shown {
    std::vector<std::string> texts;
    std::vector<UserMessageKind> kinds;
    // The returned function captures this, so the Shown object must stay alive and in place while
    // it is used. A call adds one entry to both vectors, which keeps their indexes in step.
    UserMessageFn fn()
    {
        return [this](const std::string& text, UserMessageKind kind, UserMessageButtons buttons) {
            EXPECT_EQ(buttons, UserMessageButtons::Ok);
            texts.push_back(text);
            kinds.push_back(kind);
            return MessageAnswer::Ok;
        };
    }
};

TEST(Templates, TemplateFilePathIsInTheProgramFolder)
{
    EXPECT_EQ(templateFilePath("/opt/tallyvox"), "/opt/tallyvox/vxAudit.afb");
    EXPECT_EQ(templateFilePath("/opt/tallyvox/"), "/opt/tallyvox/vxAudit.afb");
}

TEST(Templates, ValidTemplateNameRefusesAndSaysWhy)
{
    TemplateDatabase db("/nonexistent/vxAudit.afb");
    const std::string thirty(30, 'q');
    // The names to compare with are put straight into memory, so the path above needs no file
    // behind it.
    db.array() = TemplateArray{makeTemplate("Morning"), makeTemplate(thirty)};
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
        const bool ok = validTemplateName(db, c.name, shown.fn());
        if (c.shown) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(shown.texts, std::vector<std::string>{c.shown});
        } else if (c.name == upperThirty || c.name == "mORNING") {
            // A null in the table covers two outcomes. These two names match a stored one apart
            // from case, and their message repeats the name as typed, so it is built here.
            EXPECT_FALSE(ok);
            EXPECT_EQ(shown.texts, std::vector<std::string>{"A template with the name " + c.name + " already exists."});
        } else {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(shown.texts.empty());
        }
        for (UserMessageKind k : shown.kinds)
            EXPECT_EQ(k, UserMessageKind::Information);
    }
}

TEST(Templates, ValidTemplateNameWithoutADatabase)
{
    TemplateDatabase db("/nonexistent/vxAudit.afb");
    Shown shown;
    EXPECT_TRUE(validTemplateName(db, "First", shown.fn()));
    // Above, the database had no array at all; now it has one without records. Neither holds a
    // name to clash with.
    db.array() = TemplateArray{};
    EXPECT_TRUE(validTemplateName(db, "First", shown.fn()));
    EXPECT_TRUE(shown.texts.empty());
}

TEST(Templates, LoadLeavesTheArrayWhenThereIsNoFile)
{
    TempDir dir;
    TemplateDatabase db(templateFilePath(dir.Path()));
    loadTemplateArray(db);
    EXPECT_FALSE(db.array().has_value());
    db.array() = TemplateArray{makeTemplate("InMemory")};
    loadTemplateArray(db);
    ASSERT_TRUE(db.array().has_value());
    EXPECT_EQ(db.array()->size(), 1u);

    // The file lists b before a. Loading replaces the record in memory and leaves the array
    // sorted.
    dir.write("vxAudit.afb", test::templateFileV2({{"b"}, {"a"}}));
    loadTemplateArray(db);
    ASSERT_EQ(db.array()->size(), 2u);
    EXPECT_EQ((*db.array())[0].TemplateName.text(), "a");
}

TEST(Templates, SaveWritesTheFileOrWarnsTheUser)
{
    TempDir dir;
    TemplateDatabase db(templateFilePath(dir.Path()));
    Shown shown;
    // No array has been set yet, so the save fails, and the message joins a general line with the
    // reason.
    EXPECT_FALSE(saveTemplateArray(db, shown.fn()));
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], "Could not save the template information to file.\r\nArray does not exist, save to file " +
                                  db.filePath() + " failed.");
    EXPECT_EQ(shown.kinds[0], UserMessageKind::Warning);

    std::string message;
    // Inserting creates the array the database lacked, so the same save now succeeds.
    ASSERT_TRUE(insertTemplate(db.array(), makeTemplate("Saved"), message));
    EXPECT_TRUE(saveTemplateArray(db, shown.fn()));
    // Still the one text from the failed save: success shows nothing.
    EXPECT_EQ(shown.texts.size(), 1u);
    // A header of 260 bytes plus one record of 94.
    EXPECT_EQ(std::filesystem::file_size(db.filePath()), 354u);

    TemplateDatabase reloaded(db.filePath());
    loadTemplateArray(reloaded);
    ASSERT_TRUE(reloaded.array().has_value());
    EXPECT_EQ(*reloaded.array(), *db.array());
}

} // namespace
} // namespace tvx

// The small JSON writer and reader of the report manifest.

#include <gtest/gtest.h>

#include "core/util/Json.h"

namespace tvx {
namespace {

TEST(Json, WritesAndReadsBackEveryKindOfValue)
{
    JsonValue root = JsonValue::object();
    root.set("text", "quote \" backslash \\ tab \t line \n bell \x07 caf\xC3\xA9");
    // This is 2^53 - 1. Numbers are read back as double, which holds whole numbers exactly up to
    // this size, so the comparison below can ask for equality.
    root.set("count", 9007199254740991ULL);
    root.set("fraction", -0.25);
    root.set("yes", true);
    root.set("nothing", JsonValue());
    JsonValue list = JsonValue::array();
    list.append(1);
    list.append(JsonValue::object());
    list.append(JsonValue::array());
    root.set("list", std::move(list));

    const std::string text = writeJson(root);
    EXPECT_NE(text.find(R"("quote \" backslash \\ tab \t line \n bell \u0007 café")"), std::string::npos) << text;
    EXPECT_NE(text.find("\"count\": 9007199254740991"), std::string::npos) << text;

    JsonValue back;
    std::string problem;
    ASSERT_TRUE(readJson(text, back, problem)) << problem;
    EXPECT_EQ(back.member("text").asString(), root.member("text").asString());
    EXPECT_EQ(back.member("count").asNumber(), 9007199254740991.0);
    EXPECT_EQ(back.member("fraction").asNumber(), -0.25);
    EXPECT_TRUE(back.member("yes").asBool());
    EXPECT_TRUE(back.member("nothing").isNull());
    ASSERT_EQ(back.member("list").size(), 3u);
    EXPECT_TRUE(back.member("list").at(1).isObject());
    // A missing member reads as null, just like the stored "nothing" above, so isNull alone cannot
    // tell the two apart.
    EXPECT_TRUE(back.member("absent").isNull());
    // Members keep their order.
    EXPECT_EQ(back.members().front().first, "text");
    EXPECT_EQ(back.members().back().first, "list");
}

TEST(Json, BytesThatAreNotUtf8AreWrittenAsLatin1)
{
    JsonValue value("Caf\xE9"); // Latin-1 e acute
    const std::string text = writeJson(value);
    // The byte 0xE9 stands for U+00E9, which is C3 A9 in UTF-8. writeJson also ends the text with
    // a line feed, which jsonQuoted below does not add.
    EXPECT_EQ(text, "\"Caf\xC3\xA9\"\n");
    JsonValue back;
    std::string problem;
    ASSERT_TRUE(readJson(text, back, problem)) << problem;
    // The conversion is one way: reading gives the UTF-8 form, not the original single byte.
    EXPECT_EQ(back.asString(), "Caf\xC3\xA9");
    // The same for a lone quoted text, as the find and summary commands write
    // descriptions; quotes and line ends escaped.
    EXPECT_EQ(jsonQuoted("Caf\xE9 \"Live\"\n"), "\"Caf\xC3\xA9 \\\"Live\\\"\\n\"");
}

TEST(Json, ReadsEscapesAndSurrogatePairs)
{
    JsonValue value;
    std::string problem;
    // The surrogate pair combines to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in
    // UTF-8. The escaped slash reads as a plain one.
    ASSERT_TRUE(readJson(R"(["\u00e9\/\ud83d\ude00", 1e3, -0, 12.5E-1])", value, problem)) << problem;
    EXPECT_EQ(value.at(0).asString(), "\xC3\xA9/\xF0\x9F\x98\x80");
    EXPECT_EQ(value.at(1).asNumber(), 1000.0);
    EXPECT_EQ(value.at(3).asNumber(), 1.25);
}

TEST(Json, RefusesWhatIsNotJson)
{
    struct Case {
        std::string Text;
        // Only a part of the expected message, searched for within the full text, so most cases
        // leave the position out.
        const char* Problem;
    };
    const Case cases[] = {
        {"", "line 1, column 1: the text ends where a value should be"},
        {"{\"a\": 1,}", "a member name in double quotes expected"},
        {"[1 2]", "',' or ']' expected"},
        {"{\"a\" 1}", "':' expected"},
        {"\"open", "the text ends inside a string"},
        {"\"a\nb\"", "a control character inside a string"},
        {"\"\\x\"", "an unknown escape"},
        {"\"\\ud800\"", "a lone surrogate"},
        {"\"\xE9\"", "not UTF-8"},
        {"01", "leading zero"},
        {"1.", "digits expected after the decimal point"},
        {"tru", "unknown word"},
        {"{} {}", "text after the end of the value"},
        {"[\n  1,\n  x]", "line 3, column 3: a value expected"},
        {std::string(65, '[') + std::string(65, ']'), "nested too deeply"},
        {"{\"a\": 1, \"b\": 2, \"a\": 3}", "a member name given twice"},
    };
    for (const Case& c : cases) {
        JsonValue value;
        std::string problem;
        EXPECT_FALSE(readJson(c.Text, value, problem)) << c.Text;
        EXPECT_NE(problem.find(c.Problem), std::string::npos) << c.Text << " gave: " << problem;
    }
    // The limit lies between 64 nested arrays, accepted here, and the 65 refused in the table.
    JsonValue deep;
    std::string problem;
    EXPECT_TRUE(readJson(std::string(64, '[') + std::string(64, ']'), deep, problem)) << problem;
}

// A text holds at most one value for every 16 of its bytes (beyond the first
// 1024), so a dense text of short values is refused where its values would
// take a hundred times its size; a large object reads in linear time.
TEST(Json, ValuesAreBoundedByTheSizeOfTheText)
{
    // About 200,000 values in some 400,000 bytes is two bytes for each value, far below the 16
    // required.
    std::string zeros = "[0";
    for (int i = 0; i < 200000; ++i)
        zeros += ",0";
    zeros += "]";
    JsonValue value;
    std::string problem;
    EXPECT_FALSE(readJson(zeros, value, problem));
    EXPECT_NE(problem.find("more values than a text of this size can hold"), std::string::npos) << problem;

    // The spaces stretch each further value to the 16 bytes it needs, so the many values alone are
    // no reason to refuse the text.
    std::string padded = "[0";
    for (int i = 0; i < 20000; ++i)
        padded += ",              0";
    padded += "]";
    ASSERT_TRUE(readJson(padded, value, problem)) << problem;
    EXPECT_EQ(value.size(), 20001u);

    // Most of these members take 17 or 18 bytes, enough to stay within the bound. Because a
    // repeated name is refused, comparing each name with all earlier ones would take about 20
    // billion comparisons.
    std::string members = "{";
    for (int i = 0; i < 200000; ++i)
        members += (i ? ",\"member" : "\"member") + std::to_string(i) + "\": 1";
    members += "}";
    ASSERT_TRUE(readJson(members, value, problem)) << problem;
    EXPECT_EQ(value.members().size(), 200000u);
    // Looking up the last name shows that the end of the object was read too.
    EXPECT_EQ(value.member("member199999").asNumber(), 1.0);
}

} // namespace
} // namespace tvx

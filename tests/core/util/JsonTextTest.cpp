// Text for JSON written through nlohmann/json.

#include <gtest/gtest.h>

#include "core/util/JsonText.h"

namespace tvx {
namespace {

// Checks the two steps a text takes into JSON: utf8OrLatin1 makes valid UTF-8 of the bytes, then
// jsonText writes the finished value out. The first test compares converted bytes, the second the
// whole output of both.
TEST(JsonText, BytesThatAreNotUtf8AreTakenAsLatin1)
{
    struct Case {
        std::string Text;
        std::string Utf8;
    };
    // In a text that is not UTF-8, a high byte stands for one Latin-1 character: C0 AF becomes
    // U+00C0 and U+00AF, written C3 80 C2 AF.
    const Case cases[] = {
        {"plain", "plain"},
        {"Caf\xE9", "Caf\xC3\xA9"},                                // a Latin-1 byte
        {"Caf\xC3\xA9 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xF0\x9F\x98\x80"}, // valid UTF-8 kept
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // an overlong '/'
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // past U+10FFFF
        {"end \xE2\x82", "end \xC3\xA2\xC2\x82"},                  // a sequence cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8OrLatin1(c.Text), c.Utf8) << c.Text;
}

TEST(JsonText, ControlCharactersAndDeleteAreEscaped)
{
    // The ordered type keeps the keys as inserted; the default one would sort "count" first.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["text"] = utf8OrLatin1("quote \" backslash \\ tab \t line \n bell \x07 del \x7F caf\xE9");
    json["count"] = 9007199254740991ULL;
    json["list"] = {1, -2};
    EXPECT_EQ(jsonText(json, -1), "{\"text\":\"quote \\\" backslash \\\\ tab \\t line \\n bell \\u0007 del \\u007f "
                                  "caf\xC3\xA9\",\"count\":9007199254740991,\"list\":[1,-2]}");
    EXPECT_EQ(jsonText(json["list"], 2), "[\n  1,\n  -2\n]");
}

} // namespace
} // namespace tvx

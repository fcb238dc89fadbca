/*
 * Checks that escapeControlCharacters writes control bytes, 0x7F among them, as \x and two
 * uppercase hex digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/util/EscapedText.h"

namespace tvx {
namespace {

TEST(EscapedText, WritesControlCharactersAsHexAndKeepsEverythingElse)
{
    // The text with a zero byte is given its length, 5, since a plain literal would end at the
    // zero.
    const struct {
        std::string Text, Shown;
    } cases[] = {
        {"KTVX 101.5", "KTVX 101.5"},
        {std::string("K\0TVX", 5), "K\\x00TVX"},
        {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        {"\x1b[2J\x7f", "\\x1B[2J\\x7F"},
        {"Z\xc3\xbcrich", "Z\xc3\xbcrich"}, // UTF-8 text stays as it is
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeControlCharacters(c.Text), c.Shown);
}

} // namespace
} // namespace tvx

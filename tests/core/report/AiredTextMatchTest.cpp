#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/engine/SwitcherDecoder.h"
#include "core/report/AiredTextMatch.h"

namespace tvx {
namespace {

TEST(AiredTextMatch, FindsThePartAnywhereWithoutRegardToCase)
{
    struct Case {
        const char* Part;
        const char* Text;
        bool Found;
    };
    const Case cases[] = {
        {"cola", "Coca-Cola Summer 30", true},
        {"COLA", "coca-cola", true},           // the text in lower case
        {"30", "Coca-Cola Summer 30", true},   // at the very end; no letter to fold
        {"ola s", "Coca-Cola Summer", true},   // a blank inside the part
        {"cola", "Coca-Col", false},           // cut one short
        {"Summer 30!", "Summer 30", false},    // longer than the text
        {"c", "", false},
        {"", "", true},                        // an empty part is everywhere
        {"[ 0", "BusA Din 00 [ 0 ]", true},
        {"a-c", "COCA-COLA", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AiredTextMatch(c.Part).in(c.Text), c.Found) << c.Part << " in " << c.Text;
}

TEST(AiredTextMatch, LongTextsAreScannedAsShortOnesAre)
{
    // Texts of 16 characters and more are scanned sixteen places at a time:
    // the part at each place of texts of several lengths, in either case,
    // with near misses (its first letter alone, the part cut one short)
    // before it, and nowhere.
    const std::string part = "Pizza";
    for (std::size_t size = 5; size <= 40; ++size) {
        for (std::size_t at = 0; at + part.size() <= size; ++at) {
            for (const char* inText : {"pizza", "PIZZA", "pIzZa"}) {
                std::string text(size, 'p');
                text.replace(at, part.size(), inText);
                if (at >= 5)
                    text.replace(at - 5, 4, "PIZZ");
                SCOPED_TRACE(text);
                // In a field's storage, the bytes past the text may hold the part.
                const std::string stored = text + "pizza" + std::string(32, '\0');
                EXPECT_TRUE(AiredTextMatch(part).in(text));
                EXPECT_TRUE(AiredTextMatch(part).inStored(std::string_view(stored).substr(0, size), stored.size()));
                EXPECT_FALSE(AiredTextMatch(part + "!").in(text));
                text.replace(at, part.size(), "pizzo");
                EXPECT_FALSE(AiredTextMatch(part).in(text));
                EXPECT_FALSE(AiredTextMatch(part).inStored(text, text.size()));
                const std::string storedMiss = text + "pizza" + std::string(32, '\0');
                EXPECT_FALSE(AiredTextMatch(part).inStored(std::string_view(storedMiss).substr(0, size), storedMiss.size()));
            }
        }
    }
}

TEST(AiredTextMatch, SwitcherMessagesGiveTheVerdictOfTheirDecodedText)
{
    // Commands and reports of each kind, an unknown bus, failed decodes and
    // an empty message.
    const char* messages[] = {"x0",       "x1000C0C", "x2100300", "x3014",    "x41081",  "x50",
                              "x6080000", "x7000FF0", "x80",      "x90800FF", "xC080000", "xC200080",
                              "xD100400", "xE0FFFFF", "xF008100", "xF3020000", "x57",     "xG1",
                              "x4G1",     "xZ",       "",         "x4Q81"};
    const char* parts[] = {"bus", "Decode Fail", "din 19", "x4g1", "unknown", "pizza", "sw", "H", ""};
    for (const char* part : parts) {
        AiredTextMatch match(part);
        for (int round = 0; round < 2; ++round) // the second round answers from the kept verdicts
            for (const char* message : messages)
                EXPECT_EQ(match.inSwitcherMessage(message), match.in(decodeSwitcherMessage(message)))
                    << part << " in " << message << " (round " << round << ")";
        EXPECT_EQ(match.decodedMessages(), std::size(messages)) << part;
    }
}

TEST(AiredTextMatch, DecodesEachDistinctMessageOnceUntilTheBound)
{
    AiredTextMatch match("Bus B");
    for (int record = 0; record < 3000; ++record) {
        EXPECT_TRUE(match.inSwitcherMessage("x51"));       // "Query Bus B Status"
        EXPECT_FALSE(match.inSwitcherMessage("x50"));      // "Query Bus A Status"
    }
    EXPECT_EQ(match.decodedMessages(), 2u);

    // Past the bound the verdicts stay right; the messages are decoded anew.
    // ("x3" then four digits: pulse timings of buses A to J, some unknown.)
    AiredTextMatch many("Bus B Pulse");
    const std::size_t distinct = AiredTextMatch::kMaxKeptMessages + 10;
    std::size_t found = 0;
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < distinct; ++i) {
            const std::string message = "x3" + std::to_string(1000 + i);
            const bool verdict = many.inSwitcherMessage(message);
            ASSERT_EQ(verdict, many.in(decodeSwitcherMessage(message))) << message;
            found += verdict ? 1 : 0;
        }
    EXPECT_GT(found, 0u);
    EXPECT_EQ(many.decodedMessages(), distinct + 10); // the ten past the bound twice
}

} // namespace
} // namespace tvx

#include <gtest/gtest.h>

#include <vector>

#include <sodium.h>

#include "core/settings/Password.h"

namespace tvx {
namespace {

TEST(Password, StoredFormIsASaltedHashOfThePasswordAsTyped)
{
    const std::string stored = fHashPassword("Engineer1");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("ngineer"), std::string::npos); // the password does not appear
    EXPECT_NE(stored, fHashPassword("Engineer1"));         // salted: each hash differs

    struct Case { const char* typed; bool accepted; };
    const Case cases[] = {
        {"Engineer1", true},  // opens as it was set
        {"engineer1", false}, // the comparison is exact
        {"ENGINEER1", false},
        {"Engineer", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fVerifyPassword(c.typed, stored), c.accepted) << c.typed;
}

TEST(Password, HashesOfEarlierBuildsOpenWithThePasswordAsItWasSet)
{
    // Earlier builds stored "Engineer" as the hash of "engineer".
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(sodium_init() >= 0, true);
    ASSERT_EQ(crypto_pwhash_str(hash, "engineer", 8, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
    const std::string stored = hash;
    EXPECT_TRUE(fVerifyPassword("Engineer", stored));
    EXPECT_TRUE(fVerifyPassword("engineer", stored));
    EXPECT_FALSE(fVerifyPassword("Engineers", stored));
    // A new hash of a lower-case password takes no capitals.
    EXPECT_FALSE(fVerifyPassword("Engineer", fHashPassword("engineer")));
}

TEST(Password, LongPasswordsAreCutTo255Characters)
{
    const std::string stored = fHashPassword(std::string(300, 'a'));
    EXPECT_TRUE(fVerifyPassword(std::string(255, 'a'), stored));
    EXPECT_FALSE(fVerifyPassword(std::string(300, 'a'), stored));
}

TEST(Password, ValuesThatAreNotOurHashesMatchNothing)
{
    for (const std::string& stored : std::vector<std::string>{"", "secret1", "\x1f\x02garbage", std::string(500, '$')})
        EXPECT_FALSE(fVerifyPassword("secret1", stored)) << stored;
}

TEST(Password, DefaultPasswordAppliesOnlyWithoutAStoredValue)
{
    const std::string def = fDefaultPassword();
    ASSERT_FALSE(def.empty());
    EXPECT_TRUE(fCheckPreferencesPassword(def, nullptr));
    EXPECT_FALSE(fCheckPreferencesPassword(def + "x", nullptr));
    const std::string stored = fHashPassword("other");
    EXPECT_FALSE(fCheckPreferencesPassword(def, &stored));
    EXPECT_TRUE(fCheckPreferencesPassword("other", &stored));
}

} // namespace
} // namespace tvx

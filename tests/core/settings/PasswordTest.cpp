#include <gtest/gtest.h>

#include <vector>

#include "core/settings/Password.h"

namespace tvx {
namespace {

TEST(Password, StoredFormIsASaltedHashOfTheLowerCasedPassword)
{
    const std::string stored = fHashPassword("Secret1");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("ecret"), std::string::npos); // the password does not appear
    EXPECT_NE(stored, fHashPassword("Secret1"));         // salted: each hash differs

    struct Case { const char* typed; bool accepted; };
    const Case cases[] = {
        {"secret1", true},   // stored in lower case
        {"Secret1", false},  // the comparison is exact
        {"SECRET1", false},
        {"secret", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fVerifyPassword(c.typed, stored), c.accepted) << c.typed;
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

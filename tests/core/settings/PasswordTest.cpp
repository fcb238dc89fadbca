/*
 * Checks how a settings password is stored and compared. A password goes through hashPassword into
 * a salted string, verifyPassword compares typed text with such a string, and
 * checkPreferencesPassword chooses between a stored hash and defaultPassword. One test builds its
 * hash with libsodium directly, to stand for values written by earlier builds.
 */
#include <gtest/gtest.h>

#include <vector>

#include <sodium.h>

#include "core/settings/Password.h"

namespace tvx {
namespace {

TEST(password, StoredFormIsASaltedHashOfThePasswordAsTyped)
{
    const std::string stored = hashPassword("Engineer1");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("ngineer"), std::string::npos); // the password does not appear
    EXPECT_NE(stored, hashPassword("Engineer1"));         // salted: each hash differs

    struct Case { const char* typed; bool accepted; };
    const Case cases[] = {
        {"Engineer1", true},  // opens as it was set
        {"engineer1", false}, // the comparison is exact
        {"ENGINEER1", false},
        {"Engineer", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyPassword(c.typed, stored), c.accepted) << c.typed;
}

TEST(password, HashesOfEarlierBuildsOpenWithThePasswordAsItWasSet)
{
    // Earlier builds stored "Engineer" as the hash of "engineer".
    char hash[crypto_pwhash_STRBYTES];
    // sodium_init returns 0 the first time and 1 when the library is already set up, so both count
    // as success. The hash below comes straight from libsodium, without relying on hashPassword
    // having run first.
    ASSERT_EQ(sodium_init() >= 0, true);
    ASSERT_EQ(crypto_pwhash_str(hash, "engineer", 8, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
    const std::string stored = hash;
    EXPECT_TRUE(verifyPassword("Engineer", stored));
    EXPECT_TRUE(verifyPassword("engineer", stored));
    EXPECT_FALSE(verifyPassword("Engineers", stored));
    // A new hash of a lower-case password takes no capitals.
    EXPECT_FALSE(verifyPassword("Engineer", hashPassword("engineer")));
}

TEST(password, LongPasswordsAreCutTo255Characters)
{
    const std::string stored = hashPassword(std::string(300, 'a'));
    EXPECT_TRUE(verifyPassword(std::string(255, 'a'), stored));
    EXPECT_FALSE(verifyPassword(std::string(300, 'a'), stored));
}

TEST(password, ValuesThatAreNotOurHashesMatchNothing)
{
    // The second value equals the typed password, so a stored plain text must not be accepted as
    // it stands.
    for (const std::string& stored : std::vector<std::string>{"", "secret1", "\x1f\x02garbage", std::string(500, '$')})
        EXPECT_FALSE(verifyPassword("secret1", stored)) << stored;
}

TEST(password, DefaultPasswordAppliesOnlyWithoutAStoredValue)
{
    const std::string def = defaultPassword();
    ASSERT_FALSE(def.empty());
    // A null pointer means that no password is stored. Once a hash is passed, the default no
    // longer opens.
    EXPECT_TRUE(checkPreferencesPassword(def, nullptr));
    EXPECT_FALSE(checkPreferencesPassword(def + "x", nullptr));
    const std::string stored = hashPassword("other");
    EXPECT_FALSE(checkPreferencesPassword(def, &stored));
    EXPECT_TRUE(checkPreferencesPassword("other", &stored));
}

} // namespace
} // namespace tvx

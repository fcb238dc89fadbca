#include "core/settings/Password.h"

#include <sodium.h>

#include <string_view>

#ifndef TALLYVOX_DEFAULT_PREFS_PASSWORD
#error "TALLYVOX_DEFAULT_PREFS_PASSWORD must be set by the build"
#endif

namespace tvx {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Marks the hashes of passwords taken as typed. Hashes without it come from
// earlier builds, which hashed the password in lower case.
constexpr std::string_view kExactMarker = "exact:";

bool verifies(const std::string& stored, const std::string& typed)
{
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

} // namespace

std::string hashPassword(const std::string& password)
{
    if (!sodiumReady())
        return {};
    const std::string plain = password.substr(0, kMaxPasswordLength);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return std::string(kExactMarker) + hash;
}

bool verifyPassword(const std::string& typed, const std::string& stored)
{
    const bool exact = stored.starts_with(kExactMarker);
    const std::string hash = exact ? stored.substr(kExactMarker.size()) : stored;
    if (!sodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // Only a hash this program wrote is accepted; anything else matches nothing.
    if (hash.rfind(crypto_pwhash_STRPREFIX, 0) != 0)
        return false;
    if (verifies(hash, typed))
        return true;
    // An earlier build stored "Engineer" as the hash of "engineer": such a
    // hash still opens with the password as it was set.
    const std::string lowered = lowerCase(typed);
    return !exact && lowered != typed && verifies(hash, lowered);
}

std::string defaultPassword() { return TALLYVOX_DEFAULT_PREFS_PASSWORD; }

bool checkPreferencesPassword(const std::string& typed, const std::string* stored)
{
    if (!stored)
        return typed == defaultPassword();
    return verifyPassword(typed, *stored);
}

} // namespace tvx

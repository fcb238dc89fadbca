#include "core/settings/Password.h"

#include <sodium.h>

#include <string_view>

#ifndef TALLYVOX_DEFAULT_PREFS_PASSWORD
#error "TALLYVOX_DEFAULT_PREFS_PASSWORD must be set by the build"
#endif

namespace tvx {

namespace {

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Marks the hashes of passwords taken as typed. Hashes without it come from
// earlier builds, which hashed the password in lower case.
constexpr std::string_view kExactMarker = "exact:";

bool Verifies(const std::string& stored, const std::string& typed)
{
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

} // namespace

std::string fHashPassword(const std::string& password)
{
    if (!SodiumReady())
        return {};
    const std::string plain = password.substr(0, kMaxPasswordLength);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return std::string(kExactMarker) + hash;
}

bool fVerifyPassword(const std::string& typed, const std::string& stored)
{
    const bool exact = stored.starts_with(kExactMarker);
    const std::string hash = exact ? stored.substr(kExactMarker.size()) : stored;
    if (!SodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // Only a hash this program wrote is accepted; anything else matches nothing.
    if (hash.rfind(crypto_pwhash_STRPREFIX, 0) != 0)
        return false;
    if (Verifies(hash, typed))
        return true;
    // An earlier build stored "Engineer" as the hash of "engineer": such a
    // hash still opens with the password as it was set.
    const std::string lowered = LowerCase(typed);
    return !exact && lowered != typed && Verifies(hash, lowered);
}

std::string fDefaultPassword() { return TALLYVOX_DEFAULT_PREFS_PASSWORD; }

bool fCheckPreferencesPassword(const std::string& typed, const std::string* stored)
{
    if (!stored)
        return typed == fDefaultPassword();
    return fVerifyPassword(typed, *stored);
}

} // namespace tvx

#include "core/settings/Password.h"

#include <sodium.h>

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

std::string Lowered(const std::string& text)
{
    std::string out = text.substr(0, kMaxPasswordLength);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::string fHashPassword(const std::string& password)
{
    if (!SodiumReady())
        return {};
    const std::string plain = Lowered(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return hash;
}

bool fVerifyPassword(const std::string& typed, const std::string& stored)
{
    if (!SodiumReady() || stored.empty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    // Only a hash this program wrote is accepted; anything else matches nothing.
    if (stored.rfind(crypto_pwhash_STRPREFIX, 0) != 0)
        return false;
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

std::string fDefaultPassword() { return TALLYVOX_DEFAULT_PREFS_PASSWORD; }

bool fCheckPreferencesPassword(const std::string& typed, const std::string* stored)
{
    if (!stored)
        return typed == fDefaultPassword();
    return fVerifyPassword(typed, *stored);
}

} // namespace tvx

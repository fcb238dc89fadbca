#pragma once
// The preferences password. It is stored in the settings file (General/SecPwd)
// as a salted one-way hash, never in a form that gives the password back.
// The password is hashed as it was typed and compared exactly. Hashes of
// earlier builds, made of the lower-cased password, still open with the
// password typed as it was set.

#include <string>

namespace tvx {

inline constexpr std::size_t kMaxPasswordLength = 255;

// The stored form of a new password: cut to 255 characters, hashed and
// marked "exact:" (taken as typed). Empty when hashing failed (out of memory).
std::string hashPassword(const std::string& password);

// True when the typed text is the password behind the stored form. A stored
// value that is not a hash this program wrote matches nothing.
bool verifyPassword(const std::string& typed, const std::string& stored);

// The password in force while security is on and no password is stored; it
// comes from the build (TALLYVOX_DEFAULT_PREFS_PASSWORD), not from the source.
std::string defaultPassword();

// The whole check of the preferences entry: with a stored value, the typed
// text must match it; without one, it must equal the default password.
bool checkPreferencesPassword(const std::string& typed, const std::string* stored);

} // namespace tvx

#pragma once
// SHA-256 digests of files and bytes (libsodium), as lowercase hex.

#include <string>
#include <string_view>

namespace tvx {

// The SHA-256 of bytes: 64 lowercase hex digits.
std::string sha256Hex(std::string_view bytes);

// The SHA-256 of a regular file's contents, read in pieces; false with error
// when it cannot be read or is not a regular file (a FIFO is never waited on).
bool sha256OfFile(const std::string& path, std::string& hex, std::string& error);

} // namespace tvx

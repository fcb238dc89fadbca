#pragma once

#include <string>
#include <string_view>

namespace tvx {

// Writes bytes to a temporary file in the target's folder and renames it over
// the target, so a failure never leaves a half-written file. On failure the
// target is untouched, the temporary file is removed and error says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

} // namespace tvx

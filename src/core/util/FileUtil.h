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

namespace tvx {

// The path of the file named name in folder, found whatever the case of its
// letters (031524S7.ADT and 031524s7.adt alike); empty when there is none.
// An exact match wins.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// folder with a trailing separator, unless it is empty or already ends in one.
std::string WithTrailingSeparator(const std::string& folder);

} // namespace tvx

#pragma once
// Texts for outputs that must be UTF-8 (JSON): audit files and settings
// hold single-byte texts as often as UTF-8 ones.

#include <string>
#include <string_view>

namespace tvx {

// text with its valid UTF-8 sequences kept and every other byte read as a
// Latin-1 character, so the result is always valid UTF-8.
std::string utf8FromMixedText(std::string_view text);

} // namespace tvx

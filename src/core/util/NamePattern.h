#pragma once
// Shell-style name patterns, matched without regard to case (ASCII letters):
// '*' any run of characters, '?' any one character, '[abc]' one of a set
// ('[a-z]' a range, '[!abc]' or '[^abc]' none of them), '\' takes the next
// character as it is.

#include <string_view>

namespace tvx {

bool matchesNamePattern(std::string_view pattern, std::string_view name);

// Whether text holds a character that makes it a pattern ('*', '?', '[').
bool isNamePattern(std::string_view text);

} // namespace tvx

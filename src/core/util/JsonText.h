#pragma once
// Text for JSON documents written through nlohmann/json. JSON strings are
// UTF-8, while names and paths of audit data may be Latin-1 (or any bytes):
// such text is given to JSON as if each byte that is not part of a valid
// UTF-8 sequence were a Latin-1 character, so writing never fails and valid
// UTF-8 is kept as it is.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tvx {

// The text as valid UTF-8: valid sequences kept, every other byte read as a
// Latin-1 character.
std::string utf8OrLatin1(std::string_view text);

// The JSON text of a value: indented by that many spaces per level (members
// on lines of their own, "name": value), or on one line when indent is
// negative. Control characters in strings are escaped, DEL (127) as \u007f
// too, so the text shows nothing a terminal would act on. Strings must be
// valid UTF-8 (see utf8OrLatin1); an invalid byte would be written as U+FFFD.
std::string jsonText(const nlohmann::ordered_json& value, int indent);

} // namespace tvx

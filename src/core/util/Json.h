#pragma once
// A small JSON value with a writer and a reader, enough for the files this
// program writes and reads back itself (the report manifest). Objects keep
// their members in the order they were added. Strings are UTF-8; text that
// is not valid UTF-8 is written as if each byte were a Latin-1 character.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx {

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    JsonValue(bool value) : m_type(Type::Bool), m_bool(value) {}
    JsonValue(double value) : m_type(Type::Number), m_number(value) {}
    JsonValue(int value) : m_type(Type::Number), m_number(value) {}
    JsonValue(long long value) : m_type(Type::Number), m_number(static_cast<double>(value)) {}
    JsonValue(unsigned long long value) : m_type(Type::Number), m_number(static_cast<double>(value)) {}
    JsonValue(unsigned long value) : m_type(Type::Number), m_number(static_cast<double>(value)) {}
    JsonValue(long value) : m_type(Type::Number), m_number(static_cast<double>(value)) {}
    JsonValue(std::string value) : m_type(Type::String), m_string(std::move(value)) {}
    JsonValue(const char* value) : m_type(Type::String), m_string(value) {}
    static JsonValue array() { return JsonValue(Type::Array); }
    static JsonValue object() { return JsonValue(Type::Object); }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isString() const { return m_type == Type::String; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool asBool() const { return m_type == Type::Bool && m_bool; }
    double asNumber() const { return m_type == Type::Number ? m_number : 0; }
    // The text of a string; empty for any other type.
    const std::string& asString() const;

    // Arrays.
    JsonValue& append(JsonValue value);
    std::size_t size() const { return m_items.size(); }
    const JsonValue& at(std::size_t index) const { return m_items[index].second; }

    // Objects: set replaces a member of that name or adds it at the end.
    JsonValue& set(const std::string& name, JsonValue value);
    // Adds a member at the end without looking for one of that name.
    JsonValue& addMember(std::string name, JsonValue value);
    // The member of that name, or a null value when there is none.
    const JsonValue& member(std::string_view name) const;
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return m_items; }

private:
    explicit JsonValue(Type type) : m_type(type) {}

    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_string;
    // Array items (names empty) or object members.
    std::vector<std::pair<std::string, JsonValue>> m_items;
};

// The value as JSON text, indented by two spaces, ending with a line end.
std::string writeJson(const JsonValue& value);

// A text as a JSON string, quotes included (bytes that are not UTF-8 taken
// as Latin-1 characters).
std::string jsonQuoted(std::string_view text);

// Parses JSON text; false with problem ("line L, column C: ...") when it is
// not one valid JSON value. Nesting deeper than 64 levels, a member name
// given twice in an object, and more values than one for every 16 bytes of
// text (beyond the first 1024) are refused, so memory and time stay
// proportional to the text.
bool readJson(std::string_view text, JsonValue& value, std::string& problem);

} // namespace tvx

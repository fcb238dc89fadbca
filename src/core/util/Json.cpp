/*
 * Reads JSON text into a tree of JsonValue and writes such a tree back as indented text. Reading
 * goes through a Parser that descends recursively with one forward position, and stops at the
 * first problem, reported with its line and column. Writing recurses over the same tree and shares
 * its string escaping with jsonQuoted. Arrays and objects keep their items in one list of name and
 * value pairs, in the order they were added, which is also the order they are written in.
 */
#include "core/util/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace tvx {

namespace {

// Counts open arrays and objects together: 64 brackets inside each other are read, the 65th is
// refused. This bounds the recursion of the parser, and so its use of the stack.
constexpr int kMaxDepth = 64;
// Each value read costs about a hundred bytes of memory however short its
// text ("0," is two bytes), so a text may hold one value for every so many of
// its bytes (and a few beyond): the memory of a reading stays within a
// bounded multiple of the text's size.
constexpr std::size_t kBytesPerValue = 16;
// A text of 2,000 bytes may hold 2,000 / 16 + 1,024 = 1,149 values, more than the thousand or so
// that fit into it as "0,", so small texts do not meet the limit.
constexpr std::size_t kValuesOfAnyText = 1024;

// One shared value that outlives every call, so member() can return a reference even when it finds
// nothing. Asking that value for a member gives it again, so lookups can be chained without a test
// at each step.
const JsonValue& nullValue()
{
    static const JsonValue value;
    return value;
}

const std::string& emptyString()
{
    static const std::string text;
    return text;
}

// The length of the valid UTF-8 sequence at text[at], or 0 when there is none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at)
{
    // Read as unsigned, since a plain char may be negative from 0x80 up and would fail the range
    // tests below. The caller makes sure that at lies inside the text.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters;
    // leads above 0xF4 would pass 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that three
    // bytes are for. Surrogates are not characters in UTF-8 either.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Does not check code: parseString has already refused lone surrogates and joined pairs, and
// writeString passes single bytes. For example 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The result is valid UTF-8 whatever bytes come in. The price is that a stray byte does not read
// back as itself: E9 alone comes back as the two bytes C3 A9.
void writeString(std::string& out, std::string_view text)
{
    out += '"';
    // No step in the loop header, because a multi-byte sequence moves i by its own length and then
    // skips the single step at the bottom.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                // Six characters and the closing zero, so seven of the eight bytes are used.
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (const std::size_t length = utf8SequenceLength(text, i); length > 0) {
                out.append(text.substr(i, length));
                i += length;
                continue;
            } else {
                appendUtf8(out, c); // a stray byte, read as Latin-1
            }
        }
        ++i;
    }
    out += '"';
}

void writeNumber(std::string& out, double value)
{
    // JSON has no notation for infinity or NaN, so such a number reads back as null and no longer
    // as a number.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    // Below 2^53 a double holds every whole number exactly, so no decimals are needed. Otherwise
    // 17 significant digits are enough to read back the same double, though 0.1 then shows as
    // 0.10000000000000001.
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.17g", value);
    out += text;
}

// The opening bracket goes where the output stands, after a member name for instance; indent is
// the level of that line. Items go one level deeper and the closing bracket returns to indent, two
// spaces a level.
void writeValue(std::string& out, const JsonValue& value, int indent)
{
    const auto newLine = [&out](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (value.type()) {
    case JsonValue::Type::Null: out += "null"; break;
    case JsonValue::Type::Bool: out += value.asBool() ? "true" : "false"; break;
    case JsonValue::Type::Number: writeNumber(out, value.asNumber()); break;
    case JsonValue::Type::String: writeString(out, value.asString()); break;
    case JsonValue::Type::Array:
    case JsonValue::Type::Object: {
        const bool isObject = value.isObject();
        out += isObject ? '{' : '[';
        // An empty array or object stays on one line, as [] or {}. Array items are in members()
        // too, with names that are not written.
        if (value.members().empty()) {
            out += isObject ? '}' : ']';
            break;
        }
        bool first = true;
        for (const auto& [name, item] : value.members()) {
            if (!first)
                out += ',';
            first = false;
            newLine(indent + 1);
            if (isObject) {
                writeString(out, name);
                out += ": ";
            }
            writeValue(out, item, indent + 1);
        }
        newLine(indent);
        out += isObject ? '}' : ']';
        break;
    }
    }
}

// Each parse function starts with m_at on the first character of its item and leaves it just past
// the last one. On failure m_at stays where the problem was noticed, which is the place where()
// reports. The position and the value allowance are not reset, so one Parser reads one document.
class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text), m_valuesLeft(text.size() / kBytesPerValue + kValuesOfAnyText)
    {
    }

    bool parseDocument(JsonValue& value, std::string& problem)
    {
        skipSpace();
        if (!parseValue(value, 0)) {
            // The tree is built directly in value, so after a failure it may hold the part read so
            // far.
            problem = where() + m_problem;
            return false;
        }
        skipSpace();
        if (m_at != m_text.size()) {
            problem = where() + "text after the end of the value";
            return false;
        }
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one statement. Callers pass a false
    // result up without calling this again, so the innermost message is the one kept.
    bool fail(const char* what)
    {
        m_problem = what;
        return false;
    }

    std::string where() const
    {
        // Counted from the start of the text, as it is needed only once, after a failure. Columns
        // count bytes, so a two-byte letter moves the column by two.
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < m_at && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }

    void skipSpace()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    // Does not look at what follows the word: "truex" passes here and the caller then stumbles
    // over the x.
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return fail("unknown word");
        m_at += word.size();
        return true;
    }

    // Expects white space to be skipped already. depth is the number of arrays and objects open
    // around this value.
    bool parseValue(JsonValue& value, int depth)
    {
        if (m_at >= m_text.size())
            return fail("the text ends where a value should be");
        // Taken off before the value is read, and containers count as well as their items. At zero
        // the counter wraps round, but the failure ends the reading, so it is not used again.
        if (m_valuesLeft-- == 0)
            return fail("more values than a text of this size can hold");
        switch (m_text[m_at]) {
        case '{': return parseObject(value, depth + 1);
        case '[': return parseArray(value, depth + 1);
        case '"': {
            std::string text;
            if (!parseString(text))
                return false;
            value = JsonValue(std::move(text));
            return true;
        }
        case 't':
            value = JsonValue(true);
            return literal("true");
        case 'f':
            value = JsonValue(false);
            return literal("false");
        case 'n':
            value = JsonValue();
            return literal("null");
        // Any other character ends up here too; without a digit parseNumber answers "a value
        // expected".
        default: return parseNumber(value);
        }
    }

    bool parseObject(JsonValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        value = JsonValue::object();
        ++m_at; // {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == '}') {
            ++m_at;
            return true;
        }
        // Names are looked up here, so that a large object is read in linear
        // time; a name given twice is refused.
        std::unordered_set<std::string> names;
        for (;;) {
            skipSpace();
            if (m_at >= m_text.size() || m_text[m_at] != '"')
                return fail("a member name in double quotes expected");
            std::string name;
            if (!parseString(name))
                return false;
            skipSpace();
            if (m_at >= m_text.size() || m_text[m_at] != ':')
                return fail("':' expected after a member name");
            ++m_at;
            skipSpace();
            // Must come before the name is moved into the member below. addMember does not search
            // for duplicates, so this test is what keeps names unique.
            if (!names.insert(name).second)
                return fail("a member name given twice");
            JsonValue item;
            if (!parseValue(item, depth))
                return false;
            value.addMember(std::move(name), std::move(item));
            skipSpace();
            // After a comma the loop demands another name, so a comma before the closing brace is
            // refused.
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_text.size() && m_text[m_at] == '}') {
                ++m_at;
                return true;
            }
            return fail("',' or '}' expected");
        }
    }

    bool parseArray(JsonValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        value = JsonValue::array();
        ++m_at; // [
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            JsonValue item;
            if (!parseValue(item, depth))
                return false;
            // Moved in only when complete, so a failed item is not added, while those before it
            // stay in value.
            value.append(std::move(item));
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_text.size() && m_text[m_at] == ']') {
                ++m_at;
                return true;
            }
            return fail("',' or ']' expected");
        }
    }

    // Called with m_at just past the u. code is meaningful only when the result is true.
    bool hex4(unsigned& code)
    {
        if (m_at + 4 > m_text.size())
            return fail("four hex digits expected after \\u");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("four hex digits expected after \\u");
        }
        return true;
    }

    // Appends to text, so callers pass an empty string. The opening quote has been checked by the
    // caller and is stepped over unread.
    bool parseString(std::string& text)
    {
        ++m_at; // "
        for (;;) {
            if (m_at >= m_text.size())
                return fail("the text ends inside a string");
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return fail("a control character inside a string");
            // Whole sequences are checked and copied at once, so the loop does not meet a
            // continuation byte on its own.
            if (c >= 0x80) {
                const std::size_t length = utf8SequenceLength(m_text, m_at);
                if (length == 0)
                    return fail("text that is not UTF-8");
                text.append(m_text.substr(m_at, length));
                m_at += length;
                continue;
            }
            ++m_at;
            if (c != '\\') {
                text += static_cast<char>(c);
                continue;
            }
            if (m_at >= m_text.size())
                return fail("the text ends inside a string");
            const char e = m_text[m_at++];
            switch (e) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case '/': text += '/'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code))
                    return false;
                // Characters above 0xFFFF are written as two escapes, ten bits in each: D83D and
                // DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A first half without its
                // second is refused, as UTF-8 cannot hold it.
                if (code >= 0xD800 && code <= 0xDBFF) {
                    unsigned low = 0;
                    if (m_text.substr(m_at, 2) != "\\u")
                        return fail("a lone surrogate in a \\u escape");
                    m_at += 2;
                    if (!hex4(low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return fail("a lone surrogate in a \\u escape");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return fail("a lone surrogate in a \\u escape");
                }
                appendUtf8(text, code);
                break;
            }
            default: return fail("an unknown escape in a string");
            }
        }
    }

    bool parseNumber(JsonValue& value)
    {
        const std::size_t start = m_at;
        const auto digits = [&] {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
                ++m_at;
            return m_at - from;
        };
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        // Taken after the sign, so that -01 is refused just like 01, while 0 and -0.5 pass.
        const std::size_t intStart = m_at;
        const std::size_t intDigits = digits();
        if (intDigits == 0)
            return fail("a value expected");
        if (intDigits > 1 && m_text[intStart] == '0')
            return fail("a number with a leading zero");
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            if (digits() == 0)
                return fail("digits expected after the decimal point");
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (digits() == 0)
                return fail("digits expected in the exponent");
        }
        // strtod needs a closing zero, which a view into the text does not have. The copy also
        // holds only what was checked above, so forms that strtod knows but JSON does not, such as
        // hex or "inf", do not reach it.
        const std::string number(m_text.substr(start, m_at - start));
        value = JsonValue(std::strtod(number.c_str(), nullptr));
        return true;
    }

    // A view, so the caller's text must outlive the parser.
    std::string_view m_text;
    // Never passes the end of the text; the substr calls rely on this, since they throw for a
    // start beyond it.
    std::size_t m_at = 0;
    std::size_t m_valuesLeft;
    std::string m_problem;
};

} // namespace

const std::string& JsonValue::asString() const
{
    return m_type == Type::String ? m_string : emptyString();
}

// Does not look at m_type: the value must already be an array. The item gets an empty name, as
// array items have none.
JsonValue& JsonValue::append(JsonValue value)
{
    m_items.emplace_back(std::string(), std::move(value));
    return m_items.back().second;
}

// Adds without searching, which keeps reading a large object linear. The caller must know that the
// name is new, because member() finds only the first of two equal names; use set() otherwise.
JsonValue& JsonValue::addMember(std::string name, JsonValue value)
{
    m_items.emplace_back(std::move(name), std::move(value));
    return m_items.back().second;
}

JsonValue& JsonValue::set(const std::string& name, JsonValue value)
{
    for (auto& [itemName, item] : m_items) {
        if (itemName == name) {
            // Replaced where it stands, so a changed member keeps its place in the written text; a
            // new one goes to the end.
            item = std::move(value);
            return item;
        }
    }
    m_items.emplace_back(name, std::move(value));
    return m_items.back().second;
}

// Searches from the front, so the cost grows with the number of members. A missing member and one
// that holds null look alike to the caller.
const JsonValue& JsonValue::member(std::string_view name) const
{
    if (m_type != Type::Object)
        return nullValue();
    for (const auto& [itemName, item] : m_items)
        if (itemName == name)
            return item;
    return nullValue();
}

std::string jsonQuoted(std::string_view text)
{
    std::string out;
    writeString(out, text);
    return out;
}

std::string writeJson(const JsonValue& value)
{
    std::string out;
    writeValue(out, value, 0);
    out += '\n';
    return out;
}

// problem is set only on failure; value may be changed in either case.
bool readJson(std::string_view text, JsonValue& value, std::string& problem)
{
    Parser parser(text);
    return parser.parseDocument(value, problem);
}

} // namespace tvx

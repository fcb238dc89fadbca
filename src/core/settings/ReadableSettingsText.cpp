// How the bytes of a settings file are read as text: UTF-16 decoded, damaged
// lines left out.

#include <string>
#include <string_view>

#include "core/settings/IniFile.h"
#include "core/settings/IniText.h"

namespace tvx {

namespace {

// The part of a line that holds a name: a header line whole, else the text
// before the first '='.
std::string_view namePart(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '[')
        return line;
    return line.substr(0, line.find('='));
}

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 text after its byte-order mark, as UTF-8 with a UTF-8 byte-order
// mark (so that the file is written back as text a Windows editor knows). A
// lone surrogate or an odd last byte becomes a NUL byte, which marks its line
// as damaged.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out(kUtf8ByteOrderMark);
    out.reserve(bytes.size() * 3 / 2 + 3);
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit < 0xE000)
            out += '\0';
        else
            appendUtf8(out, unit);
    }
    if (i < bytes.size())
        out += '\0';
    return out;
}

bool startsUtf16(std::string_view bytes) { return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"); }

bool startsSection(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '[';
}

} // namespace

std::string readableSettingsText(std::string_view bytes, bool cutShort, std::string& reason)
{
    reason.clear();
    std::string decoded;
    if (startsUtf16(bytes)) {
        decoded = utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
        bytes = decoded;
    }
    std::string text;
    text.reserve(bytes.size());
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
        text += kUtf8ByteOrderMark;
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    }
    std::string firstDamage;
    std::size_t skipped = 0;
    // The lines after a damaged section header belong to no section that can
    // be named: they are skipped up to the next sound header.
    bool inDamagedSection = false;
    std::size_t start = 0;
    for (std::size_t lineNumber = 1; start < bytes.size(); ++lineNumber) {
        const std::size_t newline = bytes.find('\n', start);
        if (newline == std::string_view::npos && cutShort)
            break; // the rest of this line lies past the size limit
        const std::size_t next = newline == std::string_view::npos ? bytes.size() : newline + 1;
        const std::string_view line = bytes.substr(start, next - start);
        std::string damage;
        if (line.find('\0') != std::string_view::npos)
            damage = "line " + std::to_string(lineNumber) + " holds bytes that are not text";
        else if (namePart(iniTrim(line.substr(0, line.size() - (newline == std::string_view::npos ? 0 : 1)))).size() >
                 kIniMaxNameLength)
            damage = "line " + std::to_string(lineNumber) + " has a name longer than " +
                     std::to_string(kIniMaxNameLength) + " characters";
        if (!damage.empty() || (inDamagedSection && !startsSection(line))) {
            if (skipped++ == 0)
                firstDamage = damage;
            if (!damage.empty() && startsSection(line))
                inDamagedSection = true;
        } else {
            inDamagedSection = false;
            text += line;
        }
        start = next;
    }
    if (skipped > 0) {
        // With the damaged lines gone, the text may start with what reads as
        // a UTF-16 byte-order mark: a UTF-8 one before it keeps the text read
        // as it is now, here and when it is written back.
        if (startsUtf16(text))
            text.insert(0, kUtf8ByteOrderMark);
        reason = firstDamage;
        if (skipped > 1)
            reason += "; " + std::to_string(skipped - 1) + (skipped == 2 ? " more line" : " more lines") + " skipped";
    }
    if (cutShort)
        reason += std::string(reason.empty() ? "" : "; ") + "it is larger than 16 MB";
    return text;
}

} // namespace tvx

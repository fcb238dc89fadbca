/*
 * Holds INI text as a list of sections, each with its raw lines, so that edits touch single lines
 * and the rest is written back unchanged. Parsing sorts each line into header, entry or other.
 * Look-ups go through two levels of hash maps keyed by folded names: one for sections, filled
 * while parsing, and one per section for keys, built when a key is first looked up. Both maps
 * store positions, not pointers, so they survive a growing vector but must be corrected, dropped
 * or rebuilt when items move.
 */
#include "core/settings/IniText.h"

#include <unordered_set>

namespace tvx {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char foldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The hash key for section and key names. Bytes outside A to Z pass through, so UTF-8 names stay
// intact and differ by case beyond ASCII. It uses the same foldChar as iniNamesEqual; the two must
// agree, or deleteKey would miss entries that findEntry finds.
std::string fold(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = foldChar(c);
    return folded;
}

// t is a trimmed line.
bool isHeaderLine(std::string_view t) { return !t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos; }

// Takes a raw header line, blanks included. It needs a line that passed isHeaderLine: on an empty
// one the substr(1) would throw, which is why callers skip section 0. Searching for the last ']'
// lets a name hold one: "[a]b]" names "a]b".
std::string_view headerName(std::string_view header)
{
    const std::string_view t = iniTrim(header);
    const std::size_t close = t.rfind(']');
    return iniTrim(t.substr(1, close - 1));
}

// t is a trimmed line that is not a header.
bool isEntryLine(std::string_view t)
{
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return false;
    const std::size_t eq = t.find('=');
    return eq != std::string_view::npos && !iniTrim(t.substr(0, eq)).empty();
}

// Both this and entryValue expect a line that passed isEntryLine, so the first '=' exists. "a =
// b=c" gives the key "a" and the value "b=c".
std::string_view entryKey(std::string_view line) { return iniTrim(line.substr(0, line.find('='))); }

std::string_view entryValue(std::string_view line) { return iniTrim(line.substr(line.find('=') + 1)); }

// The last line of a run of other lines.
std::string_view lastLineOf(std::string_view text)
{
    const std::size_t nl = text.rfind('\n');
    return nl == std::string_view::npos ? text : text.substr(nl + 1);
}

// Only LF ends a line; a CR inside a line is part of it (names read from a
// file may hold one and must stay writable).
bool hasLineBreak(std::string_view s) { return s.find('\n') != std::string_view::npos; }

// name is trimmed. True when "[name]" reads back as the header of that name.
bool holdsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// "[" name "]" stays within the longest name part of a sound file.
bool canBeSectionName(std::string_view name)
{
    return !hasLineBreak(name) && !holdsNul(name) && name.size() + 2 <= kIniMaxNameLength;
}

// key is trimmed. True when "key=value" reads back as an entry of that key,
// whatever the value: a key starting with '[' would make a header of it as
// soon as the value holds a ']'.
bool canBeKey(std::string_view key)
{
    if (key.empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos || holdsNul(key) ||
        key.size() > kIniMaxNameLength)
        return false;
    return key.front() != ';' && key.front() != '#' && key.front() != '[';
}

} // namespace

bool iniNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldChar(a[i]) != foldChar(b[i]))
            return false;
    return true;
}

std::string_view iniTrim(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Blanks are not skipped, so " 5" fails. The result is built in magnitude and assigned at the end,
// which keeps value untouched on every failing path.
bool tryParseIniInteger(std::string_view text, int32_t& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty text as well as a sign or hex prefix with no digits after it, such as "-", "$"
    // or "0x".
    if (i == text.size())
        return false;

    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        // Checked after every digit, so magnitude is at most 32 bits wide before the next
        // multiplication and the 64-bit arithmetic cannot wrap, however long the text is.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }

    if (hex) {
        // A 32-bit pattern: "$FF00000F" is a system colour, "$FFFFFFFF" is -1.
        uint32_t bits = static_cast<uint32_t>(magnitude);
        // Unsigned negation wraps by definition: "-$1" becomes 0xFFFFFFFF and is returned as -1.
        if (negative)
            bits = 0u - bits;
        value = static_cast<int32_t>(bits);
        return true;
    }
    // The negative range reaches one further: "-2147483648" passes and "2147483648" fails. The
    // negation below is done in 64 bits because 2147483648 does not fit an int32_t.
    if (magnitude > (negative ? 2147483648ull : 2147483647ull))
        return false;
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

IniDocument::IniDocument() { m_sections.emplace_back(); }

IniDocument::IniDocument(std::string_view text) { parse(text); }

void IniDocument::parse(std::string_view text)
{
    // Section 0 must exist before the first line is added, since appendRawLine appends to the last
    // section, and the other methods count real sections from 1.
    m_sections.clear();
    m_sections.emplace_back();
    m_index.clear();
    m_bom = text.starts_with(kUtf8Bom);
    if (m_bom)
        text.remove_prefix(kUtf8Bom.size());

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eol = text.find('\n', pos);
        const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        appendRawLine(line);
        // Without a final LF, pos ends up one past the size and the loop stops. Text that does end
        // in LF stops exactly at the size, so no extra empty line is stored.
        pos = end + 1;
    }
}

// The header test comes first, so "[a]=b" opens a section and is not an entry. A repeated header
// gets its own Section, but try_emplace leaves the index pointing at the first one.
void IniDocument::appendRawLine(std::string_view line)
{
    const std::string_view t = iniTrim(line);
    if (isHeaderLine(t)) {
        m_sections.push_back(Section{std::string(line), {}});
        m_index.try_emplace(fold(headerName(line)), m_sections.size() - 1);
        return;
    }
    Section& section = m_sections.back();
    if (m_sections.size() > 1 && isEntryLine(t)) {
        section.lines.push_back(Line{std::string(line), true});
        return;
    }
    // Runs of other lines share one Line, so a file of blank lines stays small.
    if (!section.lines.empty() && !section.lines.back().entry) {
        // The '\n' separates lines and does not end them: one blank line is an empty text, two are
        // "\n". serialize relies on this count.
        section.lines.back().text += '\n';
        section.lines.back().text += line;
    } else {
        section.lines.push_back(Line{std::string(line), false});
    }
}

std::string IniDocument::serialize() const
{
    std::size_t size = m_bom ? kUtf8Bom.size() : 0;
    for (const Section& s : m_sections) {
        size += s.header.size() + kLineEnd.size();
        for (const Line& l : s.lines)
            size += l.text.size() + kLineEnd.size();
    }
    std::string out;
    // The extra eighth leaves room for the CRs that put adds inside runs, where the stored text
    // has just a '\n' between lines.
    out.reserve(size + size / 8);
    if (m_bom)
        out += kUtf8Bom;

    const auto put = [&out](std::string_view text) {
        for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos; text.remove_prefix(nl + 1)) {
            out += text.substr(0, nl);
            out += kLineEnd;
        }
        out += text;
        out += kLineEnd;
    };
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (i > 0)
            put(m_sections[i].header);
        for (const Line& l : m_sections[i].lines)
            put(l.text);
    }
    return out;
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const
{
    const auto it = m_index.find(fold(iniTrim(name)));
    return it == m_index.end() ? nullptr : &m_sections[it->second];
}

IniDocument::Section* IniDocument::findSection(std::string_view name)
{
    // The cast is sound because this overload runs on a non-const document, so the section found
    // is not const either.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

void IniDocument::rebuildIndex()
{
    m_index.clear();
    for (std::size_t i = 1; i < m_sections.size(); ++i)
        m_index.try_emplace(fold(headerName(m_sections[i].header)), i);
}

// Reached from const look-ups too and writes the mutable keys member, so even concurrent reads of
// one document need outside locking. afterLastEntry stays 0 in a section without entries, which
// puts a new key right below the header.
void IniDocument::indexKeys(const Section& section)
{
    if (section.keys)
        return;
    auto index = std::make_unique<Section::KeyIndex>();
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        const Line& l = section.lines[i];
        if (!l.entry)
            continue;
        index->lines.try_emplace(fold(entryKey(l.text)), i);
        index->afterLastEntry = i + 1;
    }
    section.keys = std::move(index);
}

std::size_t IniDocument::findEntry(const Section& section, std::string_view key)
{
    indexKeys(section);
    const auto it = section.keys->lines.find(fold(iniTrim(key)));
    return it == section.keys->lines.end() ? std::string_view::npos : it->second;
}

std::optional<std::string_view> IniDocument::findValue(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    const std::size_t at = findEntry(*s, key);
    if (at == std::string_view::npos)
        return std::nullopt;
    return entryValue(s->lines[at].text);
}

bool IniDocument::sectionExists(std::string_view section) const { return findSection(section) != nullptr; }

bool IniDocument::valueExists(std::string_view section, std::string_view key) const
{
    return findValue(section, key).has_value();
}

std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (std::size_t i = 1; i < m_sections.size(); ++i) {
        const std::string_view name = headerName(m_sections[i].header);
        // Keeps a section when the index points back at it, which drops later duplicates. Every
        // header is indexed, so at() finds the name.
        if (m_index.at(fold(name)) == i)
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> keys;
    for (auto& [key, value] : sectionValues(section))
        keys.push_back(std::move(key));
    return keys;
}

std::vector<std::pair<std::string, std::string>> IniDocument::sectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> values;
    const Section* s = findSection(section);
    if (!s)
        return values;
    // Filters duplicates with its own set and leaves the key index unbuilt, since every line is
    // visited anyway.
    std::unordered_set<std::string> seen;
    for (const Line& l : s->lines)
        if (l.entry && seen.insert(fold(entryKey(l.text))).second)
            values.emplace_back(entryKey(l.text), entryValue(l.text));
    return values;
}

bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    section = iniTrim(section);
    key = iniTrim(key);
    if (!canBeSectionName(section) || !canBeKey(key))
        return false;
    // The explicit length of 3 is needed because a plain literal would end at the NUL and leave it
    // out of the search. Without a match the whole value is kept.
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));

    if (Section* s = findSection(section)) {
        if (const std::size_t at = findEntry(*s, key); at != std::string_view::npos) {
            Line& l = s->lines[at];
            // Keeps the key as spelt in the file but drops blanks around it: setting "volume" to 7
            // turns "Volume = 5" into "Volume=7".
            std::string text = std::string(entryKey(l.text)) + '=' + std::string(value);
            l.text = std::move(text);
            return true;
        }
        // After the last entry only other lines move, so the index holds.
        const std::size_t insertAt = s->keys->afterLastEntry;
        // findEntry above has already built the key index, so s->keys is not null here. Entries
        // keep their positions because the new line goes behind all of them.
        s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                        Line{std::string(key) + '=' + std::string(value), true});
        s->keys->lines.try_emplace(fold(key), insertAt);
        s->keys->afterLastEntry = insertAt + 1;
        return true;
    }

    // A new section goes at the end, after a blank line unless there is one.
    Section& last = m_sections.back();
    const bool empty = m_sections.size() == 1 && last.lines.empty();
    std::string_view lastLine = last.header;
    if (!last.lines.empty())
        lastLine = lastLineOf(last.lines.back().text);
    // Nothing is added to an empty document or after a line that is already blank. Otherwise a
    // trailing run grows by '\n', which makes one more empty line, and a header or entry gets a
    // new empty Line. Both go behind the last entry, so an existing key index of that section
    // stays right.
    if (!empty && !iniTrim(lastLine).empty()) {
        if (!last.lines.empty() && !last.lines.back().entry)
            last.lines.back().text += '\n';
        else
            last.lines.push_back(Line{std::string(), false});
    }
    Section added{'[' + std::string(section) + ']', {}};
    added.lines.push_back(Line{std::string(key) + '=' + std::string(value), true});
    m_sections.push_back(std::move(added));
    m_index.try_emplace(fold(section), m_sections.size() - 1);
    return true;
}

bool IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    Section* s = findSection(section);
    if (!s)
        return false;
    if (findEntry(*s, key) == std::string_view::npos)
        return false;
    key = iniTrim(key);
    // Removes duplicates as well; otherwise the next entry of that name would take effect. Two
    // runs of other lines may end up side by side, which serialize writes correctly. The key index
    // is dropped because later lines have moved up.
    std::erase_if(s->lines, [key](const Line& l) { return l.entry && iniNamesEqual(entryKey(l.text), key); });
    s->keys.reset();
    return true;
}

bool IniDocument::eraseSection(std::string_view section)
{
    const std::string folded = fold(iniTrim(section));
    if (!m_index.contains(folded))
        return false;
    std::vector<Section> kept;
    kept.reserve(m_sections.size());
    // Section 0 has no header, so it must be let through before headerName is called. Moved
    // sections keep their key indexes, which count lines within the section, while m_index holds
    // section positions and is rebuilt.
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        if (i == 0 || fold(headerName(m_sections[i].header)) != folded)
            kept.push_back(std::move(m_sections[i]));
    m_sections = std::move(kept);
    rebuildIndex();
    return true;
}

} // namespace tvx

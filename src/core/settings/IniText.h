#pragma once
// The text form of the settings file, parsed into memory and written back.
//
// Lines:
// - A line whose first non-blank character is '[' and that holds a ']' is a
//   section header; the name is the text between the '[' and the last ']',
//   without surrounding blanks ("[General] ; note" names "General").
// - Inside a section, a line of the form key=value is an entry: the key is
//   the text before the first '=', the value the text after it, both without
//   surrounding blanks (space, tab, CR). Quotes are not removed.
// - Everything else is kept as it is and otherwise ignored: blank lines,
//   comments (first non-blank character ';' or '#'), lines without '=' or
//   with an empty key, and every line before the first section header.
// Section and key names compare without regard to ASCII case. When a section
// or a key occurs twice, the first one counts, for reading and for writing.
//
// Lines end in LF or CR LF on reading; the text is written back line by line
// with CR LF, unchanged lines byte for byte, in their order. A UTF-8 byte order
// mark at the start is kept. Parsing is linear in the size of the text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tvx {

// The longest name part of a line in a sound settings file: the text before
// the first '=', or the whole line of a section header (see
// readableSettingsText in core/settings/IniFile.h).
inline constexpr std::size_t kIniMaxNameLength = 4096;

// ASCII case-insensitive comparison of section and key names.
bool iniNamesEqual(std::string_view a, std::string_view b);
// The text without leading and trailing blanks (space, tab, CR).
std::string_view iniTrim(std::string_view text);
// A decimal integer with an optional sign, or "$" (or "0x") and up to 8 hex
// digits taken as a 32-bit pattern ("$FFFFFFFF" is -1), with nothing else
// around it. False, value untouched, when the text is not such a number or is
// out of range.
bool tryParseIniInteger(std::string_view text, int32_t& value);

class IniDocument final {
public:
    IniDocument();
    explicit IniDocument(std::string_view text);

    // Replaces the contents with the parsed text.
    void parse(std::string_view text);
    // The whole text, lines ending in CR LF.
    std::string serialize() const;

    // The value of the first matching entry, or nothing. The view is valid
    // until the next change.
    std::optional<std::string_view> findValue(std::string_view section, std::string_view key) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    // Distinct section names, in file order, spelt as at their first occurrence.
    std::vector<std::string> sectionNames() const;
    // Distinct keys of the section, in file order.
    std::vector<std::string> keyNames(std::string_view section) const;
    // Key and value of each distinct key of the section, in file order.
    std::vector<std::pair<std::string, std::string>> sectionValues(std::string_view section) const;

    // Sets the value of the first matching entry, or adds the entry after the
    // last entry of the section, or adds the section at the end. The value is
    // cut at its first CR, LF or NUL. False, and nothing changed, when the
    // names would not read back as written: a section name with a LF or a
    // NUL, or longer than kIniMaxNameLength - 2; an empty key, one holding
    // '=', a LF or a NUL, one longer than kIniMaxNameLength, or one starting
    // with ';', '#' or '[' (such a key, read from a file, can be read and
    // deleted but not written). Names lose surrounding blanks.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes every entry of the key in the section; true when one was removed.
    bool deleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines; true when one was removed.
    bool eraseSection(std::string_view section);

private:
    struct Line {
        std::string text; // without line end; a run of other lines is one Line, joined by '\n'
        bool entry = false;
    };
    struct Section {
        std::string header; // the header line; empty for the lines before the first header
        std::vector<Line> lines;
        // Made on the first look-up of a key and dropped by changes that
        // move lines, so that reading every key of a large section stays
        // linear; none for the many sections never looked into.
        struct KeyIndex {
            std::unordered_map<std::string, std::size_t> lines; // folded key -> line of its first entry
            std::size_t afterLastEntry = 0;                      // where a new key goes
        };
        mutable std::unique_ptr<KeyIndex> keys;
    };

    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    static void indexKeys(const Section& section);
    // The line of the first entry of the key, or npos.
    static std::size_t findEntry(const Section& section, std::string_view key);
    void rebuildIndex();
    void appendRawLine(std::string_view line);

    bool m_bom = false;
    std::vector<Section> m_sections; // [0] holds the lines before the first header
    std::unordered_map<std::string, std::size_t> m_index; // folded name -> first section
};

} // namespace tvx

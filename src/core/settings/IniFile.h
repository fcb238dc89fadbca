#pragma once
// The settings file: classic INI text. Section and key names compare without
// regard to case; the order of sections, keys and unknown lines is kept.
// Booleans are written "True"/"False" and read tolerantly.
//
// IniFile is the direct path: every read and write goes to the file at
// once. BufferedIniFile is the buffered path: the file is read when the object
// is created, and written back as a whole only by updateFile().
//
// The line rules (headers, entries, comments, blanks, duplicates) are those of
// IniDocument in core/settings/IniText.h. A missing file reads as empty and is
// created by the first write. Whole-file writes go to a temporary file that is
// renamed over the real file (a symbolic link is followed; mode and group are
// kept); where the folder takes no new file, the file is written in place.
// Every write reads the file afresh under an advisory lock shared with other
// processes (core/util/FileLock.h) and changes only the keys it was asked to,
// so two programs saving at once keep each other's keys.
// A failed write is logged and reported once to the failure handler (below),
// and again only after a write succeeded in between; UpdateFile returns it. A file that is there but cannot be read (no access, not
// a plain file, larger than MaxFileSize) reads as empty and is never
// overwritten. Nothing here throws.
//
// A damaged file (a line with a NUL byte or a name longer than
// kIniMaxNameLength, or more than MaxFileSize bytes) is read without its
// damaged lines: every sound line before and after them is read, in every
// section. A UTF-16 file (by its byte-order mark) is read as text and written
// back as UTF-8. Before the first write over a damaged file, the whole file
// is copied aside under a name no earlier copy has (see
// kDamagedSettingsSuffix); when that copy fails, nothing is written. Reading
// never writes, moves or copies the file.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings/Colors.h"

namespace tvx {

class IniDocument;

class IniFileBase {
public:
    // A settings file larger than this is taken as unreadable, and a change
    // that would make the file larger is not written.
    static constexpr std::size_t MaxFileSize = 16u << 20;

    explicit IniFileBase(std::string fileName) : m_fileName(std::move(fileName)) {}
    virtual ~IniFileBase() = default;
    IniFileBase(const IniFileBase&) = delete;
    IniFileBase& operator=(const IniFileBase&) = delete;

    const std::string& fileName() const { return m_fileName; }

    virtual std::string readString(const std::string& section, const std::string& key, const std::string& def) const = 0;
    // The value loses its first CR or LF and all that follows. Names that cannot
    // be written as they are (see IniDocument::SetValue) are ignored.
    virtual void writeString(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual bool sectionExists(const std::string& section) const = 0;
    virtual bool valueExists(const std::string& section, const std::string& key) const = 0;
    // The keys of a section, in file order.
    virtual std::vector<std::string> readSection(const std::string& section) const = 0;
    // The keys of a section with their values, in file order.
    virtual std::vector<std::pair<std::string, std::string>> readSectionValues(const std::string& section) const = 0;
    // The section names, in file order.
    virtual std::vector<std::string> readSections() const = 0;
    virtual void eraseSection(const std::string& section) = 0;
    virtual void deleteKey(const std::string& section, const std::string& key) = 0;

    // Decimal with an optional sign, or "$"-hex; a missing or unreadable value
    // yields def. Written in decimal.
    int readInteger(const std::string& section, const std::string& key, int def) const;
    void writeInteger(const std::string& section, const std::string& key, int value);
    // True for "TRUE" and "YES" in any case and for exactly "1"; any other
    // text is false; a missing key yields def. Written "True" or "False".
    bool readBool(const std::string& section, const std::string& key, bool def) const;
    void writeBool(const std::string& section, const std::string& key, bool value);
    // A standard colour name, "$"-hex or decimal; a missing or unreadable value
    // yields def. Written as the name, else "$" and 8 hex digits.
    Color readColor(const std::string& section, const std::string& key, Color def) const;
    void writeColor(const std::string& section, const std::string& key, Color value);

private:
    std::string m_fileName;
};

class IniFile final : public IniFileBase {
public:
    // The longest value a read returns; a longer one is cut, at the start of a
    // UTF-8 character.
    static constexpr std::size_t MaxValueLength = 2047;

    explicit IniFile(std::string fileName);

    std::string readString(const std::string& section, const std::string& key, const std::string& def) const override;
    void writeString(const std::string& section, const std::string& key, const std::string& value) override;
    bool sectionExists(const std::string& section) const override;
    bool valueExists(const std::string& section, const std::string& key) const override;
    std::vector<std::string> readSection(const std::string& section) const override;
    std::vector<std::pair<std::string, std::string>> readSectionValues(const std::string& section) const override;
    std::vector<std::string> readSections() const override;
    void eraseSection(const std::string& section) override;
    void deleteKey(const std::string& section, const std::string& key) override;
};

// At most IniFile::MaxValueLength bytes of a value, not ending inside a UTF-8
// character: what a read through IniFile returns.
std::string cutIniValue(std::string_view value);

class BufferedIniFile final : public IniFileBase {
public:
    // Reads the file into memory.
    explicit BufferedIniFile(std::string fileName);
    ~BufferedIniFile() override;

    // What made the file damaged when it was read (see readableSettingsText);
    // empty when it was sound.
    const std::string& damage() const { return m_damage; }

    std::string readString(const std::string& section, const std::string& key, const std::string& def) const override;
    void writeString(const std::string& section, const std::string& key, const std::string& value) override;
    bool sectionExists(const std::string& section) const override;
    bool valueExists(const std::string& section, const std::string& key) const override;
    std::vector<std::string> readSection(const std::string& section) const override;
    std::vector<std::pair<std::string, std::string>> readSectionValues(const std::string& section) const override;
    std::vector<std::string> readSections() const override;
    void eraseSection(const std::string& section) override;
    void deleteKey(const std::string& section, const std::string& key) override;

    // Writes the changes made since creation (or the last update) to the
    // file: the file is read again under the lock, the changes are made to
    // it in their order and it is written back as a whole, so keys that
    // another process wrote meanwhile are kept unless this object changed
    // them too; the memory copy then holds the file as written. False when it
    // could not be written or would be larger than MaxFileSize, or when the
    // file was there but unreadable at creation or now (the file is then left
    // as it is).
    bool updateFile();

private:
    struct Change {
        enum Kind { Set, DeleteKey, EraseSection } What;
        std::string Section, Key, Value;
    };

    std::unique_ptr<IniDocument> m_doc;
    std::vector<Change> m_changes;
    bool m_canUpdate = false;
    std::string m_damage;
};

// The program folder: set by --home, else $TALLYVOX_HOME, else the folder of
// the executable when a file "portable" (or a settings file) stands beside
// it, else the user's data folder (created when missing).
std::string programFolder();
// $XDG_DATA_HOME/Tallyvox, else ~/.local/share/Tallyvox; empty without a home.
std::string userDataFolder();
// An empty folder goes back to the environment and the executable's folder.
void setProgramFolder(const std::string& folder);
// Receives the sentence that tells the user a settings file could not be
// written (see SettingsWriteFailureText); it may run on any thread that
// writes settings.
using SettingsWriteFailureHandler = std::function<void(const std::string& message)>;
void setSettingsWriteFailureHandler(SettingsWriteFailureHandler handler);
// "Unable to save the settings to PATH: REASON. Changes to the settings are
// not kept until the file can be written."
std::string settingsWriteFailureText(const std::string& path, const std::string& reason);

// A damaged settings file is kept aside under its name with this ending, the
// local date and time ("-YYYYMMDD-HHMMSS") and, when that name is taken, a
// counter ("-2", "-3", ...).
inline constexpr const char* kDamagedSettingsSuffix = ".damaged";
// The text of a settings file's bytes as it is read: a UTF-16 text (by its
// byte-order mark) as UTF-8, without its damaged lines: a line that holds a
// NUL byte, or whose name part (a header line whole, else the text before
// the first '=', blanks around it aside) is longer than kIniMaxNameLength;
// after a damaged section header, its lines up to the next header go too.
// Values may be of any length. cutShort says the bytes were cut at
// MaxFileSize, so their last line without a line end is not whole and is
// left out. reason says what was left out; empty when nothing was.
std::string readableSettingsText(std::string_view bytes, bool cutShort, std::string& reason);
// "The settings file PATH was damaged (REASON). The damaged lines were
// skipped and every other setting was read; the damaged file is kept as
// KEPT."
std::string damagedSettingsText(const std::string& path, const std::string& reason, const std::string& keptAs);
// "The settings file PATH is damaged (REASON). The damaged lines were
// skipped and every other setting was read; the file is left as it is."
std::string damagedSettingsReadText(const std::string& path, const std::string& reason);
// For commands that only read: the sentence of damagedSettingsReadText when
// the file is damaged, else empty. Writes nothing. (A command that holds the
// file in a BufferedIniFile asks it for its damage() instead.)
std::string checkSettingsFile(const std::string& path);
// Checks the settings file once, at start, for a program that writes it: a
// damaged file is copied aside and rewritten with its readable lines. Returns
// the sentence that tells the user (damagedSettingsText, or the write
// failure), empty when the file is sound or missing.
std::string repairDamagedSettingsFile(const std::string& path);

// programFolder() + "/Tallyvox.ini".
std::string settingsPath();

} // namespace tvx

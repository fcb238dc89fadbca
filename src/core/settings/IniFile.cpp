/*
 * Reads and changes the INI settings file for several threads and processes, and works out which
 * folder it lives in. Both file classes parse what readSettingsText returns into an IniDocument:
 * the direct one on each call, the buffered one once, after which it keeps that copy and a list of
 * changes. Writers take g_writeMutex, then the FileLock, read the file again, keep a damaged file
 * aside and only then write. Results go through noteWriteResult, whose single flag makes a run of
 * failures one report. The guarded wrapper turns exceptions into fallback values.
 */
#include "core/settings/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/eventlog/EventLog.h"
#include "core/settings/IniText.h"
#include "core/util/FileLock.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kSettingsFileName = "Tallyvox.ini";
// A file of this name beside the executable keeps the program folder there.
constexpr const char* kPortableMarker = "portable";
constexpr const char* kUserDataFolderName = "Tallyvox";
constexpr const char* kHomeVariable = "TALLYVOX_HOME";
constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kTooLargeReason = "the settings would be larger than 16 MB";
constexpr const char* kUnreadableReason = "the file is there but cannot be read, so it is left as it is";
const std::string kTrueText = "True";
const std::string kFalseText = "False";

// Serialises the read-change-write cycles of this process on settings files.
std::mutex g_writeMutex;

// Guards g_programFolder, which one thread may set while another works out the folder.
std::mutex g_folderMutex;
std::string g_programFolder;

// The state decides what a writer may do: Read and Missing can be written at once, Damaged only
// after a copy was kept aside, Unreadable not at all.
enum class FileState { Read, Damaged, Missing, Unreadable };

constexpr const char* kDamagedKeptAsideFailedReason = "the settings file is damaged and could not be kept aside";

// Reads the settings file: at most MaxFileSize bytes of a plain file, as
// readable text (see readableSettingsText). damage, when given, receives what
// made the file Damaged.
FileState readSettingsText(const std::string& path, std::string& text, std::string* damage = nullptr)
{
    text.clear();
    // O_NONBLOCK: a FIFO in the file's place must not block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Only a missing file or a path that runs through something other than a folder counts as
    // Missing. With any other error, such as no permission, a file may well be there, so writers
    // must not start afresh over it.
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileState::Missing : FileState::Unreadable;
    FileState state = FileState::Read;
    bool cutShort = false;
    std::string bytes;
    struct stat st {};
    // Checks the open descriptor rather than the path, so the answer is about the very file that
    // is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        state = FileState::Unreadable;
    } else {
        // The size only sets the reserve; the loop reads until the end, so a file that grows or
        // shrinks meanwhile is still read as it is.
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), IniFileBase::MaxFileSize));
        char buf[64 * 1024];
        for (;;) {
            // With exactly MaxFileSize bytes read, room is 0 and one more byte is asked for:
            // getting none means the file just fits, getting one means it is larger and is cut.
            const std::size_t room = IniFileBase::MaxFileSize - bytes.size();
            // One byte past the limit tells a file that is larger.
            const ssize_t n = ::read(fd, buf, std::min(sizeof buf, room + 1));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                state = FileState::Unreadable;
                break;
            }
            if (n == 0)
                break;
            if (static_cast<std::size_t>(n) > room) {
                bytes.append(buf, room);
                cutShort = true;
                break;
            }
            bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // Text is still empty here, so bytes read before a failure do not reach the caller.
    if (state != FileState::Read)
        return state;
    std::string reason;
    // Text is filled for a Damaged file too, with the lines that could be read; callers go on with
    // it.
    text = readableSettingsText(bytes, cutShort, reason);
    if (!reason.empty()) {
        if (damage)
            *damage = reason;
        return FileState::Damaged;
    }
    return FileState::Read;
}

// "PATH.damaged-YYYYMMDD-HHMMSS" in local time; "-2", "-3", ... follow when
// that name is taken.
std::string damagedCopyName(const std::string& path, int attempt)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The first attempt adds no number, the second ends in "-2". The clock is read on each
    // attempt, so the stamp may move on while names are tried.
    return path + kDamagedSettingsSuffix + "-" + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "");
}

constexpr int kMaxDamagedCopyAttempts = 1000;

// Writes bytes to a file of a new name (see damagedCopyName): complete in a
// temporary file first, then linked to a name that no file has, so an earlier
// copy is never replaced. Where the folder takes no links, the copy is made
// under its new name with an exclusive create. keptAs receives the name.
bool writeDamagedCopy(const std::string& path, const std::string& bytes, std::string& keptAs, std::string& error)
{
    // mkstemp writes the chosen name over the six X's, so temp must be a changeable string; from
    // then on it names the real file. It lies beside the settings file because a hard link cannot
    // cross file systems.
    std::string temp = path + kDamagedSettingsSuffix + ".tmpXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The bytes must be on disk before the copy gets its final name, since the settings file is
    // written over on the strength of that copy.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, because close and unlink may change errno before the message is made.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = std::strerror(written ? errno : writeErrno);
        ::unlink(temp.c_str());
        return false;
    }
    bool linked = false;
    bool exclusive = false;
    for (int attempt = 1; attempt <= kMaxDamagedCopyAttempts && !linked; ++attempt) {
        keptAs = damagedCopyName(path, attempt);
        if (!exclusive) {
            // link fails with EEXIST when the name is taken, so finding a free name and claiming
            // it are one step, even with another process doing the same.
            if (::link(temp.c_str(), keptAs.c_str()) == 0) {
                linked = true;
                break;
            }
            if (errno == EEXIST)
                continue;
            // Stays set for the remaining attempts. This attempt goes on below with the same name,
            // so no number is skipped.
            exclusive = true; // no links here
        }
        // O_EXCL gives the same promise as link did: an existing file makes the open fail and the
        // next number is tried.
        const int out = ::open(keptAs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0) {
            if (errno == EEXIST)
                continue;
            error = std::strerror(errno);
            break;
        }
        const bool copied = writeAll(out, bytes) && ::fsync(out) == 0;
        const int copyErrno = errno;
        // A partly written copy is removed and the search ends, so a name that stays behind stands
        // for a whole copy.
        if (::close(out) != 0 || !copied) {
            error = std::strerror(copied ? errno : copyErrno);
            ::unlink(keptAs.c_str());
            break;
        }
        linked = true;
    }
    ::unlink(temp.c_str());
    if (!linked && error.empty())
        error = "no free name for the copy";
    return linked;
}

// Copies a damaged settings file aside under a name of its own before
// anything is written over it; false when the copy could not be made.
// keptAs receives the copy's name.
bool keepDamagedFileAside(const std::string& path, const std::string& reason, std::string& keptAs)
{
    std::string bytes;
    std::string error = "it cannot be read";
    // Takes the file's own bytes, not the text from readSettingsText, which has already lost the
    // damaged lines this copy is meant to keep.
    if (!readWholeFile(path, bytes) || !writeDamagedCopy(path, bytes, keptAs, error)) {
        logEvent(kLogSource, "Unable to keep the damaged settings file " + path + " aside: " + error, llNormal);
        return false;
    }
    logEvent(kLogSource, damagedSettingsText(path, reason, keptAs), llNormal);
    return true;
}

std::mutex g_failureMutex;
SettingsWriteFailureHandler g_failureHandler;
// True from a failed write until the next successful one. g_failureMutex guards it together with
// the handler.
bool g_failing = false;

// A failed write is logged and handed to the program once; the next failure
// is reported again only after a write has succeeded in between.
void noteWriteResult(const std::string& path, bool ok, const std::string& reason)
{
    SettingsWriteFailureHandler handler;
    {
        const std::lock_guard lock(g_failureMutex);
        // For the results failed, failed, written, failed, the first and the last are reported.
        // The flag is not kept per path, so a success on one file also ends a run of failures on
        // another.
        const bool report = !ok && !g_failing;
        g_failing = !ok;
        if (!report)
            return;
        // Copied so that it runs without g_failureMutex and may itself set a new handler. Callers
        // can still hold g_writeMutex, which is not recursive, so a handler must not write
        // settings on the same thread.
        handler = g_failureHandler;
    }
    const std::string message = settingsWriteFailureText(path, reason);
    logEvent(kLogSource, message, llNormal);
    if (handler)
        handler(message);
}

// A text too large to be read back is not written: the file keeps its last
// readable contents. The settings file is replaced through a temporary file;
// where the folder takes no new file, it is written in place.
bool writeSettingsText(const std::string& path, const std::string& text)
{
    // A text of exactly MaxFileSize bytes is still written, as readSettingsText accepts that size.
    if (text.size() > IniFileBase::MaxFileSize) {
        noteWriteResult(path, false, kTooLargeReason);
        return false;
    }
    std::string error;
    const bool ok = writeFileAtomically(path, text, &error, WriteFallback::InPlace);
    noteWriteResult(path, ok, error);
    return ok;
}

// The document of the file; an unreadable file gives an empty one.
IniDocument loadDocument(const std::string& path)
{
    std::string text;
    // The state is not needed here: a missing or unreadable file leaves text empty, so reads end
    // in their defaults, and a damaged one gives its readable lines.
    readSettingsText(path, text);
    return IniDocument(text);
}

// Reads the file, applies the change and, when it changed something, writes
// the file back as a whole. An unreadable file is left alone.
template <class Change>
void changeFile(const std::string& path, Change change)
{
    // Both locks are held from the read to the end of the write; otherwise a change made in
    // between by another thread or process would be written over. updateFile and
    // repairDamagedSettingsFile take them in the same order, which they must keep to avoid a
    // deadlock.
    const std::lock_guard lock(g_writeMutex);
    const FileLock otherProcesses(path);
    IniDocument doc;
    std::string damage;
    FileState state = FileState::Read;
    {
        std::string text;
        state = readSettingsText(path, text, &damage);
        if (state == FileState::Unreadable) {
            noteWriteResult(path, false, kUnreadableReason);
            return;
        }
        doc.parse(text);
    }
    // The change tells whether it altered the document. If not, nothing is written, and a damaged
    // file stays as it is without a copy.
    if (!change(doc))
        return;
    std::string keptAs;
    // Must come before the write: doc holds only the readable lines, so afterwards the skipped
    // ones exist in the copy alone.
    if (state == FileState::Damaged && !keepDamagedFileAside(path, damage, keptAs)) {
        noteWriteResult(path, false, kDamagedKeptAsideFailedReason);
        return;
    }
    writeSettingsText(path, doc.serialize());
}

// Runs f; an exception ends in the fallback, so none leaves this layer.
template <class R, class F>
R guarded(R fallback, F f) noexcept
{
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

template <class F>
void guarded(F f) noexcept
{
    try {
        f();
    } catch (...) {
    }
}

std::string withoutTrailingSlashes(std::string folder)
{
    // The size test keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80,
// while the lead byte 0xC3 gives 0xC0.
bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::string cutIniValue(std::string_view value)
{
    constexpr std::size_t max = IniFile::MaxValueLength;
    if (value.size() <= max)
        return std::string(value);
    std::size_t cut = max;
    // value[cut] is the first byte left out. If it continues a character, the cut moves back to
    // that character's start: with a three-byte character at 2046 to 2048, byte 2047 is a
    // continuation, so the cut goes to 2046. Three steps are enough, as a UTF-8 character has at
    // most three such bytes.
    while (cut > 0 && max - cut < 3 && isUtf8Continuation(value[cut]))
        --cut;
    // Still a continuation after three steps means the bytes are not UTF-8, so there is no
    // character to protect and the full length is kept.
    if (isUtf8Continuation(value[cut]))
        cut = max;
    return std::string(value.substr(0, cut));
}

// ---- values on top of text -------------------------------------------------

int IniFileBase::readInteger(const std::string& section, const std::string& key, int def) const
{
    return guarded(def, [&] {
        int32_t value = def;
        // Returns def itself when the parse fails, so it does not matter what the parser left in
        // value.
        return tryParseIniInteger(readString(section, key, std::string()), value) ? value : def;
    });
}

void IniFileBase::writeInteger(const std::string& section, const std::string& key, int value)
{
    // Goes through the virtual writeString: an IniFile writes the file now, a BufferedIniFile only
    // notes the change for updateFile.
    guarded([&] { writeString(section, key, std::to_string(value)); });
}

bool IniFileBase::readBool(const std::string& section, const std::string& key, bool def) const
{
    return guarded(def, [&] {
        // The default travels as text, so a missing key takes the same comparison as a stored one.
        // Stored text that is not recognised, such as "on", gives false even when def is true.
        const std::string text = readString(section, key, def ? kTrueText : kFalseText);
        return iniNamesEqual(text, "TRUE") || iniNamesEqual(text, "YES") || text == "1";
    });
}

void IniFileBase::writeBool(const std::string& section, const std::string& key, bool value)
{
    guarded([&] { writeString(section, key, value ? kTrueText : kFalseText); });
}

Color IniFileBase::readColor(const std::string& section, const std::string& key, Color def) const
{
    return guarded(def, [&] {
        Color color = def;
        return stringToColor(readString(section, key, std::string()), color) ? color : def;
    });
}

void IniFileBase::writeColor(const std::string& section, const std::string& key, Color value)
{
    guarded([&] { writeString(section, key, colorToString(value)); });
}

// ---- direct path -------------------------------------------------------------

IniFile::IniFile(std::string fileName) : IniFileBase(std::move(fileName)) {}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) const
{
    return guarded(def, [&] {
        // Each read loads and parses the whole file, so it sees what other processes wrote last;
        // for many reads in a row BufferedIniFile does this once.
        const IniDocument doc = loadDocument(fileName());
        const auto value = doc.findValue(section, key);
        return value ? cutIniValue(*value) : def;
    });
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    // The result of setValue goes back to changeFile, which writes the file only when it is true.
    guarded([&] { changeFile(fileName(), [&](IniDocument& doc) { return doc.setValue(section, key, value); }); });
}

bool IniFile::sectionExists(const std::string& section) const
{
    return guarded(false, [&] { return loadDocument(fileName()).sectionExists(section); });
}

bool IniFile::valueExists(const std::string& section, const std::string& key) const
{
    return guarded(false, [&] { return loadDocument(fileName()).valueExists(section, key); });
}

std::vector<std::string> IniFile::readSection(const std::string& section) const
{
    return guarded(std::vector<std::string>(), [&] { return loadDocument(fileName()).keyNames(section); });
}

std::vector<std::pair<std::string, std::string>> IniFile::readSectionValues(const std::string& section) const
{
    return guarded(std::vector<std::pair<std::string, std::string>>(), [&] {
        auto values = loadDocument(fileName()).sectionValues(section);
        // Cut like the result of readString, so both ways of reading a key give the same value.
        for (auto& [key, value] : values)
            value = cutIniValue(value);
        return values;
    });
}

std::vector<std::string> IniFile::readSections() const
{
    return guarded(std::vector<std::string>(), [&] { return loadDocument(fileName()).sectionNames(); });
}

void IniFile::eraseSection(const std::string& section)
{
    guarded([&] { changeFile(fileName(), [&](IniDocument& doc) { return doc.eraseSection(section); }); });
}

void IniFile::deleteKey(const std::string& section, const std::string& key)
{
    guarded([&] { changeFile(fileName(), [&](IniDocument& doc) { return doc.deleteKey(section, key); }); });
}

// ---- buffered path -------------------------------------------------------------

BufferedIniFile::BufferedIniFile(std::string path) : IniFileBase(std::move(path))
{
    try {
        std::string text;
        // Missing and damaged files may be updated later; only an unreadable one bars it, for the
        // whole life of this object.
        m_canUpdate = readSettingsText(fileName(), text, &m_damage) != FileState::Unreadable;
        m_doc = std::make_unique<IniDocument>(text);
    } catch (...) {
        // Without a document, reads give their defaults, changes are dropped and updateFile
        // reports failure.
        m_canUpdate = false;
        m_doc.reset();
    }
}

// Defined here because the header only declares IniDocument, and deleting it through unique_ptr
// needs the full type. Changes not yet passed to updateFile are lost with the object.
BufferedIniFile::~BufferedIniFile() = default;

std::string BufferedIniFile::readString(const std::string& section, const std::string& key, const std::string& def) const
{
    return guarded(def, [&] {
        const auto value = m_doc ? m_doc->findValue(section, key) : std::nullopt;
        // Returns the value whole, whereas IniFile cuts it at MaxValueLength.
        return value ? std::string(*value) : def;
    });
}

void BufferedIniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    guarded([&] {
        // A set that setValue turns down is not recorded, so updateFile then leaves whatever the
        // file holds for that key.
        if (m_doc && m_doc->setValue(section, key, value))
            m_changes.push_back({Change::Set, section, key, value});
    });
}

bool BufferedIniFile::sectionExists(const std::string& section) const
{
    return m_doc && m_doc->sectionExists(section);
}

bool BufferedIniFile::valueExists(const std::string& section, const std::string& key) const
{
    return m_doc && m_doc->valueExists(section, key);
}

std::vector<std::string> BufferedIniFile::readSection(const std::string& section) const
{
    return guarded(std::vector<std::string>(), [&] { return m_doc ? m_doc->keyNames(section) : std::vector<std::string>(); });
}

std::vector<std::pair<std::string, std::string>> BufferedIniFile::readSectionValues(const std::string& section) const
{
    using Values = std::vector<std::pair<std::string, std::string>>;
    return guarded(Values(), [&] { return m_doc ? m_doc->sectionValues(section) : Values(); });
}

std::vector<std::string> BufferedIniFile::readSections() const
{
    return guarded(std::vector<std::string>(), [&] { return m_doc ? m_doc->sectionNames() : std::vector<std::string>(); });
}

void BufferedIniFile::eraseSection(const std::string& section)
{
    guarded([&] {
        // Recorded even when the copy had no such section: another process
        // may have written one that this erase must remove too.
        if (m_doc) {
            m_doc->eraseSection(section);
            m_changes.push_back({Change::EraseSection, section, {}, {}});
        }
    });
}

void BufferedIniFile::deleteKey(const std::string& section, const std::string& key)
{
    guarded([&] {
        if (m_doc) {
            m_doc->deleteKey(section, key);
            // Recorded whatever the copy held, so that a key added to the file since it was read
            // is deleted too.
            m_changes.push_back({Change::DeleteKey, section, key, {}});
        }
    });
}

bool BufferedIniFile::updateFile()
{
    return guarded(false, [&] {
        if (!m_canUpdate || !m_doc) {
            noteWriteResult(fileName(), false, kUnreadableReason);
            return false;
        }
        const std::lock_guard lock(g_writeMutex);
        const FileLock otherProcesses(fileName());
        std::string text;
        std::string damage;
        const FileState state = readSettingsText(fileName(), text, &damage);
        if (state == FileState::Unreadable) {
            noteWriteResult(fileName(), false, kUnreadableReason);
            return false;
        }
        std::string keptAs;
        // There is no check for an empty change list: an update without changes also keeps a
        // damaged file aside and rewrites it.
        if (state == FileState::Damaged && !keepDamagedFileAside(fileName(), damage, keptAs)) {
            noteWriteResult(fileName(), false, kDamagedKeptAsideFailedReason);
            return false;
        }
        // Starts from the file as it is now, not from m_doc. If the file had A=1 and B=1, this
        // object set A=2 and another process wrote B=5, the result is A=2 and B=5.
        auto merged = std::make_unique<IniDocument>(text);
        // The order counts: erasing a section and then setting a key in it leaves that key, while
        // the reverse would remove it.
        for (const Change& change : m_changes) {
            switch (change.What) {
            case Change::Set:
                merged->setValue(change.Section, change.Key, change.Value);
                break;
            case Change::DeleteKey:
                merged->deleteKey(change.Section, change.Key);
                break;
            case Change::EraseSection:
                merged->eraseSection(change.Section);
                break;
            }
        }
        // On failure m_doc and m_changes stay as they were, so a later call can try the same
        // changes again.
        if (!writeSettingsText(fileName(), merged->serialize()))
            return false;
        m_doc = std::move(merged);
        // Once written, the changes must go, or the next update would repeat them over newer
        // values from other processes.
        m_changes.clear();
        return true;
    });
}

// ---- where the file lives --------------------------------------------------------

std::string userDataFolder()
{
    std::string base;
    // A relative XDG_DATA_HOME is passed over and HOME is tried, so the folder does not depend on
    // the current directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        return {};
    return withoutTrailingSlashes(base) + "/" + kUserDataFolderName;
}

std::string programFolder()
{
    {
        // Held only for this block; the environment and file system are looked at without the
        // lock.
        const std::lock_guard lock(g_folderMutex);
        if (!g_programFolder.empty())
            return withoutTrailingSlashes(g_programFolder);
    }
    if (const char* home = std::getenv(kHomeVariable); home && *home)
        return withoutTrailingSlashes(home);
    std::error_code ec;
    // On failure exe is an empty path, so both tests of its parent folder below are false.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A portable installation (a build folder, a copy on a share) keeps its
    // settings beside the program; an installed program cannot write there.
    if (!ec && exe.has_parent_path()) {
        const std::filesystem::path folder = exe.parent_path();
        // With ec given, exists returns false instead of throwing, so a folder that cannot be
        // examined counts as having no marker.
        if (std::filesystem::exists(folder / kPortableMarker, ec) || std::filesystem::exists(folder / kSettingsFileName, ec))
            return folder.string();
    }
    if (const std::string data = userDataFolder(); !data.empty()) {
        // The folder is returned whether or not it could be made; a write that fails there is
        // reported by noteWriteResult.
        std::filesystem::create_directories(data, ec);
        return data;
    }
    if (exe.has_parent_path())
        return exe.parent_path().string();
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

void setProgramFolder(const std::string& folder)
{
    const std::lock_guard lock(g_folderMutex);
    // Stored as given, and trimmed when programFolder reads it. IniFile objects that already exist
    // keep the path they were made with.
    g_programFolder = folder;
}

std::string settingsWriteFailureText(const std::string& path, const std::string& reason)
{
    return "Unable to save the settings to " + path + ": " + reason +
           ". Changes to the settings are not kept until the file can be written.";
}

void setSettingsWriteFailureHandler(SettingsWriteFailureHandler handler)
{
    const std::lock_guard lock(g_failureMutex);
    g_failureHandler = std::move(handler);
    // Cleared so that a new handler hears of the next failure even if the previous one was told of
    // this run.
    g_failing = false;
}

std::string damagedSettingsText(const std::string& path, const std::string& reason, const std::string& keptAs)
{
    return "The settings file " + path + " was damaged (" + reason +
           "). The damaged lines were skipped and every other setting was read; the damaged file is kept as " +
           keptAs + ".";
}

std::string damagedSettingsReadText(const std::string& path, const std::string& reason)
{
    return "The settings file " + path + " is damaged (" + reason +
           "). The damaged lines were skipped and every other setting was read; the file is left as it is.";
}

std::string checkSettingsFile(const std::string& path)
{
    return guarded(std::string(), [&] {
        std::string text;
        std::string damage;
        // Empty also comes back for a missing or unreadable file and after an exception, so it
        // means only that no damage was found.
        if (readSettingsText(path, text, &damage) != FileState::Damaged)
            return std::string();
        return damagedSettingsReadText(path, damage);
    });
}

std::string repairDamagedSettingsFile(const std::string& path)
{
    return guarded(std::string(), [&] {
        // Taken before the check, so the file found damaged is the same one that is copied and
        // rewritten.
        const std::lock_guard lock(g_writeMutex);
        const FileLock otherProcesses(path);
        std::string text;
        std::string damage;
        if (readSettingsText(path, text, &damage) != FileState::Damaged)
            return std::string();
        std::string keptAs;
        if (!keepDamagedFileAside(path, damage, keptAs))
            return settingsWriteFailureText(path, kDamagedKeptAsideFailedReason);
        // The readable lines are rewritten as the program writes the file.
        writeSettingsText(path, IniDocument(text).serialize());
        return damagedSettingsText(path, damage, keptAs);
    });
}

std::string settingsPath()
{
    const std::string folder = programFolder();
    // Only the root folder still ends in a slash after trimming; the test avoids "//Tallyvox.ini"
    // there.
    return folder + (folder.ends_with('/') ? "" : "/") + kSettingsFileName;
}

} // namespace tvx

#include "core/settings/IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/eventlog/EventLog.h"
#include "core/settings/IniText.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kSettingsFileName = "Tallyvox.ini";
constexpr const char* kHomeVariable = "TALLYVOX_HOME";
constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kTooLargeReason = "the settings would be larger than 16 MB";
constexpr const char* kUnreadableReason = "the file is there but cannot be read, so it is left as it is";
const std::string kTrueText = "True";
const std::string kFalseText = "False";

// Serialises the read-change-write cycles of this process on settings files.
std::mutex g_writeMutex;

std::mutex g_folderMutex;
std::string g_programFolder;

enum class FileState { Read, Missing, Unreadable };

FileState ReadSettingsText(const std::string& path, std::string& text)
{
    text.clear();
    // O_NONBLOCK: a FIFO in the file's place must not block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileState::Missing : FileState::Unreadable;
    FileState state = FileState::Read;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > TvxCustomIniFile::MaxFileSize) {
        state = FileState::Unreadable;
    } else {
        text.reserve(static_cast<std::size_t>(st.st_size));
        char buf[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || text.size() + static_cast<std::size_t>(n) > TvxCustomIniFile::MaxFileSize) {
                state = FileState::Unreadable;
                break;
            }
            if (n == 0)
                break;
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (state != FileState::Read)
        text.clear();
    return state;
}

std::mutex g_failureMutex;
TSettingsWriteFailureHandler g_failureHandler;
bool g_failing = false;

// A failed write is logged and handed to the program once; the next failure
// is reported again only after a write has succeeded in between.
void NoteWriteResult(const std::string& path, bool ok, const std::string& reason)
{
    TSettingsWriteFailureHandler handler;
    {
        const std::lock_guard lock(g_failureMutex);
        const bool report = !ok && !g_failing;
        g_failing = !ok;
        if (!report)
            return;
        handler = g_failureHandler;
    }
    const std::string message = SettingsWriteFailureText(path, reason);
    pLogEvent(kLogSource, message, llNormal);
    if (handler)
        handler(message);
}

// A text too large to be read back is not written: the file keeps its last
// readable contents. The settings file is replaced through a temporary file;
// where the folder takes no new file, it is written in place.
bool WriteSettingsText(const std::string& path, const std::string& text)
{
    if (text.size() > TvxCustomIniFile::MaxFileSize) {
        NoteWriteResult(path, false, kTooLargeReason);
        return false;
    }
    std::string error;
    const bool ok = WriteFileAtomically(path, text, &error, TWriteFallback::InPlace);
    NoteWriteResult(path, ok, error);
    return ok;
}

// The document of the file; an unreadable file gives an empty one.
IniDocument LoadDocument(const std::string& path)
{
    std::string text;
    ReadSettingsText(path, text);
    return IniDocument(text);
}

// Reads the file, applies the change and, when it changed something, writes
// the file back as a whole. An unreadable file is left alone.
template <class Change>
void ChangeFile(const std::string& path, Change change)
{
    const std::lock_guard lock(g_writeMutex);
    IniDocument doc;
    {
        std::string text;
        if (ReadSettingsText(path, text) == FileState::Unreadable) {
            NoteWriteResult(path, false, kUnreadableReason);
            return;
        }
        doc.Parse(text);
    }
    if (change(doc))
        WriteSettingsText(path, doc.Serialize());
}

// Runs f; an exception ends in the fallback, so none leaves this layer.
template <class R, class F>
R Guarded(R fallback, F f) noexcept
{
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

template <class F>
void Guarded(F f) noexcept
{
    try {
        f();
    } catch (...) {
    }
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// At most MaxValueLength bytes, not ending inside a UTF-8 character.
std::string CutValue(std::string_view value)
{
    constexpr std::size_t max = TvxIniFile::MaxValueLength;
    if (value.size() <= max)
        return std::string(value);
    std::size_t cut = max;
    while (cut > 0 && max - cut < 3 && IsUtf8Continuation(value[cut]))
        --cut;
    if (IsUtf8Continuation(value[cut]))
        cut = max;
    return std::string(value.substr(0, cut));
}

std::string WithoutTrailingSlashes(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

// ---- values on top of text -------------------------------------------------

int TvxCustomIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const
{
    return Guarded(def, [&] {
        int32_t value = def;
        return TryParseIniInteger(ReadString(section, key, std::string()), value) ? value : def;
    });
}

void TvxCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    Guarded([&] { WriteString(section, key, std::to_string(value)); });
}

bool TvxCustomIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    return Guarded(def, [&] {
        const std::string text = ReadString(section, key, def ? kTrueText : kFalseText);
        return IniNamesEqual(text, "TRUE") || IniNamesEqual(text, "YES") || text == "1";
    });
}

void TvxCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    Guarded([&] { WriteString(section, key, value ? kTrueText : kFalseText); });
}

TColor TvxCustomIniFile::ReadColor(const std::string& section, const std::string& key, TColor def) const
{
    return Guarded(def, [&] {
        TColor color = def;
        return StringToColor(ReadString(section, key, std::string()), color) ? color : def;
    });
}

void TvxCustomIniFile::WriteColor(const std::string& section, const std::string& key, TColor value)
{
    Guarded([&] { WriteString(section, key, ColorToString(value)); });
}

// ---- direct path -------------------------------------------------------------

TvxIniFile::TvxIniFile(std::string fileName) : TvxCustomIniFile(std::move(fileName)) {}

std::string TvxIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    return Guarded(def, [&] {
        const IniDocument doc = LoadDocument(FileName());
        const auto value = doc.FindValue(section, key);
        return value ? CutValue(*value) : def;
    });
}

void TvxIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    Guarded([&] { ChangeFile(FileName(), [&](IniDocument& doc) { return doc.SetValue(section, key, value); }); });
}

bool TvxIniFile::SectionExists(const std::string& section) const
{
    return Guarded(false, [&] { return LoadDocument(FileName()).SectionExists(section); });
}

bool TvxIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return Guarded(false, [&] { return LoadDocument(FileName()).ValueExists(section, key); });
}

std::vector<std::string> TvxIniFile::ReadSection(const std::string& section) const
{
    return Guarded(std::vector<std::string>(), [&] { return LoadDocument(FileName()).KeyNames(section); });
}

std::vector<std::pair<std::string, std::string>> TvxIniFile::ReadSectionValues(const std::string& section) const
{
    return Guarded(std::vector<std::pair<std::string, std::string>>(), [&] {
        auto values = LoadDocument(FileName()).SectionValues(section);
        for (auto& [key, value] : values)
            value = CutValue(value);
        return values;
    });
}

std::vector<std::string> TvxIniFile::ReadSections() const
{
    return Guarded(std::vector<std::string>(), [&] { return LoadDocument(FileName()).SectionNames(); });
}

void TvxIniFile::EraseSection(const std::string& section)
{
    Guarded([&] { ChangeFile(FileName(), [&](IniDocument& doc) { return doc.EraseSection(section); }); });
}

void TvxIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    Guarded([&] { ChangeFile(FileName(), [&](IniDocument& doc) { return doc.DeleteKey(section, key); }); });
}

// ---- buffered path -------------------------------------------------------------

TvxMemIniFile::TvxMemIniFile(std::string fileName) : TvxCustomIniFile(std::move(fileName))
{
    try {
        std::string text;
        m_canUpdate = ReadSettingsText(FileName(), text) != FileState::Unreadable;
        m_doc = std::make_unique<IniDocument>(text);
    } catch (...) {
        m_canUpdate = false;
        m_doc.reset();
    }
}

TvxMemIniFile::~TvxMemIniFile() = default;

std::string TvxMemIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    return Guarded(def, [&] {
        const auto value = m_doc ? m_doc->FindValue(section, key) : std::nullopt;
        return value ? std::string(*value) : def;
    });
}

void TvxMemIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    Guarded([&] {
        if (m_doc)
            m_doc->SetValue(section, key, value);
    });
}

bool TvxMemIniFile::SectionExists(const std::string& section) const
{
    return m_doc && m_doc->SectionExists(section);
}

bool TvxMemIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return m_doc && m_doc->ValueExists(section, key);
}

std::vector<std::string> TvxMemIniFile::ReadSection(const std::string& section) const
{
    return Guarded(std::vector<std::string>(), [&] { return m_doc ? m_doc->KeyNames(section) : std::vector<std::string>(); });
}

std::vector<std::pair<std::string, std::string>> TvxMemIniFile::ReadSectionValues(const std::string& section) const
{
    using Values = std::vector<std::pair<std::string, std::string>>;
    return Guarded(Values(), [&] { return m_doc ? m_doc->SectionValues(section) : Values(); });
}

std::vector<std::string> TvxMemIniFile::ReadSections() const
{
    return Guarded(std::vector<std::string>(), [&] { return m_doc ? m_doc->SectionNames() : std::vector<std::string>(); });
}

void TvxMemIniFile::EraseSection(const std::string& section)
{
    Guarded([&] {
        if (m_doc)
            m_doc->EraseSection(section);
    });
}

void TvxMemIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    Guarded([&] {
        if (m_doc)
            m_doc->DeleteKey(section, key);
    });
}

bool TvxMemIniFile::UpdateFile()
{
    return Guarded(false, [&] {
        if (!m_canUpdate || !m_doc) {
            NoteWriteResult(FileName(), false, kUnreadableReason);
            return false;
        }
        const std::string text = m_doc->Serialize();
        const std::lock_guard lock(g_writeMutex);
        return WriteSettingsText(FileName(), text);
    });
}

// ---- where the file lives --------------------------------------------------------

std::string ProgramFolder()
{
    {
        const std::lock_guard lock(g_folderMutex);
        if (!g_programFolder.empty())
            return WithoutTrailingSlashes(g_programFolder);
    }
    if (const char* home = std::getenv(kHomeVariable); home && *home)
        return WithoutTrailingSlashes(home);
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path())
        return exe.parent_path().string();
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

void SetProgramFolder(const std::string& folder)
{
    const std::lock_guard lock(g_folderMutex);
    g_programFolder = folder;
}

std::string SettingsWriteFailureText(const std::string& path, const std::string& reason)
{
    return "Unable to save the settings to " + path + ": " + reason +
           ". Changes to the settings are not kept until the file can be written.";
}

void SetSettingsWriteFailureHandler(TSettingsWriteFailureHandler handler)
{
    const std::lock_guard lock(g_failureMutex);
    g_failureHandler = std::move(handler);
    g_failing = false;
}

std::string SettingsPath()
{
    const std::string folder = ProgramFolder();
    return folder + (folder.ends_with('/') ? "" : "/") + kSettingsFileName;
}

} // namespace tvx

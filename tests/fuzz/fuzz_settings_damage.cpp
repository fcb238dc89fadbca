// Fuzz target: any bytes as a damaged settings file. The file reads without
// its damaged lines; commands that only read leave it as it is; the start-up
// repair keeps the whole file aside byte for byte under a name of its own,
// leaves a file that reads the same and is sound, and says so; a sound file
// is left alone. Writes then work on the repaired file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "FuzzCheck.h"
#include "IniContent.h"
#include "core/settings/IniFile.h"
#include "core/settings/IniText.h"
#include "core/util/FileUtil.h"

namespace {

using fuzz::Content;
using fuzz::snapshot;

const std::string& fuzzFolder()
{
    static const std::string* const folder = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              std::string("/fuzz_settings_damage.XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            for (const char* name : {"/Tallyvox.ini", "/Tallyvox.ini.lock"})
                ::unlink((fuzzFolder() + name).c_str());
            fuzz::removeDamagedCopies(fuzzFolder());
            ::rmdir(fuzzFolder().c_str());
        });
        return made;
    }();
    return *folder;
}

std::string fileBytes(const std::string& path)
{
    std::string bytes;
    tvx::readWholeFile(path, bytes);
    return bytes;
}

// The names in the folder of the copies kept aside.
std::vector<std::string> damagedCopies()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzzFolder(), ec))
        if (entry.path().filename().string().starts_with("Tallyvox.ini.damaged"))
            names.push_back(entry.path().string());
    return names;
}

bool isUtf16(std::string_view bytes) { return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const std::string readable = tvx::readableSettingsText(bytes, false, reason);
    Check(isUtf16(bytes) || reason.empty() == (readable == bytes));
    // What is read is sound: read again, nothing more is left out.
    std::string again;
    Check(tvx::readableSettingsText(readable, false, again) == readable && again.empty());
    // Cut at any length, the text is damaged and keeps whole lines only.
    std::string cutReason;
    const std::size_t cutAt = size / 2;
    const std::string cut = tvx::readableSettingsText(bytes.substr(0, cutAt), true, cutReason);
    Check(!cutReason.empty() && (cut.empty() || cut.back() == '\n' || cut == "\xEF\xBB\xBF" || isUtf16(bytes)));
    const Content expected = snapshot(tvx::IniDocument(readable));

    const std::string path = fuzzFolder() + "/Tallyvox.ini";
    fuzz::removeDamagedCopies(fuzzFolder());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(size));
    }
    Check(snapshot(tvx::BufferedIniFile(path)) == expected);
    // A command that only reads tells and leaves the file as it is.
    const std::string told = tvx::checkSettingsFile(path);
    Check(told.empty() == reason.empty());
    Check(fileBytes(path) == bytes && damagedCopies().empty());

    const std::string message = tvx::repairDamagedSettingsFile(path);
    if (reason.empty()) {
        Check(message.empty());
        Check(fileBytes(path) == bytes);
        Check(damagedCopies().empty());
    } else {
        const std::vector<std::string> copies = damagedCopies();
        Check(copies.size() == 1);
        Check(message.find("kept as " + copies.front() + ".") != std::string::npos);
        Check(fileBytes(copies.front()) == bytes);
        const std::string repaired = fileBytes(path);
        std::string left;
        tvx::readableSettingsText(repaired, false, left);
        Check(left.empty());
        Check(snapshot(tvx::IniDocument(repaired)) == expected);
        Check(tvx::repairDamagedSettingsFile(path).empty());
    }

    // A write on the repaired file keeps every other value.
    tvx::IniFile direct(path);
    direct.writeString("Fuzz", "Key", std::string(bytes.substr(0, 16)));
    tvx::BufferedIniFile after(path);
    for (const auto& [section, values] : expected)
        for (const auto& [key, value] : values)
            if (!(tvx::iniNamesEqual(section, "Fuzz") && tvx::iniNamesEqual(key, "Key")))
                Check(after.readString(section, key, "?") == value);
    return 0;
}

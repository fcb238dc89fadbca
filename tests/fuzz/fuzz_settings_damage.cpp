// Fuzz target: any bytes as a damaged settings file. The file reads as far as
// it is valid; the start-up repair keeps the whole file aside byte for byte,
// leaves a file that reads the same and is sound, and says so; a sound file
// is left alone. Writes then work on the repaired file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
            for (const char* name : {"/Tallyvox.ini", "/Tallyvox.ini.lock", "/Tallyvox.ini.damaged"})
                ::unlink((fuzzFolder() + name).c_str());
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const std::size_t valid = tvx::validSettingsText(bytes, false, reason);
    Check(valid <= size);
    Check(valid == size || !reason.empty());
    Check(valid == 0 || valid == size || bytes[valid - 1] == '\n');
    // Cut at any length, the text is valid no further than before.
    std::string cutReason;
    const std::size_t cutAt = size / 2;
    Check(tvx::validSettingsText(bytes.substr(0, cutAt), true, cutReason) <= std::min(valid, cutAt));
    const Content expected = snapshot(tvx::IniDocument(bytes.substr(0, valid)));

    const std::string path = fuzzFolder() + "/Tallyvox.ini";
    const std::string aside = path + tvx::kDamagedSettingsSuffix;
    ::unlink(aside.c_str());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(size));
    }
    Check(snapshot(tvx::BufferedIniFile(path)) == expected);

    const std::string message = tvx::repairDamagedSettingsFile(path);
    if (valid == size) {
        Check(message.empty());
        Check(fileBytes(path) == bytes);
        Check(::access(aside.c_str(), F_OK) != 0);
    } else {
        Check(message.find(aside) != std::string::npos);
        Check(fileBytes(aside) == bytes);
        const std::string repaired = fileBytes(path);
        std::string again;
        Check(tvx::validSettingsText(repaired, false, again) == repaired.size());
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

// Fuzz target: any bytes read as a settings file without a fault. The text
// written back reads the same; a write reads back as written and changes no
// other value; the file paths agree with the text layer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/settings/IniFile.h"
#include "core/settings/IniText.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;
using Content = std::vector<std::pair<std::string, Values>>;

void Fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define Check(ok) ((ok) ? void() : Fail(__LINE__))

Content Snapshot(const tvx::IniDocument& doc)
{
    Content content;
    for (const std::string& section : doc.SectionNames())
        content.emplace_back(section, doc.SectionValues(section));
    return content;
}

Content Snapshot(const tvx::TvxCustomIniFile& ini)
{
    Content content;
    for (const std::string& section : ini.ReadSections())
        content.emplace_back(section, ini.ReadSectionValues(section));
    return content;
}

// Serialising and parsing again gives the same content and the same text.
void CheckRoundTrip(const tvx::IniDocument& doc)
{
    const std::string text = doc.Serialize();
    const tvx::IniDocument again(text);
    Check(Snapshot(again) == Snapshot(doc));
    Check(again.Serialize() == text);
}

// Every value of before, except the one of section/key, is unchanged in doc.
void CheckOthersKept(const Content& before, const tvx::IniDocument& doc, std::string_view section,
                     std::string_view key)
{
    for (const auto& [s, values] : before) {
        Check(doc.SectionExists(s));
        for (const auto& [k, v] : values)
            if (!(tvx::IniNamesEqual(s, section) && tvx::IniNamesEqual(k, key)))
                Check(doc.FindValue(s, k) == std::string_view(v));
    }
}

std::string Expected(std::string_view value)
{
    return std::string(tvx::IniTrim(value.substr(0, value.find_first_of("\r\n"))));
}

void SetAndCheck(tvx::IniDocument& doc, std::string_view section, std::string_view key, std::string_view value,
                 bool mustWork)
{
    const Content before = Snapshot(doc);
    const std::string textBefore = doc.Serialize();
    const bool written = doc.SetValue(section, key, value);
    Check(written || !mustWork);
    if (written) {
        Check(doc.FindValue(section, key) == std::string_view(Expected(value)));
        CheckOthersKept(before, doc, tvx::IniTrim(section), tvx::IniTrim(key));
    } else {
        Check(doc.Serialize() == textBefore);
    }
    CheckRoundTrip(doc);
}

// A folder of its own for the file, removed at exit. Never destroyed, so the
// exit handler can still use it.
const std::string& FuzzFolder()
{
    static const std::string* const folder = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz_ini.XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            ::unlink((FuzzFolder() + "/Tallyvox.ini").c_str());
            ::rmdir(FuzzFolder().c_str());
        });
        return made;
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto byteAt = [&](std::size_t i) { return size ? static_cast<unsigned char>(data[i % size]) : 0u; };

    tvx::IniDocument doc(bytes);
    CheckRoundTrip(doc);
    const Content content = Snapshot(doc);

    // Names and a value taken from the input.
    std::string section = "Fuzz";
    std::string key = "Key";
    if (!content.empty()) {
        const auto& [s, values] = content[byteAt(0) % content.size()];
        section = s;
        if (!values.empty())
            key = values[byteAt(1) % values.size()].first;
    }
    const std::string value(bytes.substr(size / 2, 64));
    const std::string rawSection(bytes.substr(0, 8));
    const std::string rawKey(bytes.substr(std::min<std::size_t>(size, 8), 8));

    // The file as it is, through both paths.
    const std::string path = FuzzFolder() + "/Tallyvox.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(size));
    }
    {
        tvx::TvxMemIniFile mem(path);
        Check(Snapshot(mem) == content);
        tvx::TvxIniFile direct(path);
        Check(direct.ReadSections() == doc.SectionNames());
        const std::string text = direct.ReadString(section, key, "?");
        Check(text.size() <= tvx::TvxIniFile::MaxValueLength);
        int32_t number = 0;
        if (tvx::TryParseIniInteger(mem.ReadString(section, key, ""), number))
            Check(mem.ReadInteger(section, key, number ^ 1) == number);
        (void)mem.ReadBool(section, key, byteAt(2) & 1);
        (void)direct.ReadColor(section, key, tvx::clNone);

        // Buffered write, then direct reads and removals.
        mem.WriteString(section, key, value);
        Check(mem.UpdateFile());
        if (key.front() != '[')
            Check(direct.ReadString(section, key, "?") == Expected(value));
        direct.DeleteKey(section, key);
        Check(!tvx::TvxMemIniFile(path).ValueExists(section, key));
        direct.EraseSection(section);
        Check(!direct.SectionExists(section));
    }

    // Writes on the text layer. Every name read from the text can be written,
    // but for keys that start with '['.
    SetAndCheck(doc, section, key, value, key.front() != '[');
    SetAndCheck(doc, rawSection, rawKey, value, false);
    SetAndCheck(doc, section, "NewKey", value, true);
    SetAndCheck(doc, "New Section", "NewKey", value, true);

    doc.DeleteKey(section, key);
    Check(!doc.ValueExists(section, key));
    CheckRoundTrip(doc);
    doc.EraseSection(rawSection);
    Check(!doc.SectionExists(rawSection));
    CheckRoundTrip(doc);
    return 0;
}

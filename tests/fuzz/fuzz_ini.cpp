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

#include "FuzzCheck.h"
#include "IniContent.h"
#include "core/settings/IniFile.h"
#include "core/settings/IniText.h"

namespace {

using fuzz::Content;
using fuzz::snapshot;

// Serialising and parsing again gives the same content and the same text.
void checkRoundTrip(const tvx::IniDocument& doc)
{
    const std::string text = doc.serialize();
    const tvx::IniDocument again(text);
    Check(snapshot(again) == snapshot(doc));
    Check(again.serialize() == text);
}

// Every value of before, except the one of section/key, is unchanged in doc.
void checkOthersKept(const Content& before, const tvx::IniDocument& doc, std::string_view section,
                     std::string_view key)
{
    for (const auto& [s, values] : before) {
        Check(doc.sectionExists(s));
        for (const auto& [k, v] : values)
            if (!(tvx::iniNamesEqual(s, section) && tvx::iniNamesEqual(k, key)))
                Check(doc.findValue(s, k) == std::string_view(v));
    }
}

std::string expected(std::string_view value)
{
    return std::string(tvx::iniTrim(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)))));
}

void setAndCheck(tvx::IniDocument& doc, std::string_view section, std::string_view key, std::string_view value,
                 bool mustWork)
{
    const Content before = snapshot(doc);
    const std::string textBefore = doc.serialize();
    const bool written = doc.setValue(section, key, value);
    Check(written || !mustWork);
    if (written) {
        Check(doc.findValue(section, key) == std::string_view(expected(value)));
        checkOthersKept(before, doc, tvx::iniTrim(section), tvx::iniTrim(key));
    } else {
        Check(doc.serialize() == textBefore);
    }
    checkRoundTrip(doc);
}

// A folder of its own for the file, removed at exit. Never destroyed, so the
// exit handler can still use it.
const std::string& fuzzFolder()
{
    static const std::string* const folder = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz_ini.XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            ::unlink((fuzzFolder() + "/Tallyvox.ini").c_str());
            ::unlink((fuzzFolder() + "/Tallyvox.ini.lock").c_str());
            fuzz::removeDamagedCopies(fuzzFolder());
            ::rmdir(fuzzFolder().c_str());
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
    checkRoundTrip(doc);
    const Content content = snapshot(doc);
    // The file reads as its readable text: without its damaged lines.
    std::string damage;
    const std::string readable = tvx::readableSettingsText(bytes, false, damage);
    Check(readable.size() <= size * 3 / 2 + 3);
    Check(damage.empty() == (readable == bytes) || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"));
    const tvx::IniDocument fileDoc(readable);
    const Content fileContent = snapshot(fileDoc);

    // Names and a value taken from the input.
    std::string section = "Fuzz";
    std::string key = "Key";
    // Names read from the file as it reads (its valid start) can be written.
    if (!fileContent.empty()) {
        const auto& [s, values] = fileContent[byteAt(0) % fileContent.size()];
        section = s;
        if (!values.empty())
            key = values[byteAt(1) % values.size()].first;
    }
    const std::string value(bytes.substr(size / 2, 64));
    const std::string rawSection(bytes.substr(0, 8));
    const std::string rawKey(bytes.substr(std::min<std::size_t>(size, 8), 8));

    // The file as it is, through both paths.
    const std::string path = fuzzFolder() + "/Tallyvox.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(size));
    }
    {
        tvx::BufferedIniFile mem(path);
        Check(snapshot(mem) == fileContent);
        tvx::IniFile direct(path);
        Check(direct.readSections() == fileDoc.sectionNames());
        const std::string text = direct.readString(section, key, "?");
        Check(text.size() <= tvx::IniFile::MaxValueLength);
        int32_t number = 0;
        if (tvx::tryParseIniInteger(mem.readString(section, key, ""), number))
            Check(mem.readInteger(section, key, number ^ 1) == number);
        (void)mem.readBool(section, key, byteAt(2) & 1);
        (void)direct.readColor(section, key, tvx::clNone);

        // Buffered write, then direct reads and removals.
        mem.writeString(section, key, value);
        Check(mem.updateFile());
        if (key.front() != '[')
            Check(direct.readString(section, key, "?") == expected(value));
        direct.deleteKey(section, key);
        Check(!tvx::BufferedIniFile(path).valueExists(section, key));
        direct.eraseSection(section);
        Check(!direct.sectionExists(section));
    }

    fuzz::removeDamagedCopies(fuzzFolder());

    // Writes on the text layer. Every name read from the text can be written,
    // but for keys that start with '['.
    setAndCheck(doc, section, key, value, key.front() != '[');
    setAndCheck(doc, rawSection, rawKey, value, false);
    setAndCheck(doc, section, "NewKey", value, true);
    setAndCheck(doc, "New Section", "NewKey", value, true);

    doc.deleteKey(section, key);
    Check(!doc.valueExists(section, key));
    checkRoundTrip(doc);
    doc.eraseSection(rawSection);
    Check(!doc.sectionExists(rawSection));
    checkRoundTrip(doc);
    return 0;
}

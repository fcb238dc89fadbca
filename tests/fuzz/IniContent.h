#pragma once
// The sections and values of a settings text or file, in order, to compare
// what two readings of the same bytes hold.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/IniFile.h"
#include "core/settings/IniText.h"

namespace fuzz {

using Values = std::vector<std::pair<std::string, std::string>>;
using Content = std::vector<std::pair<std::string, Values>>;

inline Content snapshot(const tvx::IniDocument& doc)
{
    Content content;
    for (const std::string& section : doc.sectionNames())
        content.emplace_back(section, doc.sectionValues(section));
    return content;
}

inline Content snapshot(const tvx::IniFileBase& ini)
{
    Content content;
    for (const std::string& section : ini.readSections())
        content.emplace_back(section, ini.readSectionValues(section));
    return content;
}

// Removes the copies of damaged settings files kept aside in folder.
inline void removeDamagedCopies(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with("Tallyvox.ini.damaged"))
            std::filesystem::remove(entry.path(), ec);
}

} // namespace fuzz

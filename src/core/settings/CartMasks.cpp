#include "core/settings/CartMasks.h"

#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kDefaultCategoryName = "Unknown";
constexpr const char* kDefaultMask = "????";
constexpr const char* kDefaultColor = "clNavy";
constexpr const char* kDefaultBkColor = "clBtnFace";
constexpr const char* kOldMasksSection = "Masks";

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

TColor ColorOr(const std::string& text, const char* fallbackName)
{
    TColor color = 0;
    if (StringToColor(text, color))
        return color;
    StringToColor(fallbackName, color);
    return color;
}

} // namespace

bool fMatchCartMask(std::string_view text, std::string_view mask)
{
    if (text.size() != mask.size())
        return false;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char m = mask[i];
        if (m == '?' || m == '*')
            continue;
        if (m == '#') {
            if (text[i] < '0' || text[i] > '9')
                return false;
        } else if (Fold(m) != Fold(text[i])) {
            return false;
        }
    }
    return true;
}

bool fMatchCartMaskList(std::string_view text, const std::vector<std::string>& masks)
{
    for (const std::string& m : masks)
        if (fMatchCartMask(text, m))
            return true;
    return false;
}

std::vector<std::string> CommaTextToList(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t p = 0;
    const std::size_t n = text.size();
    const auto skipBlanks = [&] {
        while (p < n && IsBlank(text[p]) && text[p] != '\0')
            ++p;
    };
    skipBlanks();
    while (p < n) {
        std::string item;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const std::size_t start = p;
            while (p < n && !IsBlank(text[p]) && text[p] != ',')
                ++p;
            item.assign(text.substr(start, p - start));
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (p < n && text[p] == ',') {
            if (p + 1 == n)
                items.emplace_back(); // a trailing comma ends with an empty item
            do
                ++p;
            while (p < n && IsBlank(text[p]));
        }
    }
    return items;
}

std::string ListToCommaText(const std::vector<std::string>& items)
{
    if (items.size() == 1 && items[0].empty())
        return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& s = items[i];
        bool quote = false;
        for (char c : s)
            quote = quote || IsBlank(c) || c == '"' || c == ',';
        if (i > 0)
            out += ',';
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            out += c;
            if (c == '"')
                out += '"';
        }
        out += '"';
    }
    return out;
}

std::string fGetCategoryMasks(const TGeneralDataSet& categories, std::string_view name)
{
    for (const auto& row : categories.Rows())
        if (row.Text(ccName) == name)
            return row.Text(ccMasks);
    return {};
}

TGeneralDataRecord MakeCategoryRow(const std::string& name, const std::string& masksCommaText)
{
    return TGeneralDataRecord{name, ColorOr(kDefaultColor, kDefaultColor), ColorOr(kDefaultBkColor, kDefaultBkColor),
                              masksCommaText};
}

void pLoadCategoryInfo(TGeneralDataSet& categories, const std::string& fileName, const std::string& section, bool append)
{
    TvxIniFile ini(fileName);
    const int count = ini.ReadInteger(section, "Count", 0);
    if (categories.Count() > 0) {
        if (append) {
            pLogEvent(kLogSource, "pLoadCategoryInfo: Appending cart category information from " + fileName + ".");
        } else {
            categories.Clear();
            pLogEvent(kLogSource, "pLoadCategoryInfo: Replacing cart category information from " + fileName + ".");
        }
    }
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        categories.Add(TGeneralDataRecord{
            ini.ReadString(section, "Name" + n, kDefaultCategoryName),
            ColorOr(ini.ReadString(section, "Color" + n, kDefaultColor), kDefaultColor),
            ColorOr(ini.ReadString(section, "BkColor" + n, kDefaultBkColor), kDefaultBkColor),
            ini.ReadString(section, "Masks" + n, kDefaultMask),
        });
    }
    pLogEvent(kLogSource, "Cart category info loaded from file: " + fileName + " Section: " + section + ". [" +
                              "pLoadCategoryInfo" + "]",
              llDebug);
}

void pSaveCategoryInfo(const TGeneralDataSet& categories, const std::string& fileName, const std::string& section)
{
    TvxIniFile ini(fileName);
    ini.EraseSection(section);
    if (categories.Count() == 0)
        return;
    // One whole-file write for all keys: the buffered object is created after
    // the erase has reached the file.
    TvxMemIniFile buffered(fileName);
    buffered.WriteInteger(section, "Count", categories.Count());
    for (int i = 0; i < categories.Count(); ++i) {
        const auto& row = categories.Row(i);
        const std::string n = std::to_string(i);
        buffered.WriteString(section, "Name" + n, row.Text(ccName));
        buffered.WriteColor(section, "Color" + n, row.Integer(ccColor));
        buffered.WriteColor(section, "BkColor" + n, row.Integer(ccBkColor));
        buffered.WriteString(section, "Masks" + n, row.Text(ccMasks));
    }
    buffered.UpdateFile();
    pLogEvent(kLogSource, "Cart category info saved. File: " + fileName + " Section: " + section + ". [" +
                              "pSaveCategoryInfo" + "]",
              llDebug);
}

bool fOldCartMasksExist(const std::string& settingsFile)
{
    TvxIniFile ini(settingsFile);
    if (!ini.SectionExists(kOldMasksSection))
        return false;
    pLogEvent(kLogSource, "Old cart mask information exists in " + settingsFile + ".");
    return true;
}

void pConvertCartMasks(TGeneralDataSet& categories, const std::string& settingsFile)
{
    TvxIniFile ini(settingsFile);
    pLogEvent(kLogSource, "Starting cart mask conversion. File: " + settingsFile + ". [" + "pConvertCartMasks" + "]");
    const int count = ini.ReadInteger(kOldMasksSection, "Count", 0);
    pLogEvent(kLogSource, "pConvertCartMasks : " + std::to_string(count) + " old cart masks found.");

    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(ini.ReadString(kOldMasksSection, std::to_string(i), kDefaultCategoryName));
    for (const std::string& name : names) {
        const std::string section = name + "Mask";
        const int masks = ini.ReadInteger(section, "Count", 0);
        std::vector<std::string> list;
        for (int m = 0; m < masks; ++m)
            list.push_back(ini.ReadString(section, std::to_string(m), kDefaultMask));
        categories.Add(MakeCategoryRow(name, ListToCommaText(list)));
        pLogEvent(kLogSource, "pConvertCartMasks : Category \"" + name + " added to dataset.");
    }
    for (const std::string& name : names) {
        ini.EraseSection(name + "Mask");
        pLogEvent(kLogSource, "pConvertCartMasks : Mask section " + name + " deleted.");
    }
    ini.EraseSection(kOldMasksSection);
    pLogEvent(kLogSource, "pConvertCartMasks : Master section Masks deleted.");
    if (ini.SectionExists("MaskTS")) {
        ini.EraseSection("MaskTS");
        ini.EraseSection("Harlowden");
    }
    if (categories.Count() > 0)
        categories.Sort(ccName, TGeneralSortRule::CharCodeNoCase);
    pSaveCategoryInfo(categories, settingsFile, kCartMasksSection);
    pLogEvent(kLogSource, "Convert cart mask conversion complete. File: " + settingsFile + ". [" + "pConvertCartMasks" + "]");
}

std::string CartMaskToUpper(std::string_view mask)
{
    std::string out(mask);
    for (char& c : out)
        c = Fold(c);
    return out;
}

TCartMaskVerdict fCheckCartMask(std::string_view typed)
{
    const std::string mask = CartMaskToUpper(typed);
    if (mask.size() != kCartMaskLength)
        return {TCartMaskCheck::WrongLength, "Mask must be 4 characters long"};
    for (char c : mask) {
        const bool ok = c == '?' || c == '*' || c == '#' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                        c == '!' || c == '{' || c == '}';
        if (!ok)
            return {TCartMaskCheck::BadCharacter, std::string("Invalid mask character: ") + c};
    }
    bool allWild = true;
    for (char c : mask)
        allWild = allWild && (c == '?' || c == '*');
    if (allWild)
        return {TCartMaskCheck::AllWildCards,
                "All mask characters are wild cards.\r\nAny cart number will match this mask.\r\n"
                "Are you sure you want this mask?"};
    return {};
}

} // namespace tvx

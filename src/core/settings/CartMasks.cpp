/*
 * Matches cart text against masks, turns mask lists into comma text and back, and moves categories
 * between rows in memory and settings sections. A row keeps its masks as one comma text, which has
 * to go through commaTextToList before matchCartMaskList can use it. Loading takes its row count
 * from boundedSettingsCount, which gets a probe for the keys of an index, and fills missing keys
 * with the defaults below. Converting the old layout gathers names and masks first, then erases
 * the old sections and hands the sorted list to saveCategoryInfo.
 */
#include "core/settings/CartMasks.h"

#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"
#include "core/settings/SettingsCount.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kDefaultCategoryName = "Unknown";
// Stands in for a missing mask key, and matches any text of four characters.
constexpr const char* kDefaultMask = "????";
constexpr const char* kDefaultColor = "clNavy";
constexpr const char* kDefaultBkColor = "clBtnFace";
constexpr const char* kOldMasksSection = "Masks";

// Folds ASCII letters only, whatever the locale; all other bytes come back unchanged.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Control characters count as blanks too. The cast keeps bytes from 0x80 up from counting as
// blanks where char is signed.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Relies on stringToColor leaving color alone when it fails. The fallback has to be a readable
// colour itself, or the result is 0, which is clBlack.
Color colorOr(const std::string& text, const char* fallbackName)
{
    Color color = 0;
    if (stringToColor(text, color))
        return color;
    stringToColor(fallbackName, color);
    return color;
}

} // namespace

// Compares the whole text, so a caller has to cut a longer cart number to the mask's length first:
// "1234" matches "12#?", while "12345" and "123" do not.
bool matchCartMask(std::string_view text, std::string_view mask)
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
        } else if (fold(m) != fold(text[i])) {
            return false;
        }
    }
    return true;
}

bool matchCartMaskList(std::string_view text, const std::vector<std::string>& masks)
{
    for (const std::string& m : masks)
        if (matchCartMask(text, m))
            return true;
    return false;
}

// Blanks separate items just as commas do, but only commas can produce empty ones: a "b c",,d
// gives a, b c, an empty item and d. A double quote opens a quoted item only at its start; inside
// an unquoted item it is an ordinary character.
std::vector<std::string> commaTextToList(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t p = 0;
    const std::size_t n = text.size();
    const auto skipBlanks = [&] {
        while (p < n && isBlank(text[p]) && text[p] != '\0')
            ++p;
    };
    skipBlanks();
    while (p < n) {
        std::string item;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    // A doubled quote stands for one quote character and the item goes on; a
                    // single one closes it. If the text ends before the closing quote, what was
                    // gathered so far becomes the item.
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
            while (p < n && !isBlank(text[p]) && text[p] != ',')
                ++p;
            item.assign(text.substr(start, p - start));
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (p < n && text[p] == ',') {
            // Only a comma in the very last position counts here: "a," gives a and an empty item,
            // whereas "a, " gives just a, because the loop below runs over the blank to the end.
            if (p + 1 == n)
                items.emplace_back(); // a trailing comma ends with an empty item
            do
                ++p;
            while (p < n && isBlank(text[p]));
        }
    }
    return items;
}

std::string listToCommaText(const std::vector<std::string>& items)
{
    // Without this case a list of one empty item would be written as empty text, which reads back
    // as a list of no items. Two empty items need no such help: they become a lone comma, which
    // reads back as two.
    if (items.size() == 1 && items[0].empty())
        return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& s = items[i];
        bool quote = false;
        for (char c : s)
            quote = quote || isBlank(c) || c == '"' || c == ',';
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

// The comparison is case-sensitive. An empty result does not tell a missing category from one
// without masks.
std::string getCategoryMasks(const GeneralDataSet& categories, std::string_view name)
{
    for (const auto& row : categories.rows())
        if (row.text(ccName) == name)
            return row.text(ccMasks);
    return {};
}

GeneralDataRecord makeCategoryRow(const std::string& name, const std::string& masksCommaText)
{
    return GeneralDataRecord{name, colorOr(kDefaultColor, kDefaultColor), colorOr(kDefaultBkColor, kDefaultBkColor),
                              masksCommaText};
}

void loadCategoryInfo(GeneralDataSet& categories, const std::string& fileName, const std::string& section, bool append,
                      std::string* damage)
{
    // One reading of the file for all the keys.
    loadCategoryInfo(categories, BufferedIniFile(fileName), section, append, damage);
}

void loadCategoryInfo(GeneralDataSet& categories, const IniFileBase& ini, const std::string& section, bool append,
                      std::string* damage)
{
    const std::string& fileName = ini.fileName();
    std::string countDamage;
    // An index counts as present when any one of its four keys exists, so a row that lost its name
    // still loads, under the default name.
    const int count = boundedSettingsCount(
        ini, section, "Count", "cart categories",
        [&](int i) {
            const std::string n = std::to_string(i);
            return ini.valueExists(section, "Name" + n) || ini.valueExists(section, "Color" + n) ||
                   ini.valueExists(section, "BkColor" + n) || ini.valueExists(section, "Masks" + n);
        },
        countDamage);
    if (!countDamage.empty())
        logEvent(kLogSource, countDamage);
    // Assigned even when there is no damage, which clears a message the caller's string still held
    // from an earlier load.
    if (damage)
        *damage = countDamage;
    // This comes before the test for a zero count on purpose of order: replacing from a section
    // without categories leaves the list empty, while appending from one leaves the rows as they
    // were.
    if (categories.count() > 0) {
        if (append) {
            logEvent(kLogSource, "pLoadCategoryInfo: Appending cart category information from " + fileName + ".");
        } else {
            categories.clear();
            logEvent(kLogSource, "pLoadCategoryInfo: Replacing cart category information from " + fileName + ".");
        }
    }
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Values as long as a direct read gives them.
        categories.add(GeneralDataRecord{
            cutIniValue(ini.readString(section, "Name" + n, kDefaultCategoryName)),
            colorOr(cutIniValue(ini.readString(section, "Color" + n, kDefaultColor)), kDefaultColor),
            colorOr(cutIniValue(ini.readString(section, "BkColor" + n, kDefaultBkColor)), kDefaultBkColor),
            cutIniValue(ini.readString(section, "Masks" + n, kDefaultMask)),
        });
    }
    logEvent(kLogSource, "Cart category info loaded from file: " + fileName + " Section: " + section + ". [" +
                              "pLoadCategoryInfo" + "]",
              llDebug);
}

void saveCategoryInfo(const GeneralDataSet& categories, const std::string& fileName, const std::string& section)
{
    // An empty list is stored as no section at all, not as a Count of 0.
    if (categories.count() == 0) {
        IniFile(fileName).eraseSection(section);
        return;
    }
    // The erase and all keys in one whole-file write, so the file never
    // holds the section erased and not yet written again.
    BufferedIniFile buffered(fileName);
    // Without the erase, a shorter list would leave keys of the longer one behind: going from five
    // rows to three would keep Name3 and Name4.
    buffered.eraseSection(section);
    buffered.writeInteger(section, "Count", categories.count());
    for (int i = 0; i < categories.count(); ++i) {
        const auto& row = categories.row(i);
        const std::string n = std::to_string(i);
        buffered.writeString(section, "Name" + n, row.text(ccName));
        buffered.writeColor(section, "Color" + n, row.integer(ccColor));
        buffered.writeColor(section, "BkColor" + n, row.integer(ccBkColor));
        buffered.writeString(section, "Masks" + n, row.text(ccMasks));
    }
    buffered.updateFile();
    logEvent(kLogSource, "Cart category info saved. File: " + fileName + " Section: " + section + ". [" +
                              "pSaveCategoryInfo" + "]",
              llDebug);
}

// Looks only for the master section, which convertCartMasks erases, so a converted file is not
// reported again. The conversion does not make this test itself.
bool oldCartMasksExist(const std::string& settingsFile)
{
    IniFile ini(settingsFile);
    if (!ini.sectionExists(kOldMasksSection))
        return false;
    logEvent(kLogSource, "Old cart mask information exists in " + settingsFile + ".");
    return true;
}

void convertCartMasks(GeneralDataSet& categories, const std::string& settingsFile)
{
    IniFile ini(settingsFile);
    logEvent(kLogSource, "Starting cart mask conversion. File: " + settingsFile + ". [" + "pConvertCartMasks" + "]");
    // The old sections are read from one reading of the file, their counts
    // held to the keys they hold.
    const BufferedIniFile old(settingsFile);
    std::string damage;
    const auto hasKey = [&](const std::string& section) {
        // The section name is copied into the probe because the probe outlives this call's
        // parameter; old is held by reference and has to outlive the probe.
        return [&old, section](int i) { return old.valueExists(section, std::to_string(i)); };
    };
    const int count = boundedSettingsCount(old, kOldMasksSection, "Count", "cart categories", hasKey(kOldMasksSection),
                                           damage);
    if (!damage.empty())
        logEvent(kLogSource, damage);
    logEvent(kLogSource, "pConvertCartMasks : " + std::to_string(count) + " old cart masks found.");

    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(cutIniValue(old.readString(kOldMasksSection, std::to_string(i), kDefaultCategoryName)));
    for (const std::string& name : names) {
        const std::string section = name + "Mask";
        const int masks = boundedSettingsCount(old, section, "Count", "cart masks", hasKey(section), damage);
        if (!damage.empty())
            logEvent(kLogSource, damage);
        std::vector<std::string> list;
        for (int m = 0; m < masks; ++m)
            list.push_back(cutIniValue(old.readString(section, std::to_string(m), kDefaultMask)));
        // Rows are added without looking for the same name, so a category already in the list or
        // named twice in the old section appears twice.
        categories.add(makeCategoryRow(name, listToCommaText(list)));
        logEvent(kLogSource, "pConvertCartMasks : Category \"" + name + " added to dataset.");
    }
    for (const std::string& name : names) {
        ini.eraseSection(name + "Mask");
        logEvent(kLogSource, "pConvertCartMasks : Mask section " + name + " deleted.");
    }
    ini.eraseSection(kOldMasksSection);
    logEvent(kLogSource, "pConvertCartMasks : Master section Masks deleted.");
    // The second section goes only together with the first; where the first is absent, the second
    // stays.
    if (ini.sectionExists("MaskTS")) {
        ini.eraseSection("MaskTS");
        ini.eraseSection("Harlowden");
    }
    // Sorted before saving, because a row's position becomes the number in its keys.
    if (categories.count() > 0)
        categories.sort(ccName, GeneralSortRule::CharCodeNoCase);
    // The save replaces the whole section, so categories it already held survive only if the
    // caller loaded them into the list beforehand.
    saveCategoryInfo(categories, settingsFile, kCartMasksSection);
    logEvent(kLogSource, "Convert cart mask conversion complete. File: " + settingsFile + ". [" + "pConvertCartMasks" + "]");
}

std::string cartMaskToUpper(std::string_view mask)
{
    std::string out(mask);
    for (char& c : out)
        c = fold(c);
    return out;
}

CartMaskVerdict checkCartMask(std::string_view typed)
{
    const std::string mask = cartMaskToUpper(typed);
    if (mask.size() != kCartMaskLength)
        return {CartMaskCheck::WrongLength, "Mask must be 4 characters long"};
    for (char c : mask) {
        const bool ok = c == '?' || c == '*' || c == '#' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                        c == '!' || c == '{' || c == '}';
        if (!ok)
            return {CartMaskCheck::BadCharacter, std::string("Invalid mask character: ") + c};
    }
    // The length check above guarantees four characters here, so an empty mask cannot pass as all
    // wild.
    bool allWild = true;
    for (char c : mask)
        allWild = allWild && (c == '?' || c == '*');
    if (allWild)
        return {CartMaskCheck::AllWildCards,
                "All mask characters are wild cards.\r\nAny cart number will match this mask.\r\n"
                "Are you sure you want this mask?"};
    return {};
}

} // namespace tvx

/*
 * Loads, saves and merges the shared template array and checks names for new templates.
 * loadTemplateArray and saveTemplateArray work on a TemplateDatabase, leave the file format to the
 * template file functions and log the outcome. A save that is given a base goes through
 * saveTemplateChanges, which rereads the file under a lock, merges it by name with
 * mergeTemplateChanges and writes the result. Without a base the array is written as it stands.
 */
#include "core/engine/Templates.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/engine/TemplateFile.h"
#include "core/eventlog/EventLog.h"
#include "core/util/FileLock.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kTemplateFileName = "vxAudit.afb";

std::string foldedName(const TemplateRecord& record)
{
    std::string name(record.TemplateName.text());
    // The cast to unsigned char is needed because toupper has undefined behaviour for negative
    // values other than EOF, which a plain char above 127 can give.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::map<std::string, const TemplateRecord*> byName(const TemplateArray& array)
{
    // The map points into array, which must outlive it and must not be resized meanwhile. emplace
    // keeps the first record when two names differ only in case.
    std::map<std::string, const TemplateRecord*> names;
    for (const TemplateRecord& record : array)
        names.emplace(foldedName(record), &record);
    return names;
}

} // namespace

TemplateArray mergeTemplateChanges(const TemplateArray& base, const TemplateArray& mine, const TemplateArray& onDisk)
{
    const auto baseNames = byName(base);
    const auto mineNames = byName(mine);
    const auto diskNames = byName(onDisk);
    // The union of the names from all three arrays, so that a template found in just one of them
    // is still considered.
    std::map<std::string, int> all;
    for (const auto* names : {&baseNames, &mineNames, &diskNames})
        for (const auto& [name, record] : *names)
            all[name] = 0;
    const auto find = [](const auto& names, const std::string& name) -> const TemplateRecord* {
        const auto it = names.find(name);
        return it == names.end() ? nullptr : it->second;
    };
    TemplateArray merged;
    for (const auto& [name, unused] : all) {
        const TemplateRecord* before = find(baseNames, name);
        const TemplateRecord* now = find(mineNames, name);
        // Changed here means present in only one of base and mine, or present in both with
        // different content. With base A, B, mine an edited A, and a file holding A, B, C, the
        // result is the edited A and C: B was removed here, so now is null and nothing is added
        // for it.
        const bool changedHere = (before == nullptr) != (now == nullptr) || (before && now && !(*before == *now));
        const TemplateRecord* kept = changedHere ? now : find(diskNames, name);
        if (kept)
            merged.push_back(*kept);
    }
    sortTemplates(merged);
    return merged;
}

bool saveTemplateChanges(AuditEngine* events, const std::optional<TemplateArray>& base,
                         std::optional<TemplateArray>& array, const std::string& fileName, std::string& message)
{
    if (!array)
        return saveTemplateFile(events, array, fileName, message);
    // Held until the function returns, so that reading, merging and writing form one step for
    // other savers that take the same lock.
    const FileLock otherSavers(fileName);
    std::optional<TemplateArray> onDisk;
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec)) {
        std::string ignored;
        // A failed load can leave the records read so far in onDisk. They are discarded so that a
        // partial list is not merged. The null events argument keeps this reread from raising
        // progress events.
        if (!loadTemplateFile(nullptr, onDisk, fileName, ignored))
            onDisk.reset();
    }
    std::optional<TemplateArray> merged =
        mergeTemplateChanges(base.value_or(TemplateArray()), *array, onDisk.value_or(TemplateArray()));
    if (!saveTemplateFile(events, merged, fileName, message))
        return false;
    // Replaced only after the write succeeded; after a failure the caller still has its own
    // changes. The merge can move records, so indexes taken before the call may no longer fit.
    array = std::move(merged);
    return true;
}

std::string templateFilePath(std::string_view programFolder)
{
    std::string path(programFolder);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + kTemplateFileName;
}

void loadTemplateArray(TemplateDatabase& db)
{
    const std::string& path = db.filePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        logEvent(kLogSource, "Template file " + path + " does not exist. [ pLoadTemplateArray ]", llNormal);
        return;
    }
    std::string message;
    if (loadTemplateFile(db.audit(), db.array(), path, message))
        logEvent(kLogSource,
                  "Template file loaded. [ " + path + " - " + std::to_string(db.array()->size()) + " records ]",
                  llNormal);
    else
        logEvent(kLogSource, "Unable to load template file: " + path, llNormal);
}

bool saveTemplateArray(TemplateDatabase& db, const UserMessageFn& ask, const std::optional<TemplateArray>* base)
{
    const std::string& path = db.filePath();
    std::string message;
    // A null base means no merge. A base that points to an empty optional still merges, and then
    // every template in the array counts as added here.
    const bool saved = base ? saveTemplateChanges(db.audit(), *base, db.array(), path, message)
                            : saveTemplateFile(db.audit(), db.array(), path, message);
    if (saved) {
        logEvent(kLogSource, "Template array saved to file " + path + " Status: " + message, llNormal);
        return true;
    }
    logEvent(kLogSource, "Template array save failed. File: " + path + " Error: " + message, llNormal);
    askUser(ask, "Could not save the template information to file.\r\n" + message, UserMessageKind::Warning);
    return false;
}

bool validTemplateName(const TemplateDatabase& db, const std::string& name, const UserMessageFn& ask)
{
    if (name.empty()) {
        askUser(ask, "Template name must be at least one character in length.", UserMessageKind::Information);
        return false;
    }
    // Checked on the full text, since storing the name would cut it silently. size() counts bytes,
    // as the stored field does.
    if (name.size() > kTemplateNameMax) {
        askUser(ask, "Template name cannot exceed 30 characters.", UserMessageKind::Information);
        return false;
    }
    const auto& array = db.array();
    if (array && !array->empty() && findTemplate(*array, name) >= 0) {
        askUser(ask, "A template with the name " + name + " already exists.", UserMessageKind::Information);
        return false;
    }
    return true;
}

} // namespace tvx

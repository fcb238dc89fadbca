#include "core/engine/Templates.h"

#include <filesystem>
#include <system_error>

#include "core/engine/TemplateFile.h"
#include "core/eventlog/EventLog.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kTemplateFileName = "vxAudit.afb";

} // namespace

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

bool saveTemplateArray(TemplateDatabase& db, const UserMessageFn& ask)
{
    const std::string& path = db.filePath();
    std::string message;
    if (saveTemplateFile(db.audit(), db.array(), path, message)) {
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

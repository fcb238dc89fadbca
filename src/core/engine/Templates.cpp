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

std::string TemplateFilePath(std::string_view programFolder)
{
    std::string path(programFolder);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + kTemplateFileName;
}

void pLoadTemplateArray(TTemplateDatabase& db)
{
    const std::string& path = db.FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        pLogEvent(kLogSource, "Template file " + path + " does not exist. [ pLoadTemplateArray ]", llNormal);
        return;
    }
    std::string message;
    if (LoadTmpltFile(db.Audit(), db.Array(), path, message))
        pLogEvent(kLogSource,
                  "Template file loaded. [ " + path + " - " + std::to_string(db.Array()->size()) + " records ]",
                  llNormal);
    else
        pLogEvent(kLogSource, "Unable to load template file: " + path, llNormal);
}

bool pSaveTemplateArray(TTemplateDatabase& db, const TUserMessageFn& ask)
{
    const std::string& path = db.FilePath();
    std::string message;
    if (SaveTmpltFile(db.Audit(), db.Array(), path, message)) {
        pLogEvent(kLogSource, "Template array saved to file " + path + " Status: " + message, llNormal);
        return true;
    }
    pLogEvent(kLogSource, "Template array save failed. File: " + path + " Error: " + message, llNormal);
    AskUser(ask, "Could not save the template information to file.\r\n" + message, TMsgKind::Warning);
    return false;
}

bool ValidTemplateName(const TTemplateDatabase& db, const std::string& name, const TUserMessageFn& ask)
{
    if (name.empty()) {
        AskUser(ask, "Template name must be at least one character in length.", TMsgKind::Information);
        return false;
    }
    if (name.size() > kTemplateNameMax) {
        AskUser(ask, "Template name cannot exceed 30 characters.", TMsgKind::Information);
        return false;
    }
    const auto& array = db.Array();
    if (array && !array->empty() && FindTmplt(*array, name) >= 0) {
        AskUser(ask, "A template with the name " + name + " already exists.", TMsgKind::Information);
        return false;
    }
    return true;
}

} // namespace tvx

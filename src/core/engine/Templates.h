#pragma once
// The application's template database: the one shared template array and the
// template file it is loaded from and saved to. The main window owns one
// TemplateDatabase and passes it to whoever works with templates.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/engine/TemplateRecord.h"
#include "core/util/UserMessages.h"

namespace tvx {

class AuditEngine;

// The template file in programFolder ("<folder>/vxAudit.afb").
std::string templateFilePath(std::string_view programFolder);

class TemplateDatabase final {
public:
    // filePath: the template file (see TemplateFilePath). audit, when given,
    // receives the progress events of loads and saves.
    explicit TemplateDatabase(std::string filePath, AuditEngine* audit = nullptr)
        : m_filePath(std::move(filePath)), m_audit(audit)
    {
    }

    const std::string& filePath() const { return m_filePath; }
    AuditEngine* audit() const { return m_audit; }

    // The shared array; holds no value until a file has been loaded or a
    // first template inserted.
    std::optional<TemplateArray>& array() { return m_array; }
    const std::optional<TemplateArray>& array() const { return m_array; }

private:
    std::string m_filePath;
    AuditEngine* m_audit;
    std::optional<TemplateArray> m_array;
};

// Loads the shared array from the template file and logs the outcome. A
// missing file leaves the array as it was.
void loadTemplateArray(TemplateDatabase& db);

// Saves the shared array to the template file and logs the outcome; on
// failure the user is warned through ask. With base (the array as it was
// before this program's change), the templates that another program saved
// meanwhile are kept (saveTemplateChanges).
bool saveTemplateArray(TemplateDatabase& db, const UserMessageFn& ask,
                       const std::optional<TemplateArray>* base = nullptr);

// The array to save when this program changed base into mine while the file
// came to hold onDisk (another program saved it meanwhile): per template
// name (letter case aside), what this program added, edited or removed
// counts; every other template is taken as the file holds it. Sorted.
TemplateArray mergeTemplateChanges(const TemplateArray& base, const TemplateArray& mine, const TemplateArray& onDisk);

// Saves this program's changes (base to array) to the template file: under
// the file's advisory lock the file is read again, merged with the changes
// (mergeTemplateChanges) and written. array then holds what was written. A
// file that is missing or unreadable is merged as empty. Returns false with
// message as saveTemplateFile does.
bool saveTemplateChanges(AuditEngine* events, const std::optional<TemplateArray>& base,
                         std::optional<TemplateArray>& array, const std::string& fileName, std::string& message);

// Whether name may be given to a new template: not empty, at most 30
// characters and not already in use (letter case aside). A refusal is told to
// the user through ask.
bool validTemplateName(const TemplateDatabase& db, const std::string& name, const UserMessageFn& ask);

} // namespace tvx

#pragma once
// The application's template database: the one shared template array and the
// template file it is loaded from and saved to. The main window owns one
// TTemplateDatabase and passes it to whoever works with templates.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/engine/TemplateRecord.h"
#include "core/util/UserMessages.h"

namespace tvx {

class TvxCCCAudit;

// The template file in programFolder ("<folder>/vxAudit.afb").
std::string TemplateFilePath(std::string_view programFolder);

class TTemplateDatabase final {
public:
    // filePath: the template file (see TemplateFilePath). audit, when given,
    // receives the progress events of loads and saves.
    explicit TTemplateDatabase(std::string filePath, TvxCCCAudit* audit = nullptr)
        : m_filePath(std::move(filePath)), m_audit(audit)
    {
    }

    const std::string& FilePath() const { return m_filePath; }
    TvxCCCAudit* Audit() const { return m_audit; }

    // The shared array; holds no value until a file has been loaded or a
    // first template inserted.
    std::optional<TTemplateArray>& Array() { return m_array; }
    const std::optional<TTemplateArray>& Array() const { return m_array; }

private:
    std::string m_filePath;
    TvxCCCAudit* m_audit;
    std::optional<TTemplateArray> m_array;
};

// Loads the shared array from the template file and logs the outcome. A
// missing file leaves the array as it was.
void pLoadTemplateArray(TTemplateDatabase& db);

// Saves the shared array to the template file and logs the outcome; on
// failure the user is warned through ask.
bool pSaveTemplateArray(TTemplateDatabase& db, const TUserMessageFn& ask);

// Whether name may be given to a new template: not empty, at most 30
// characters and not already in use (letter case aside). A refusal is told to
// the user through ask.
bool ValidTemplateName(const TTemplateDatabase& db, const std::string& name, const TUserMessageFn& ask);

} // namespace tvx

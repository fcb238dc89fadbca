/*
 * Loads one template file and prints each template as a tab-separated line on out, while the
 * message of a good load goes to err so that out carries data alone.
 */
#include "cli/TemplatesCommand.h"

#include <optional>

#include "cli/CliCommands.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/TemplateFile.h"

namespace tvx::cli {

int runTemplates(const TemplatesOptions& options, std::ostream& out, std::ostream& err)
{
    const std::string& file = options.File;
    std::optional<TemplateArray> array;
    std::string message;
    if (!loadTemplateFile(nullptr, array, file, message))
        return commandFailed(err, message);
    err << message << "\n";
    for (const TemplateRecord& t : *array) {
        std::string txnTypes, statuses;
        transactionTypesToStr(t.TransactionTypes, txnTypes);
        statusTypesToStr(t.StatusTypes, statuses);
        out << t.TemplateName.text() << '\t' << txnTypes << '\t' << statuses << '\t' << channelsToStr(t.Channels)
            << '\t' << t.DataView.text() << '\t' << t.CartMask.text() << '\n';
    }
    // Buffered text may fail only when it is written out, so the flush must come before the test;
    // otherwise a full disk could end in kExitOk.
    out.flush();
    return out.good() ? kExitOk : kExitFailed;
}

} // namespace tvx::cli

#include "cli/TemplatesCommand.h"

#include <optional>

#include "cli/CliCommands.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/TemplateFile.h"

namespace tvx::cli {

namespace {

const char* const kTemplatesHelp =
    "Usage: tallyvox-cli templates FILE\n"
    "Lists the report templates of a template file (vxAudit.afb), one line each:\n"
    "name, transaction types, statuses, channels, data view and cart filter,\n"
    "separated by tabs. The load message goes to standard error.\n"
    "Exit status: 0 loaded, 1 load failed, 2 usage error.\n";

} // namespace

int runTemplates(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string file;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out << kTemplatesHelp;
            return kExitOk;
        }
        if (!a.empty() && a[0] == '-')
            return usageError(err, kTemplatesHelp, "unknown option " + a);
        if (!file.empty())
            return usageError(err, kTemplatesHelp, "one template file only");
        file = a;
    }
    if (file.empty())
        return usageError(err, kTemplatesHelp, "no template file given");

    std::optional<TemplateArray> array;
    std::string message;
    const bool loaded = loadTemplateFile(nullptr, array, file, message);
    err << message << "\n";
    if (!loaded)
        return kExitFailed;
    for (const TemplateRecord& t : *array) {
        std::string txnTypes, statuses;
        transactionTypesToStr(t.TransactionTypes, txnTypes);
        statusTypesToStr(t.StatusTypes, statuses);
        out << t.TemplateName.text() << '\t' << txnTypes << '\t' << statuses << '\t' << channelsToStr(t.Channels)
            << '\t' << t.DataView.text() << '\t' << t.CartMask.text() << '\n';
    }
    out.flush();
    return out.good() ? kExitOk : kExitFailed;
}

} // namespace tvx::cli

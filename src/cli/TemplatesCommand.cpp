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

int Usage(std::ostream& err, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n" << kTemplatesHelp;
    return kExitUsage;
}

} // namespace

int RunTemplates(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string file;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out << kTemplatesHelp;
            return kExitOk;
        }
        if (!a.empty() && a[0] == '-')
            return Usage(err, "unknown option " + a);
        if (!file.empty())
            return Usage(err, "one template file only");
        file = a;
    }
    if (file.empty())
        return Usage(err, "no template file given");

    std::optional<TTemplateArray> array;
    std::string message;
    const bool loaded = LoadTmpltFile(nullptr, array, file, message);
    err << message << "\n";
    if (!loaded)
        return kExitFailed;
    for (const TTemplateRecord& t : *array) {
        std::string txnTypes, statuses;
        TxnTypesToStr(t.TxnTypes, txnTypes);
        StatusTypesToStr(t.StatusTypes, statuses);
        out << t.TemplateName.Text() << '\t' << txnTypes << '\t' << statuses << '\t' << ChannelsToStr(t.Channels)
            << '\t' << t.DataView.Text() << '\t' << t.CartMask.Text() << '\n';
    }
    out.flush();
    return out.good() ? kExitOk : kExitFailed;
}

} // namespace tvx::cli

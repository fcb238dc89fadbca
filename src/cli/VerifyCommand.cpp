#include "cli/VerifyCommand.h"

#include <filesystem>

#include "cli/CliCommands.h"
#include "core/report/ReportManifest.h"

namespace tvx::cli {

namespace {

const char* const kVerifyHelp =
    "Usage: tallyvox-cli verify MANIFEST\n"
    "Checks that the reports and audit files a manifest.json of report --station\n"
    "all (or a pattern) lists are unchanged: the size and SHA-256 of every report\n"
    "(named relative to the manifest's folder) and the size, modification time and\n"
    "SHA-256 of every audit file (named relative to that folder too, unless the\n"
    "manifest was written with absolute paths). Prints one line for each file that\n"
    "changed (\"changed\") or is gone (\"missing\"), then a count. A manifest that\n"
    "names a file outside its folder, or is larger than 64 MB, is not read.\n"
    "Exit status: 0 all unchanged, 1 a file changed or is missing (or the manifest\n"
    "cannot be read), 2 usage error.\n";

} // namespace

int runVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string manifestPath;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out << kVerifyHelp;
            return kExitOk;
        }
        if (!a.empty() && a[0] == '-')
            return usageError(err, kVerifyHelp, "unknown option " + a);
        if (!manifestPath.empty())
            return usageError(err, kVerifyHelp, "one manifest at a time");
        manifestPath = a;
    }
    if (manifestPath.empty())
        return usageError(err, kVerifyHelp, "the manifest file is missing");

    ReportManifest manifest;
    std::string problem;
    if (!readManifestFile(manifestPath, manifest, problem))
        return commandFailed(err, manifestPath + ": " + problem);

    const std::string folder = std::filesystem::path(manifestPath).parent_path().string();
    const ManifestCheckResult result = checkManifest(manifest, folder.empty() ? "." : folder);
    std::size_t changed = 0, missing = 0;
    for (const ManifestFinding& finding : result.Findings) {
        const bool gone = finding.What == ManifestFinding::Kind::Missing;
        (gone ? missing : changed)++;
        out << (gone ? "missing " : "changed ") << (finding.IsReport ? "report " : "audit file ") << finding.Path;
        if (!gone || finding.Detail != "missing")
            out << " (" << finding.Detail << ")";
        out << "\n";
    }
    out << result.ReportsChecked << (result.ReportsChecked == 1 ? " report" : " reports") << " and "
        << result.SourcesChecked << (result.SourcesChecked == 1 ? " audit file" : " audit files") << " checked: ";
    if (result.Findings.empty()) {
        out << "all unchanged.\n";
        return kExitOk;
    }
    out << changed << " changed, " << missing << " missing.\n";
    return kExitFailed;
}

} // namespace tvx::cli

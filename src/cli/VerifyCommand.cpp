/*
 * Reads a report manifest, has checkManifest compare the listed files with their recorded facts,
 * and prints each finding followed by a line of totals. Once the manifest is read, the exit status
 * depends only on whether the list of findings is empty.
 */
#include "cli/VerifyCommand.h"

#include <filesystem>

#include "cli/CliCommands.h"
#include "core/report/ReportManifest.h"

namespace tvx::cli {

int runVerify(const VerifyOptions& options, std::ostream& out, std::ostream& err)
{
    const std::string& manifestPath = options.Manifest;
    ReportManifest manifest;
    std::string problem;
    if (!readManifestFile(manifestPath, manifest, problem))
        return commandFailed(err, manifestPath + ": " + problem);

    const std::string folder = std::filesystem::path(manifestPath).parent_path().string();
    // A manifest named without a folder has an empty parent path, so the working directory is
    // passed as "." instead.
    const ManifestCheckResult result = checkManifest(manifest, folder.empty() ? "." : folder);
    std::size_t changed = 0, missing = 0;
    for (const ManifestFinding& finding : result.Findings) {
        const bool gone = finding.What == ManifestFinding::Kind::Missing;
        (gone ? missing : changed)++;
        // A missing file whose detail is just "missing" gets no parentheses, since the line
        // already begins with that word; other details are shown.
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

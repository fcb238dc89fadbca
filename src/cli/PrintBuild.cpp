#include "cli/PrintBuild.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "core/settings/GeneralDataSet.h"

namespace tvx::cli {

bool needsPrintBuild(const std::string& command, const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& value = args[i + 1];
        if (command == "report" && args[i] == "--format" && value == "pdf")
            return true;
        if (command == "affidavit" && (args[i] == "-o" || args[i] == "--output") && value.size() >= 4 &&
            compareTextNoCase(value.substr(value.size() - 4), ".pdf") == 0)
            return true;
    }
    return false;
}

std::string printBuildPath()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path candidates[] = {
        folder / kPrintBuildName,
        folder / ".." / TALLYVOX_LIBEXEC_SUBDIR / kPrintBuildName,
    };
    for (const std::filesystem::path& candidate : candidates)
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal().string();
    return {};
}

std::string runInPrintBuild(char** argv)
{
    const std::string path = printBuildPath();
    if (path.empty())
        return std::string("the PDF writer ") + kPrintBuildName + " is not installed with this tallyvox-cli";
    ::execv(path.c_str(), argv);
    return "cannot start " + path + ": " + std::strerror(errno);
}

} // namespace tvx::cli

/*
 * Follows the /proc/self/exe link to find the sibling program, then turns this process into it
 * with execv, so a successful start does not come back to the caller.
 */
#include "cli/PrintBuild.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>


namespace tvx::cli {

std::string printBuildPath()
{
    std::error_code ec;
    // The link names the real file, so a start through a symlink still leads to the folder the
    // program is installed in.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const std::filesystem::path folder = self.parent_path();
    // Tried in order: a copy beside this program wins over the libexec one.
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

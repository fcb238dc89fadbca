/*
 * Runs a test body in a forked child and returns its result through the exit status, so a file
 * size limit or change of user made there ends with the child and the parent can check the files
 * unrestricted.
 */
#include "faults/FaultSupport.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {

void setFileSizeLimit(off_t limitBytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Infinity maps to the hard limit, the highest value a soft limit may take.
    limit.rlim_cur = limitBytes == static_cast<off_t>(RLIM_INFINITY) ? limit.rlim_max
                                                                     : static_cast<rlim_t>(limitBytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

int inChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int result = 1;
        try {
            result = body();
        } catch (...) {
            result = 99;
        }
        ::_exit(result);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // An exit status carries only eight bits, so body's results must stay within 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int inChildWithFileSizeLimit(off_t limitBytes, const std::function<int()>& body)
{
    return inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        setFileSizeLimit(limitBytes);
        return body();
    });
}

std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tvx::test

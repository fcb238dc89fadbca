// tallyvox-cli: the command-line side of Tallyvox, for scripts and nightly jobs.

#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommandLine.h"
#include "cli/PrintBuild.h"
#include "cli/StandardOutput.h"

int main(int argc, char** argv)
{
    using namespace tvx::cli;
    std::ios::sync_with_stdio(false);
    // Past a file size limit a write fails with EFBIG and is told like a
    // full disk, rather than the process being killed without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    StandardOutputBuffer outBuffer(STDOUT_FILENO);
    std::ostream out(&outBuffer);
    CommandLine commandLine;
    const int parsed = commandLine.parse(std::vector<std::string>(argv + 1, argv + argc), out, std::cerr);
    if (parsed >= 0)
        return finishStandardOutput(out, std::cerr, parsed);
#if !defined(TALLYVOX_HAVE_PDF)
    if (commandLine.drawsPages()) {
        const std::string problem = runInPrintBuild(argv); // returns only when it could not start
        return finishStandardOutput(out, std::cerr, commandFailed(std::cerr, problem));
    }
#endif
    return finishStandardOutput(out, std::cerr, commandLine.run(out, std::cerr));
}

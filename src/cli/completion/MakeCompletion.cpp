// Writes the bash completion script of tallyvox-cli to the file named, at
// build time, from the same definitions the tool parses with.

#include <fstream>
#include <iostream>

#include "cli/BashCompletion.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tallyvox-cli-completion OUTFILE\n";
        return 2;
    }
    const tvx::cli::CommandLine commandLine;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << tvx::cli::bashCompletionScript(commandLine.app());
    out.close();
    if (!out) {
        std::cerr << "tallyvox-cli-completion: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}

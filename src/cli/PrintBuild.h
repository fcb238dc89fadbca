#pragma once
// The printing build of the command-line tool. tallyvox-cli itself links no
// GUI library, so a report or a nightly job starts in a few milliseconds; a
// command that draws pages (a PDF) is handed, arguments and all, to its
// sibling tallyvox-cli-pdf, the same tool built with the print engine.

#include <string>

namespace tvx::cli {

inline constexpr const char* kPrintBuildName = "tallyvox-cli-pdf";

// The printing build beside this program (a build folder) or in the
// installed libexec folder; empty when there is none.
std::string printBuildPath();

// Replaces this process with the printing build, same arguments. Returns
// only when that cannot be done, with the reason.
std::string runInPrintBuild(char** argv);

} // namespace tvx::cli

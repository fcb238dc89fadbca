#pragma once
// The bash completion script of tallyvox-cli, made from its command
// definitions, so it offers every command, option and value the parser takes.

#include <string>

namespace CLI {
class App;
}

namespace tvx::cli {

// The script: commands after the tool's name; each command's options, the
// values of an option with a list ("padded|tabbed|…"), folders for DIR,
// files for FILE (and for a command's file arguments), today and yesterday
// for DAY; --opt=value as well as --opt value.
std::string bashCompletionScript(const CLI::App& tool);

} // namespace tvx::cli

/*
 * Writes a bash script out of the parser's own command tree, so the completions follow the
 * definitions. The script holds two case statements: the first completes the value of the option
 * just before the cursor and returns, the second offers options, nested commands or file
 * arguments. The C++ side fills both from the same subcommands, turning each option's type name
 * into a line of bash.
 */
#include "cli/BashCompletion.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

namespace tvx::cli {

namespace {

// The values of a value name that lists them: "padded|tabbed|csv" gives
// "padded tabbed csv"; a name of placeholders ("NAME|GUID") gives nothing.
std::string listedValues(const std::string& valueName)
{
    // A single word without a bar is no list, which leaves DIR, FILE and DAY to the tests in
    // valueCompletion.
    if (valueName.find('|') == std::string::npos)
        return {};
    // One character outside lower-case letters, digits, '-' and '|' rejects the whole name. This
    // also means a listed value can't carry quotes or spaces into the generated bash.
    for (const char c : valueName)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '|'))
            return {};
    std::string values = valueName;
    std::replace(values.begin(), values.end(), '|', ' ');
    return values;
}

// What completes a value of this name, as a line of bash; empty for free text.
std::string valueCompletion(const std::string& valueName)
{
    if (const std::string values = listedValues(valueName); !values.empty())
        return "COMPREPLY=($(compgen -W \"" + values + "\" -- \"$cur\"))";
    // compopt makes bash treat the replies as file names, with a slash after folders; its error
    // output is dropped so that a shell without it prints nothing at the prompt.
    if (valueName == "DIR")
        return "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\"))";
    if (valueName == "FILE")
        return "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
    if (valueName == "DAY")
        return "COMPREPLY=($(compgen -W \"today yesterday\" -- \"$cur\"))";
    return "COMPREPLY=()";
}

// CLI11 keeps the names without their dashes, so they are put back here as the user types them.
std::vector<std::string> optionNames(const CLI::Option* option)
{
    std::vector<std::string> names;
    for (const std::string& s : option->get_snames())
        names.push_back("-" + s);
    for (const std::string& l : option->get_lnames())
        names.push_back("--" + l);
    return names;
}

} // namespace

std::string bashCompletionScript(const CLI::App& tool)
{
    std::ostringstream script;
    std::string commands;
    // The empty filter asks CLI11 for the defined subcommands; the call without an argument would
    // give only those parsed. The trailing space separates the last name from --help below.
    for (const CLI::App* sub : tool.get_subcommands({}))
        commands += sub->get_name() + " ";
    // For --format=csv bash sees the words "--format", "=" and "csv". With the cursor on "csv",
    // prev is "=", so the option is taken from two words back. With the cursor on "=", cur is
    // emptied and prev is already the option.
    script << "# bash completion for tallyvox-cli, made from its command definitions at build time\n"
              "_tallyvox_cli()\n"
              "{\n"
              "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
              "    COMPREPLY=()\n"
              "    # --option=value: bash splits the word at '='.\n"
              "    if [[ $cur == = ]]; then\n"
              "        cur=\n"
              "    elif [[ $prev == = && $COMP_CWORD -gt 2 ]]; then\n"
              "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
              "    fi\n"
              "    if [[ $COMP_CWORD -eq 1 ]]; then\n"
              "        COMPREPLY=($(compgen -W \""
           << commands
           << "--help --version\" -- \"$cur\"))\n"
              "        return\n"
              "    fi\n"
              "    case \"${COMP_WORDS[1]} $prev\" in\n";
    for (const CLI::App* sub : tool.get_subcommands({}))
        for (const CLI::Option* option : sub->get_options()) {
            // Positional arguments are left to the second case. Options that take no value are
            // skipped too, so that after a flag the script goes on to offer options and arguments.
            if (!option->nonpositional() || option->get_expected_max() == 0)
                continue;
            std::string patterns;
            // Gives one bash pattern per spelling, such as "archive --station", joined with '|' so
            // that short and long names share one completion line.
            for (const std::string& name : optionNames(option))
                patterns += (patterns.empty() ? "" : "|") + ("\"" + sub->get_name() + " " + name + "\"");
            script << "        " << patterns << ")\n            " << valueCompletion(option->get_type_name())
                   << "; return ;;\n";
        }
    script << "    esac\n"
              "    case \"${COMP_WORDS[1]}\" in\n";
    for (const CLI::App* sub : tool.get_subcommands({})) {
        std::string options;
        std::string positional = "COMPREPLY=()";
        for (const CLI::Option* option : sub->get_options()) {
            if (!option->nonpositional()) {
                // With several positional arguments the last one decides, as the script doesn't
                // count which argument the cursor is on.
                positional = valueCompletion(option->get_type_name());
                continue;
            }
            for (const std::string& name : optionNames(option))
                options += name + " ";
        }
        if (!options.empty())
            options.pop_back();
        // A command of commands (archive verify) offers them where an argument goes.
        std::string inner;
        for (const CLI::App* nested : sub->get_subcommands({}))
            inner += (inner.empty() ? "" : " ") + nested->get_name();
        // Nested command names replace the completion of a file argument found above.
        if (!inner.empty())
            positional = "COMPREPLY=($(compgen -W \"" + inner + "\" -- \"$cur\"))";
        script << "        " << sub->get_name() << ")\n"
               << "            if [[ $cur == -* ]]; then\n"
               << "                COMPREPLY=($(compgen -W \"" << options << "\" -- \"$cur\"))\n"
               << "            else\n"
               << "                " << positional << "\n"
               << "            fi ;;\n";
    }
    // The && registers the completion only if the function was defined successfully.
    script << "    esac\n"
              "} &&\n"
              "    complete -F _tallyvox_cli tallyvox-cli\n";
    return script.str();
}

} // namespace tvx::cli

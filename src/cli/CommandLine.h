#pragma once
// The commands and options of tallyvox-cli, defined once on CLI11: the
// parser, the help pages and the bash completion all come from here.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandOptions.h"

namespace CLI {
class App;
}

namespace tvx::cli {

class CommandLine {
public:
    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Parses the arguments after the program's name. Returns -1 when a
    // command is to run (command() names it), else the exit status of what
    // was done instead: the help or version written to out (0), or a usage
    // error written to err (2).
    int parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    const std::string& command() const { return m_command; }
    // Whether the parsed command draws pages (report --format pdf, affidavit
    // -o FILE.pdf): the printing build runs it.
    bool drawsPages() const;
    // Runs the parsed command; its exit status.
    int run(std::ostream& out, std::ostream& err);

    // The definitions, for the help pages and the completion script.
    const CLI::App& app() const { return *m_app; }
    // The help page of a command ("" for the tool's own).
    std::string help(const std::string& command) const;

    DumpOptions Dump;
    DecodeOptions Decode;
    GenerateOptions Generate;
    ZonesOptions Zones;
    TemplatesOptions Templates;
    VerifyOptions Verify;
    DemoOptions Demo;
    ReportOptions Report;
    FindOptions Find;
    SummaryOptions Summary;
    AffidavitOptions Affidavit;
    ArchiveOptions Archive;

private:
    void define();

    std::unique_ptr<CLI::App> m_app;
    std::string m_command;
};

} // namespace tvx::cli

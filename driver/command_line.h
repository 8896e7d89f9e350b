// The command line of the companion commands: a table of options, read in one pass, and the
// same rules for every command.
//
// An argument that starts with "--", or with '-' and a letter, is an option; every other
// argument ("-", "-1", "7", "") is an operand, and so is every argument after "--". Options
// and operands may come in any order. An option with a value takes the next argument,
// whatever it holds, or the text after '=' (--rule=greedy); a repeated option counts at each
// occurrence, so the last one wins. "-h" or "--help" prints the help and "--version" the
// command's name and version, both on standard output with status 0, as soon as they are
// read. A command line that is refused gives one line "PROGRAM: reason" on standard error
// and status 2.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Option {
    std::string name;  // as typed: "--rule", "-o"
    std::string value; // the name of its value in the help ("NAME"); empty for a flag
    std::string help;  // its description in --help, filled into lines; a line end breaks one
    // Takes the value ("" for a flag): returns "" when it is accepted, else why it is not.
    std::function<std::string(const std::string& value)> take;
};

// An option whose value is one of the words of choices, which sets target to that word's
// value; its value's name in the help is the words joined by '|' ("hybrid|exact"), and any
// other value is refused as "--engine must be hybrid or exact, not 'x'".
template <class T>
Option choiceOption(const std::string& name, const std::string& help,
                    std::vector<std::pair<std::string, T>> choices, T& target) {
    std::string value, words;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        value += (k == 0 ? "" : "|") + choices[k].first;
        words += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k].first;
    }
    return {name, value, help,
            [name, words, choices = std::move(choices), &target](const std::string& v) {
                for (const auto& [word, choice] : choices)
                    if (v == word) {
                        target = choice;
                        return std::string();
                    }
                return name + " must be " + words + ", not '" + v + "'";
            }};
}

struct CommandLine {
    std::string program;         // the command's name, which starts every line it writes
    std::string operands;        // the operands in the usage line: "FILE..."
    std::string about;           // the help between the usage line and the options
    std::vector<Option> options; // besides -h/--help and --version
    std::string operandHelp;     // the help after the options, on the operands
};

// Reads argv[1] to argv[argc - 1] against line.options, appending every operand to operands
// in order. Returns the status to end with, 0 after --help or --version and 2 after a
// refusal (its line written), or nothing when the command goes on.
std::optional<int> readCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                   std::vector<std::string>& operands);

// The whole of --help: "usage: PROGRAM [OPTION VALUE]... OPERANDS", about, "Options:" with
// one entry per option (help and version last), then operandHelp.
std::string helpText(const CommandLine& line);

// Writes "PROGRAM: why" on standard error; returns 2, the status of a refused command line.
int refuse(const std::string& program, const std::string& why);

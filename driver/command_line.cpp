/*
 * Reads a command line in one pass against a table of options and builds the help from the same
 * table, so the names it describes are those the reader looks up. Each value goes straight to its
 * option's take function, whose non-empty answer becomes the refusal. Help and version end the
 * reading where they stand, so an error before them is reported and one after them is not seen.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "limits/failure.h"
#include "version/version.h"

namespace {

// The column at which every option's description starts, and the width of the usage line.
constexpr std::size_t descriptionColumn = 20;
constexpr std::size_t usageWidth = 92;

bool isOption(const std::string& arg) {
    return arg.size() >= 2 && arg[0] == '-' &&
           (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])));
}

std::string term(const Option& option) {
    return option.value.empty() ? option.name : option.name + ' ' + option.value;
}

// "  TERM  description", the description filled into lines of at most usageWidth columns
// below its first (a line end in it starts a new line); a term too wide for its column puts
// the description on the next line.
void addEntry(std::string& out, const std::string& entryTerm, const std::string& description) {
    std::string line = "  " + entryTerm;
    // Two spaces must remain between the term and the description: a term of 16 characters makes a
    // line of 18 and still shares it, one of 17 gets its own line.
    if (line.size() + 2 > descriptionColumn) {
        out += line + '\n';
        line.clear();
    }
    line.resize(descriptionColumn, ' ');
    bool empty = true;
    std::size_t at = 0;
    // The bound is inclusive, yet the pass at the very end only sees an empty word, which adds
    // nothing.
    while (at <= description.size()) {
        const std::size_t end = std::min(description.find_first_of(" \n", at), description.size());
        const std::string word = description.substr(at, end - at);
        // A line of 85 columns still takes a word of 6 (85 + 1 + 6 = 92) but not one of 7. The
        // test on empty lets a word wider than the whole column stand alone, uncut, instead of
        // leaving a blank line before it.
        if (!empty && line.size() + 1 + word.size() > usageWidth) {
            out += line + '\n';
            line.assign(descriptionColumn, ' ');
            empty = true;
        }
        // Neighbouring blanks give empty words, so a run of them shrinks to one space.
        if (!word.empty()) {
            line += (empty ? "" : " ") + word;
            empty = false;
        }
        if (end < description.size() && description[end] == '\n') {
            out += line + '\n';
            line.assign(descriptionColumn, ' ');
            empty = true;
        }
        at = end + 1;
    }
    if (!empty)
        out += line + '\n';
}

// The usage line, wrapped under the first option when it would be too long.
std::string usage(const CommandLine& c) {
    std::string out = "usage: " + c.program;
    // The column where the first item starts: for a program name of 12 characters, "usage: " and
    // the name fill 19 columns and indent is 20. A wrapped line gets 19 spaces, as the item brings
    // its own leading one.
    const std::size_t indent = out.size() + 1;
    std::size_t lineStart = 0;
    std::vector<std::string> items;
    for (const Option& option : c.options)
        items.push_back('[' + term(option) + ']');
    items.push_back(c.operands);
    for (const std::string& item : items) {
        // The width counts from lineStart, not from the start of out, which may already hold
        // several lines.
        if (out.size() - lineStart + 1 + item.size() > usageWidth) {
            out += '\n';
            lineStart = out.size();
            out += std::string(indent - 1, ' ');
        }
        out += ' ' + item;
    }
    return out + '\n';
}

int printAndEnd(const std::string& text) {
    std::cout << text;
    // Flushing first brings a failed write into the stream's state, where the check that follows
    // can find it.
    std::cout.flush();
    checkWritten(std::cout, "standard output");
    return 0;
}

} // namespace

std::string helpText(const CommandLine& c) {
    // The text of about must bring its own line end, since "Options:" is appended directly to it.
    std::string out = usage(c) + '\n' + c.about;
    out += "Options:\n";
    for (const Option& option : c.options)
        addEntry(out, term(option), option.help);
    addEntry(out, "-h, --help", "print this help and exit");
    addEntry(out, "--version", "print the name and version of the command and exit");
    if (!c.operandHelp.empty())
        out += '\n' + c.operandHelp;
    return out;
}

int refuse(const std::string& program, const std::string& why) {
    // Output already produced goes out before the message, which keeps their order when both
    // streams share a terminal.
    std::cout.flush();
    std::cerr << program << ": " << why << std::endl;
    return 2;
}

std::optional<int> readCommandLine(const CommandLine& c, int argc, const char* const* argv,
                                   std::vector<std::string>& operands) {
    bool optionsEnded = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (optionsEnded || !isOption(arg)) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value gives the value within the argument.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        // Without an '=' to split at, equals is npos and the name is the whole argument. This also
        // holds for a single dash: "-o=x" is looked up as it stands.
        const std::string name = arg.substr(0, equals);
        const bool help = name == "-h" || name == "--help";
        if ((help || name == "--version") && equals != std::string::npos)
            return refuse(c.program, name + " takes no value");
        if (help)
            return printAndEnd(helpText(c));
        if (name == "--version")
            return printAndEnd(c.program + ' ' + lrabenchVersion + '\n');
        // Help and version were handled above, so a table entry with one of their names would
        // never be reached.
        const Option* option = nullptr;
        for (const Option& candidate : c.options)
            if (candidate.name == name)
                option = &candidate;
        if (option == nullptr)
            return refuse(c.program, "unknown option " + name);
        std::string value;
        if (option->value.empty()) {
            if (equals != std::string::npos)
                return refuse(c.program, name + " takes no value");
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (k + 1 < argc) {
            // Stepping k consumes the value, so in "--rule --help" the second word is the value of
            // --rule and prints no help.
            value = argv[++k];
        } else {
            return refuse(c.program, name + " needs a value");
        }
        // The value takes effect here, before later arguments are read, and stays in effect even
        // if one of them is refused.
        const std::string why = option->take(value);
        if (!why.empty())
            return refuse(c.program, why);
    }
    return std::nullopt;
}

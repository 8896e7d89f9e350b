/*
 * Reads argument lists for a small made-up command and compares the status, the operands, the
 * values handed to the options and the printed text. testLine describes the command with callbacks
 * that write into a Taken, so each reading gets its own Taken, which must outlive the description.
 * The standard stream under test is pointed at a string buffer for the call and put back before
 * anything is compared.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// A command with a value option (-o, --name), a flag (--flag) and a checked value (--count).
struct Taken {
    std::vector<std::string> values;
    // A count, not a bool: it shows that a second --flag behind --help was not read.
    int flags = 0;
};

CommandLine testLine(Taken& t) {
    // An empty result accepts the value; other text refuses it and becomes the error line after
    // "cmd: ", as --count shows.
    const auto keep = [&t](const std::string& v) {
        t.values.push_back(v);
        return std::string();
    };
    return {"cmd",
            "A...",
            "",
            {{"-o", "DIR", "", keep},
             {"--name", "N", "", keep},
             {"--flag", "", "",
              [&t](const std::string&) {
                  ++t.flags;
                  return std::string();
              }},
             {"--count", "K", "",
              [](const std::string& v) {
                  return v == "3" ? std::string() : "--count must be 3, not '" + v + "'";
              }}},
            ""};
}

struct Case {
    const char* name;
    std::vector<const char*> args; // after the program name
    int status;                    // -1: the command goes on
    // Operands read before a fault stay: 1 --bogus 2 leaves 1.
    std::vector<std::string> operands;
    std::vector<std::string> values;
    const char* err;
};

TEST(CommandLine, OperandsOptionsAndRefusals) {
    // A dash with a digit is an operand, and so is a text that starts with a blank; -x is refused
    // as an unknown option.
    const Case cases[] = {
        {"operands only, signs and blanks included",
         {"1", "-1", "-", "", " -x", "+2"},
         -1,
         {"1", "-1", "-", "", " -x", "+2"},
         {},
         ""},
        {"options before, between and after",
         {"-o", "d", "1", "--name", "n", "2", "--flag"},
         -1,
         {"1", "2"},
         {"d", "n"},
         ""},
        {"a value is taken whatever it holds",
         {"-o", "-", "--name", "--flag", "-o", "-1"},
         -1,
         {},
         {"-", "--flag", "-1"},
         ""},
        {"--name=value, an empty one too",
         {"--name=a=b", "--name=", "x"},
         -1,
         {"x"},
         {"a=b", ""},
         ""},
        {"after --, options are operands",
         {"1", "--", "--flag", "-o", "--"},
         -1,
         {"1", "--flag", "-o", "--"},
         {},
         ""},
        {"an unknown long option",
         {"1", "--bogus", "2"},
         2,
         {"1"},
         {},
         "cmd: unknown option --bogus\n"},
        {"an unknown short option", {"-x"}, 2, {}, {}, "cmd: unknown option -x\n"},
        {"an unknown option with a value",
         {"--bogus=1"},
         2,
         {},
         {},
         "cmd: unknown option --bogus\n"},
        {"a value option at the end", {"1", "--name"}, 2, {"1"}, {}, "cmd: --name needs a value\n"},
        {"a flag with a value", {"--flag=1"}, 2, {}, {}, "cmd: --flag takes no value\n"},
        {"help with a value", {"--help=1"}, 2, {}, {}, "cmd: --help takes no value\n"},
        {"a refused value", {"--count", "4"}, 2, {}, {}, "cmd: --count must be 3, not '4'\n"},
        {"the first fault counts",
         {"--count", "4", "--bogus"},
         2,
         {},
         {},
         "cmd: --count must be 3, not '4'\n"},
        {"a fault before --help",
         {"--bogus", "--help"},
         2,
         {},
         {},
         "cmd: unknown option --bogus\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Taken taken;
        std::vector<const char*> argv{"cmd"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::vector<std::string> operands;
        std::ostringstream err;
        std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
        const std::optional<int> status =
            readCommandLine(testLine(taken), static_cast<int>(argv.size()), argv.data(), operands);
        // Put back before err dies, or std::cerr would keep a pointer to a destroyed buffer.
        std::cerr.rdbuf(saved);
        // No status means the command goes on, which the table writes as -1.
        EXPECT_EQ(status.value_or(-1), c.status);
        EXPECT_EQ(operands, c.operands);
        EXPECT_EQ(taken.values, c.values);
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CommandLine, HelpAndVersionEndTheReadingWithStatus0) {
    for (const char* option : {"-h", "--help", "--version"}) {
        SCOPED_TRACE(option);
        Taken taken;
        // Reading past the option would show: flags would be 2, and --bogus would be refused with
        // status 2.
        const char* argv[] = {"cmd", "--flag", option, "--flag", "--bogus"};
        std::vector<std::string> operands;
        std::ostringstream out;
        std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
        const std::optional<int> status = readCommandLine(testLine(taken), 5, argv, operands);
        std::cout.rdbuf(saved);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(taken.flags, 1);
        // Index 2 holds v in --version, h in --help and the closing null in -h.
        const std::string expected = option[2] == 'v' ? "cmd " : "usage: cmd [-o DIR] ";
        EXPECT_EQ(out.str().substr(0, expected.size()), expected);
    }
}

TEST(CommandLine, HelpEntriesAreFilledBelowTheirTerm) {
    Taken taken;
    CommandLine line = testLine(taken);
    line.options = {{"--a-very-long-option", "VALUE", "short", {}},
                    {"-o", "DIR", std::string(70, 'x') + " next\nforced", {}}};
    const std::string help = helpText(line);
    // The term takes 2 + 20 + 1 + 5 = 28 columns, past column 20 where the text starts, so the
    // text moves to the next line.
    EXPECT_NE(help.find("  --a-very-long-option VALUE\n                    short\n"),
              std::string::npos)
        << help;
    // The x's end at column 20 + 70 = 90 and " next" would reach 95, so the line wraps there; the
    // newline inside the text breaks it again with the same indent.
    EXPECT_NE(help.find("  -o DIR            " + std::string(70, 'x') +
                        "\n                    next\n                    forced\n"),
              std::string::npos)
        << help;
}

} // namespace

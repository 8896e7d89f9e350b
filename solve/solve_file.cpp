/*
 * Runs one input, a named file or standard input for -, as an SMT-LIB script or an MPS model, and
 * returns 0 on success and 1 on a failure it has reported. solveFile settles the format, opens the
 * stream and tests it for content before dispatching, and turns the exceptions it catches into
 * messages. formatRefusal supplies the message for a name that tells no format, a case solveFile
 * itself does not check.
 */
#include "solve/solve_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "limits/failure.h"
#include "solve/mps_run.h"
#include "solve/session.h"
#include "solve/smtlib_answers.h"
#include "solve/smtlib_script.h"

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    // The size test comes first because the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// One line on standard error, status 1.
int fileFailure(const SolveOptions& o, const std::string& file, const std::string& why) {
    // Flushing first keeps answers already produced ahead of the message when both streams go to
    // one place.
    std::cout.flush();
    std::cerr << o.script.program << ": " << file << ": " << why << std::endl;
    return 1;
}

// Opens file into stream unless it is -; the reason when it cannot be read, else empty.
std::string openInput(const std::string& file, std::ifstream& stream) {
    if (file == "-")
        return "";
    struct stat info;
    if (stat(file.c_str(), &info) != 0)
        return std::strerror(errno);
    // On Linux a directory can be opened for reading and fails only later, so it is singled out
    // here.
    if (S_ISDIR(info.st_mode))
        return "is a directory";
    stream.open(file, std::ios::binary);
    return stream ? "" : std::strerror(errno);
}

int runSmtLib(const SolveOptions& o, std::istream& in, const std::string& file) {
    RunTally tally = runSmtLibScript(in, file, std::cout, o.script, o.stats ? &std::cerr : nullptr);
    // Tested after the run, since a failed read can look like the end of the script.
    if (in.bad())
        return fileFailure(o, file, "a read failed");
    if (o.script.certify)
        std::cerr << file << ": certified " << tally.models << " models, " << tally.farkas
                  << " farkas certificates" << std::endl;
    return 0;
}

MpsForm mpsForm(InputFormat format) {
    return format == InputFormat::FixedMps  ? MpsForm::Fixed
           : format == InputFormat::FreeMps ? MpsForm::Free
                                            : MpsForm::Detect;
}

} // namespace

InputFormat formatOf(const SolveOptions& options, const std::string& file) {
    // An explicit option wins over the name, even for -. Returning FromName means that the format
    // is still undecided.
    if (options.format != InputFormat::FromName)
        return options.format;
    if (file == "-" || endsWith(file, ".smt2"))
        return InputFormat::SmtLib;
    if (endsWith(file, ".mps"))
        return InputFormat::AnyMps;
    return InputFormat::FromName;
}

std::string formatRefusal(const SolveOptions& options, const std::string& file) {
    struct stat info;
    // A directory gets no complaint about its name, so that solveFile can report it as a
    // directory.
    if (formatOf(options, file) != InputFormat::FromName ||
        (stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
        return "";
    return "cannot tell the format of " + file + " from its name (.smt2 or .mps): give --format";
}

int solveFile(const SolveOptions& o, const std::string& file) {
    const InputFormat format = formatOf(o, file);
    std::ifstream stream;
    const std::string unreadable = openInput(file, stream);
    if (!unreadable.empty())
        return fileFailure(o, file, unreadable);
    std::istream& in = file == "-" ? std::cin : stream;
    // peek consumes nothing, so the reader still sees the first character.
    if (in.peek() == std::char_traits<char>::eof())
        return fileFailure(o, file, in.bad() ? "cannot be read" : "the file is empty");
    try {
        if (format == InputFormat::SmtLib)
            return runSmtLib(o, in, file);
        runMps(in, file, mpsForm(format), o.script, std::cout, std::cerr,
               o.stats ? &std::cerr : nullptr);
        return 0;
    } catch (const ReadError& e) {
        // An SMT-LIB error is part of the script's output and goes to standard output with the
        // answers; an MPS error goes to standard error.
        if (format == InputFormat::SmtLib) {
            std::cout << smtLibError(e.what()) << std::endl;
            checkWritten(std::cout, "standard output");
            return 1;
        }
        std::cout.flush();
        std::cerr << o.script.program << ": " << e.what() << std::endl;
        return 1;
    } catch (const MemoryRefusal& e) {
        std::cout.flush();
        std::cerr << e.what() << std::endl;
        return 1;
    } catch (const CertificateFailure& e) {
        return fileFailure(o, file, e.what());
    }
}

// libFuzzer target of the SMT-LIB 2 front end: any bytes as a script, run to the end with
// every answer certified. A ReadError or a memory refusal is a proper answer to bad input;
// anything else that escapes, a failed certificate, or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "reader/read_error.h"
#include "solve/session.h"
#include "solve/smtlib_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    RunOptions options;
    options.certify = true;
    try {
        runSmtLibScript(in, "fuzz", out, options);
    } catch (const ReadError&) {
    } catch (const MemoryRefusal&) {
    }
    return 0;
}

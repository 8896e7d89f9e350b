// libFuzzer target of the MPS reader: any bytes as a model, free or fixed by the first byte,
// then decided with its certificate checked. A ReadError or a memory refusal is a proper
// answer to bad input; anything else that escapes, a failed certificate (abort), or a
// sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "reader/mps_reader.h"
#include "solve/mps_problem.h"
#include "solve/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const MpsForm form = (data[0] & 1) ? MpsForm::Fixed : MpsForm::Free;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    try {
        MpsModel model = readMps(in, "fuzz", form);
        Session session(CheckMode::Hybrid, "fuzz");
        assertMps(session, model);
        bool result = session.check();
        if (!session.certifyLast(result).empty())
            std::abort();
    } catch (const ReadError&) {
    } catch (const MemoryRefusal&) {
    }
    return 0;
}

// libFuzzer target of the MPS reader (bench/fuzz.sh builds and runs it). Every input is read
// in all three forms; a read either throws ReadError, with a one-line message placed at a
// line and column of the input, or gives a model that keeps the reader's promises: every
// row's terms ascending by column, each column once, none zero, every index a column; every
// row with a bound; integerColumns the count of integer columns. Anything else (a crash, a
// sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "reader/mps_reader.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

void checkModel(const MpsModel& m) {
    std::uint32_t integer = 0;
    for (const MpsColumn& c : m.columns)
        integer += c.integer;
    check(integer == m.integerColumns);
    check(m.negativeUpperColumns <= m.columns.size());
    for (const MpsRow& r : m.rows) {
        for (std::size_t k = 0; k < r.terms.size(); ++k) {
            check(r.terms[k].column < m.columns.size());
            check(sgn(m.value(r.terms[k])) != 0);
            check(k == 0 || r.terms[k - 1].column < r.terms[k].column);
        }
        check(r.lower || r.upper); // an N row is never kept
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (MpsForm form : {MpsForm::Free, MpsForm::Fixed, MpsForm::Detect}) {
        std::istringstream in(text);
        try {
            checkModel(readMps(in, "fuzz.mps", form));
        } catch (const ReadError& e) {
            check(e.line >= 1 && e.column >= 1 && !e.message.empty());
            check(std::strchr(e.what(), '\n') == nullptr);
        }
    }
    return 0;
}

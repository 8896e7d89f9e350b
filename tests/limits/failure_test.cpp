// An allocation that GMP cannot have ends the process with the same one line as a failed
// operator new and status 1, on whichever thread it happens; GMP's own handling would abort.
#include <gtest/gtest.h>

#include <gmp.h>
#include <omp.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "limits/failure.h"
#include "tests/support/sanitized_memory.h"

namespace {

const char* const outOfMemoryLine =
    "^prog: out of memory: the problem is too large for this machine\n$";

// Leaves the process headroom bytes of address space beyond what it holds now.
void limitAddressSpace(double headroom) {
    std::ifstream status("/proc/self/status");
    std::string key;
    double kib = 0;
    while (status >> key && key != "VmSize:")
        status.ignore(1 << 16, '\n');
    status >> kib;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(kib * 1024 + headroom);
    setrlimit(RLIMIT_AS, &limit);
}

// One gigabyte of limbs, beyond the 512 MiB left.
void allocateTooMuch() {
    mpz_t x;
    mpz_init2(x, mp_bitcnt_t(1) << 33);
    mpz_clear(x);
}

void allocateTooMuchOnThreadOne() {
#pragma omp parallel num_threads(2)
    if (omp_get_thread_num() == 1)
        allocateTooMuch();
}

TEST(FailureHandlers, GmpAllocationFailureEndsWithTheOutOfMemoryLine) {
#if defined(LRABENCH_SANITIZED_MEMORY)
    GTEST_SKIP()
        << "the sanitizer's allocator and shadow memory reserve address space of their own";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            installFailureHandlers("prog");
            limitAddressSpace(512.0 * 1024 * 1024);
            allocateTooMuch();
        },
        testing::ExitedWithCode(1), outOfMemoryLine);
    // On a thread of a parallel region, while the main thread waits at its end.
    EXPECT_EXIT(
        {
            installFailureHandlers("prog");
            limitAddressSpace(512.0 * 1024 * 1024);
            allocateTooMuchOnThreadOne();
        },
        testing::ExitedWithCode(1), outOfMemoryLine);
}

} // namespace

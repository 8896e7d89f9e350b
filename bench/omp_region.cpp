// lrabench-omp-region [numVars ...]
//
// What a float pivot costs against the two limits under it, in one process:
//   region   an empty OpenMP parallel region with the default team, opened back to back
//            (every pivot opens one);
//   sweep    the row update of one pivot without the region: every basic row of a tableau
//            of the rung's shape (its nonbasic columns contiguous, as the engine lays them
//            out) swept by each kernel variant on this thread;
//   check    the float check of `lrabench 1 V 2V 1 100` (the same problem and the same
//            pivots as its FLOAT line): seconds, pivots and microseconds a pivot.
// numVars defaults to 40 80 120; each rung has 2 * numVars constraints, range 100. Team size
// and wait policy come from the OpenMP environment (OMP_NUM_THREADS, OMP_WAIT_POLICY).
// The figures are wall-clock times: take them on a quiet machine.
#include <omp.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "numbers/exact_bound.h"
#include "problem/problem.h"
#include "simplex/float_row_kernel.h"
#include "simplex/simplex.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Microseconds per empty region, best of five batches of count regions.
double regionMicroseconds(int count) {
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = Clock::now();
        for (int k = 0; k < count; ++k) {
#pragma omp parallel
            asm volatile("" ::: "memory"); // no work, but a body the compiler keeps
        }
        const double us = secondsSince(start) * 1e6 / count;
        if (us < best)
            best = us;
    }
    return best;
}

// A tableau of the rung's shape: rows x width entries, the width of the nonbasic columns.
struct SweepData {
    std::vector<std::vector<double>> tableau;
    std::vector<double> source;
    SweepData(std::uint32_t rows, std::uint32_t width)
        : tableau(rows, std::vector<double>(width)), source(width) {
        std::srand(2);
        for (std::uint32_t j = 0; j < width; ++j) {
            source[j] = static_cast<double>(std::rand() % 199 - 99) / 7.0;
            for (auto& row : tableau)
                row[j] = static_cast<double>(std::rand() % 199 - 99) / 3.0;
        }
    }
};

// Microseconds per sweep of every row by update(row, y, data), best of five batches; y
// alternates in sign, so the values stay bounded.
template <class Update> double sweepMicroseconds(SweepData& data, Update update) {
    const std::size_t entries = data.tableau.size() * data.source.size();
    const int repeats = static_cast<int>(2000000 / (entries / 8 + 1)) + 1;
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = Clock::now();
        for (int k = 0; k < repeats; ++k)
            for (auto& row : data.tableau)
                update(row.data(), (k & 1) ? -1e-3 : 1e-3, data);
        const double us = secondsSince(start) * 1e6 / repeats;
        if (us < best)
            best = us;
    }
    return best;
}

struct CheckFigures {
    double seconds;
    std::uint32_t pivots;
};

// The float check of lrabench's first problem for these arguments, with one block.
CheckFigures floatCheck(std::uint32_t numVars, std::uint32_t numConstraints) {
    std::srand(1); // the sequence of an unseeded rand, as in lrabench's first run
    const Problem p = generate(numVars, numConstraints, 1, 100);
    FloatSimplex f(p.names);
    addConstraintRows(f, p, [](const LinearExpr<Rational>& e) { return toFloat(e); });
    for (std::uint32_t k = 0; k < numConstraints; ++k)
        f.assertUpper(numVars + k, toFloatUpper(slackBound(p.constraints[k])));
    const auto start = Clock::now();
    f.check();
    return {secondsSince(start), f.pivotCount};
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::uint32_t> sizes;
    for (int k = 1; k < argc; ++k)
        sizes.push_back(static_cast<std::uint32_t>(std::strtoul(argv[k], nullptr, 10)));
    if (sizes.empty())
        sizes = {40, 80, 120};
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    std::cout << std::fixed << std::setprecision(3);
    std::cout << "threads " << omp_get_max_threads() << ", OMP_WAIT_POLICY "
              << (policy ? policy : "(unset)") << std::endl;
    regionMicroseconds(1000); // starts the team
    const double region = regionMicroseconds(20000);
    std::cout << "region: " << region << " us per empty parallel region" << std::endl;
    const auto kernels = supportedFloatRowKernels();
    for (std::uint32_t v : sizes) {
        const std::uint32_t c = 2 * v;
        std::cout << v << " x " << c << ":" << std::endl;
        SweepData data(c, v);
        const auto shape =
            " us for " + std::to_string(c) + " rows of " + std::to_string(v) + " on one thread";
        for (const FloatRowKernel& kernel : kernels)
            std::cout << "  sweep " << kernel.name() << ": "
                      << sweepMicroseconds(data,
                                           [&](double* row, double y, const SweepData& d) {
                                               kernel.code(row, y, d.source.data(), v);
                                           })
                      << shape << std::endl;
        const CheckFigures check = floatCheck(v, c);
        const double perPivot = check.pivots ? check.seconds * 1e6 / check.pivots : 0.0;
        std::cout << "  check: " << std::setprecision(3) << check.seconds << " s, " << check.pivots
                  << " pivots, " << perPivot << " us a pivot";
        if (region >= 0.01)
            std::cout << " (" << std::setprecision(1) << perPivot / region << " regions)";
        std::cout << std::setprecision(3) << std::endl;
    }
    return 0;
}

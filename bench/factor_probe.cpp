// The cost of the factorized exact side's numbers on dense random bases: the LU modulo a
// prime and one exact solve by lifting, with one and two right-hand sides, for the sizes
// given (k x k, entries in -99 .. 99). Prints one line per size; for the design note.
//     lrabench-factor-probe 200 400 800
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>

#include "simplex/exact_factor.h"

namespace {

double seconds() {
    timeval t;
    gettimeofday(&t, nullptr);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

} // namespace

int main(int argc, char** argv) {
    std::srand(1);
    for (int a = 1; a < argc; ++a) {
        const std::uint32_t k = static_cast<std::uint32_t>(std::atoi(argv[a]));
        SparseIntegerRows rows(k);
        for (std::uint32_t i = 0; i < k; ++i)
            for (std::uint32_t j = 0; j < k; ++j)
                if (const int v = std::rand() % 199 - 99; v != 0)
                    rows[i].emplace_back(j, Integer(mpz_class(v)));
        std::vector<std::vector<mpz_class>> rhs(2, std::vector<mpz_class>(k));
        for (std::uint32_t i = 0; i < k; ++i) {
            rhs[0][i] = std::rand() % 199 - 99;
            rhs[1][i] = std::rand() % 3 - 1;
        }
        ExactFactor f;
        double t0 = seconds();
        f.factor(rows);
        double t1 = seconds();
        ExactSolution one = f.solve({rhs[0]}, true);
        double t2 = seconds();
        ExactSolution two = f.solve(rhs, false);
        double t3 = seconds();
        std::printf("k=%u  lu mod p %.3f s  transposed solve %.3f s  two right-hand sides %.3f s"
                    "  (%zu bits of the denominator, %llu lifting steps)\n",
                    k, t1 - t0, t2 - t1, t3 - t2,
                    mpz_sizeinbase(one.denominators[0].get_mpz_t(), 2),
                    static_cast<unsigned long long>(f.liftingSteps()));
    }
}

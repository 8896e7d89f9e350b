#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "problem/problem.h"
#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"
#include "tests/support/engine_state.h"

namespace {

// Both engines through the hybrid sequence on generated problems (float check, float basis
// into the exact engine, exact check), with the images of both engines after every block.
struct Images {
    std::vector<std::vector<std::string>> images;
    std::uint32_t pivots = 0;
};

Images hybridImages(int threads) {
    ThreadCount guard(threads);
    EXPECT_EQ(omp_get_max_threads(), threads);
    std::srand(1);
    Images result;
    auto& images = result.images;
    for (int run = 0; run < 2; ++run) {
        const Problem p = generate(10, 30, 5, 20);
        FloatSimplex f(p.names);
        ExactSimplex q(p.names, p.numVars);
        loadProblem(f, p);
        loadProblem(q, p);
        std::uint32_t k = 0;
        for (std::uint32_t size : p.blockSizes) {
            for (std::uint32_t n = 0; n < size; ++n, ++k) {
                const ExactBound bound = constraintBound(p.constraints[k]);
                f.assertUpper(p.numVars + k, toFloatUpper(bound));
                q.assertUpper(p.numVars + k, bound);
            }
            if (!q.brokenEmpty()) {
                f.check();
                q.setBasis(f.getBasis());
            }
            q.check();
            images.push_back(engineState(f));
            images.push_back(engineState(q));
        }
        result.pivots += f.pivotCount + q.pivotCount;
    }
    return result;
}

// 30 basic rows: with 4 threads the blocks are 8, 8, 8 and 6 rows, with 7 threads 5 rows each
// and one thread idle, with 16 threads two rows each and one thread idle.
TEST(PivotThreads, ResultDoesNotDependOnTheThreadCount) {
    const Images one = hybridImages(1);
    const auto& single = one.images;
    ASSERT_GT(one.pivots, 10u);
    for (int threads : {2, 3, 4, 7, 16}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const auto several = hybridImages(threads).images;
        ASSERT_EQ(several.size(), single.size());
        for (std::size_t k = 0; k < single.size(); ++k)
            ASSERT_TRUE(sameState(single[k], several[k])) << "image " << k;
    }
}

} // namespace

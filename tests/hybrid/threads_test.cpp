#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"
#include "tests/support/block_feed.h"
#include "tests/support/engine_kit.h"
#include "tests/support/engine_state.h"

namespace {

// Generated problems through HybridSolver::check, block by block as the benchmark feeds them,
// with the answers and the images of both engines after every block.
struct Images {
    std::vector<std::vector<std::string>> images;
    std::vector<bool> answers;
    std::uint32_t pivots = 0;
};

Images hybridImages(int threads) {
    ThreadCount guard(threads);
    EXPECT_EQ(omp_get_max_threads(), threads);
    std::srand(1);
    Images result;
    for (int run = 0; run < 2; ++run) {
        const Problem p = generate(10, 30, 5, 20);
        HybridSolver solver(p.names, p.numVars);
        addConstraintRows(solver, p);
        feedBlocks(p, std::tie(solver), [&](const Block&) {
            result.answers.push_back(solver.check());
            result.images.push_back(engineState(solver.floatSimplex));
            result.images.push_back(engineState(solver.exactSimplex));
        });
        result.pivots += solver.floatSimplex.pivotCount + solver.exactSimplex.pivotCount;
    }
    return result;
}

// 30 basic rows: with 4 threads the blocks are 8, 8, 8 and 6 rows, with 7 threads 5 rows each
// and one thread idle.
TEST(PivotThreads, ResultDoesNotDependOnTheThreadCount) {
    const Images one = hybridImages(1);
    const auto& single = one.images;
    ASSERT_GT(one.pivots, 10u);
    for (int threads : {2, 3, 4, 7}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const Images several = hybridImages(threads);
        EXPECT_EQ(several.answers, one.answers);
        EXPECT_EQ(several.pivots, one.pivots);
        ASSERT_EQ(several.images.size(), single.size());
        for (std::size_t k = 0; k < single.size(); ++k)
            ASSERT_TRUE(sameState(single[k], several.images[k])) << "image " << k;
    }
}

} // namespace

#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace maxsat_fixture {

// A generalised totalizer: for weighted literals (w_i, l_i) it defines one
// output literal per reachable sum s of the weights of the true literals,
// sums above `bound` being merged into bound + 1. Whenever the true literals
// sum to s, the output of min(s, bound + 1) is implied true, so forbidding
// the outputs above a bound k <= `bound` forbids every sum above k.
class WeightedTotalizer {
public:
    struct Output {
        uint64_t sum;
        int literal;
    };

    WeightedTotalizer(const std::vector<std::pair<uint64_t, int>>& inputs, uint64_t bound,
                      const std::function<int()>& newVariable,
                      const std::function<void(const std::vector<int>&)>& addClause);

    // The outputs of the whole sum, in increasing order of their sums.
    const std::vector<Output>& outputs() const { return root_; }

private:
    std::vector<Output> root_;
};

}  // namespace maxsat_fixture

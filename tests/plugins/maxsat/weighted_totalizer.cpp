/*
 * Builds the clauses of a weighted totalizer. Each input with a positive weight becomes a leaf
 * node holding one (sum, literal) output. Adjacent nodes are then merged layer by layer until one
 * root node remains. merge takes one fresh variable per distinct capped sum and passes its
 * implication clauses to addClause.
 */
#include "weighted_totalizer.hpp"

#include <algorithm>
#include <map>

namespace maxsat_fixture {

namespace {

using Node = std::vector<WeightedTotalizer::Output>;

// Adds without overflow and clips at cap. For example, with cap 6, 4 + 5 gives 6. The subtraction
// cap - a is only reached when a < cap, so it never wraps.
uint64_t cappedSum(uint64_t a, uint64_t b, uint64_t cap) {
    return (a >= cap || b >= cap - a) ? cap : a + b;
}

Node merge(const Node& left, const Node& right, uint64_t cap, const std::function<int()>& newVariable,
           const std::function<void(const std::vector<int>&)>& addClause) {
    // The std::map gives each distinct sum exactly one variable and keeps the sums sorted, so the
    // returned node lists its outputs in increasing order of sum.
    std::map<uint64_t, int> outputs;
    auto output = [&](uint64_t sum) {
        auto [it, inserted] = outputs.try_emplace(sum, 0);
        if (inserted) it->second = newVariable();
        return it->second;
    };
    for (const auto& a : left) addClause({-a.literal, output(a.sum)});
    for (const auto& b : right) addClause({-b.literal, output(b.sum)});
    for (const auto& a : left) {
        // A true pair implies the output for its capped combined sum. For example, sums 2 and 3
        // with cap 4 imply output 4.
        for (const auto& b : right) addClause({-a.literal, -b.literal, output(cappedSum(a.sum, b.sum, cap))});
    }
    Node node;
    for (const auto& [sum, literal] : outputs) node.push_back({sum, literal});
    return node;
}

}  // namespace

WeightedTotalizer::WeightedTotalizer(const std::vector<std::pair<uint64_t, int>>& inputs, uint64_t bound,
                                     const std::function<int()>& newVariable,
                                     const std::function<void(const std::vector<int>&)>& addClause) {
    // Using bound + 1 collapses every sum above the bound into one output. UINT64_MAX is kept
    // unchanged because adding one to it would wrap to zero.
    const uint64_t cap = bound == UINT64_MAX ? bound : bound + 1;
    std::vector<Node> layer;
    for (const auto& [weight, literal] : inputs) {
        if (weight > 0) layer.push_back({{std::min(weight, cap), literal}});
    }
    // Pairwise merging, layer by layer, keeps the tree balanced without recursion.
    while (layer.size() > 1) {
        std::vector<Node> next;
        for (std::size_t i = 0; i + 1 < layer.size(); i += 2) {
            next.push_back(merge(layer[i], layer[i + 1], cap, newVariable, addClause));
        }
        // In a layer of odd size, the last node moves up unmerged.
        if (layer.size() % 2) next.push_back(std::move(layer.back()));
        layer = std::move(next);
    }
    // If no input has a positive weight, root_ stays empty.
    if (!layer.empty()) root_ = std::move(layer.front());
}

}  // namespace maxsat_fixture

// Sizes and times of modref on nested implications and equivalences, the
// shapes whose CNF outgrows their text: one row per chain with its clauses,
// the literals written out in them, the distinct nodes of the result, the
// milliseconds and the heap that the result holds.
//
// ((x0 -> x1) -> x2) -> ... gives n/2 + 1 clauses whose lengths add up to
// about n^2/8, every literal in a node of its own; ((x0 <-> x1) <-> x2) ...
// roughly doubles its clauses with each level.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "expressions/full_cnf.hpp"
#include "expressions/nodes.hpp"
#include "usage.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
    long clauses = 0;
    long literals = 0;
    long nodes = 0;  // distinct operation nodes
};

// Clauses are the operands of the top AND chain; literals are counted as
// written out, nodes once however often they are shared.
Size sizeOf(const BooleanExpression& cnf) {
    Size size;
    std::unordered_set<const void*> seen;
    std::vector<std::pair<const BooleanExpression*, bool>> stack{{&cnf, true}};
    while (!stack.empty()) {
        auto const [e, top] = stack.back();
        stack.pop_back();
        if (auto const* node = std::get_if<std::shared_ptr<const BinaryOperation>>(e)) {
            bool const conjunction = top && (*node)->type == BinaryOperation::Type::AND;
            if (!conjunction && top) ++size.clauses;
            if (seen.insert(node->get()).second) ++size.nodes;
            stack.emplace_back(&(*node)->rhs, conjunction);
            stack.emplace_back(&(*node)->lhs, conjunction);
        } else {
            if (top) ++size.clauses;
            ++size.literals;
            if (auto const* negation = std::get_if<std::shared_ptr<const UnaryOperation>>(e))
                if (seen.insert(negation->get()).second) ++size.nodes;
        }
    }
    return size;
}

// Bytes the allocator has handed out and not taken back.
double heapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

NewAuxFn counterGenerator() {
    auto next = std::make_shared<long>(0);
    return [next] { return Bool::create("t" + std::to_string((*next)++)); };
}


template <typename Connect>
void timedRow(const char* shape, int levels, Connect connect) {
    BooleanExpression chain = Bool::create("x0");
    for (int i = 1; i <= levels; ++i) chain = connect(chain, Bool::create("x" + std::to_string(i)));
    double const before = heapMegabytes();
    auto const start = Clock::now();
    BooleanExpression const cnf = modref(chain, counterGenerator());
    double const ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double const held = heapMegabytes() - before;
    Size const size = sizeOf(cnf);
    std::printf("| %-22s | %6d | %9ld | %10ld | %10ld | %9.1f | %9.1f |\n", shape, levels, size.clauses,
                size.literals, size.nodes, ms, held);
    std::fflush(stdout);
}

template <typename Connect>
void row(const char* shape, int levels, Connect connect) {
    timedRow(shape, levels, connect);
    // hands the freed nodes back, so that the next row does not pay for sorting them
    malloc_trim(0);
}

constexpr const char* kUsage =
    "usage: bench_nested_connectives\n"
    "\n"
    "Sizes and times of modref on nested implications and equivalences: a row per\n"
    "chain with its clauses, literals, distinct nodes, milliseconds and the heap\n"
    "that the result holds.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = korvanel_bench::stopForArguments(argc, argv, 0, kUsage)) return *status;
    std::printf("| %-22s | %6s | %9s | %10s | %10s | %9s | %9s |\n", "chain", "levels", "clauses", "literals",
                "nodes", "ms", "result MB");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(8, '-').c_str(),
                std::string(11, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str());
    for (int levels : {1000, 2000, 4000, 8000})
        row("left-nested ->", levels, [](const BooleanExpression& lhs, const BooleanExpression& rhs) {
            return If(lhs, rhs);
        });
    for (int levels : {8000, 100000})
        row("right-nested ->", levels, [](const BooleanExpression& lhs, const BooleanExpression& rhs) {
            return If(rhs, lhs);
        });
    for (int levels : {4, 8, 12, 14, 16})
        row("left-nested <->", levels, [](const BooleanExpression& lhs, const BooleanExpression& rhs) {
            return Iff(lhs, rhs);
        });
    return 0;
}

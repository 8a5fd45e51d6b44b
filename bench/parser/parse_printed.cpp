// Times parse on printed expressions and on small texts; prints one table row
// per case: text size, repetitions and milliseconds per parse.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "parser/parse.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A random expression of `nodes` operation nodes over 50 variables, with
// comparisons whose integer terms start with a literal so that their printed
// form stays readable.
class RandomExpression {
public:
    explicit RandomExpression(unsigned seed) : random_(seed) {}

    BooleanExpression boolean(int nodes) {
        if (nodes == 0) return Bool::create("x" + std::to_string(pick(50)));
        int const kind = pick(8);
        if (kind == 0) return Not(boolean(nodes - 1));
        if (kind == 1) return LessOrEqual(integer(nodes - 1), static_cast<int>(pick(10)));
        int const left = pick(nodes);
        BooleanExpression lhs = boolean(left);
        BooleanExpression rhs = boolean(nodes - 1 - left);
        switch (kind) {
            case 2: return Or(lhs, rhs);
            case 3: return Xor(lhs, rhs);
            case 4: return If(lhs, rhs);
            case 5: return Iff(lhs, rhs);
            default: return And(lhs, rhs);
        }
    }

private:
    IntegerExpression integer(int nodes) {
        if (nodes == 0) return static_cast<int>(pick(10));
        int const left = pick(nodes);
        IntegerExpression lhs = integer(left);
        IntegerExpression rhs = nodes - 1 - left == 0 ? IntegerExpression(boolean(0)) : integer(nodes - 1 - left);
        return pick(2) == 0 ? Add(lhs, rhs) : Multiply(lhs, rhs);
    }

    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    std::mt19937 random_;
};

void row(const char* name, const std::string& text, int repetitions) {
    auto const start = Clock::now();
    for (int i = 0; i < repetitions; ++i) parse(text);
    double const ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repetitions;
    std::printf("| %-36s | %9zu | %6d | %10.4f |\n", name, text.size(), repetitions, ms);
}

}  // namespace

int main() {
    std::printf("| %-36s | %9s | %6s | %10s |\n", "text", "bytes", "runs", "ms/parse");
    std::printf("|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(11, '-').c_str(),
                std::string(8, '-').c_str(), std::string(12, '-').c_str());
    row("a & b", "a & b", 100000);
    row("((((a & b))))", "((((a & b))))", 100000);
    row("(((((a)) & (b)) & (c)) & (d)) & (e)", "(((((a)) & (b)) & (c)) & (d)) & (e)", 100000);
    RandomExpression random(1);
    for (int nodes : {1000, 10000}) {
        std::string const text = toString(random.boolean(nodes));
        std::string const name = "printed random, " + std::to_string(nodes) + " nodes";
        row(name.c_str(), text, nodes == 1000 ? 100 : 10);
    }
    std::string chain = "v0";
    for (int i = 1; i < 100000; ++i) chain += " & v" + std::to_string(i);
    row("flat chain of 100000 operands", chain, 3);
    return 0;
}

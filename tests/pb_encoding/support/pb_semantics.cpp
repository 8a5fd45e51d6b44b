#include "support/pb_semantics.hpp"

#include <cstdlib>
#include <set>
#include <sstream>
#include <utility>

namespace pbsem {

bool satisfiable(const Clauses& clauses, const std::vector<int>& assumptions) {
    int maxVar = 0;
    std::set<int> variables;
    for (const auto& clause : clauses)
        for (int lit : clause) {
            maxVar = std::max(maxVar, std::abs(lit));
            variables.insert(std::abs(lit));
        }
    for (int lit : assumptions) maxVar = std::max(maxVar, std::abs(lit));
    std::vector<int8_t> value(static_cast<size_t>(maxVar) + 1, 0);
    auto litValue = [&](int lit) {
        const int v = value[static_cast<size_t>(std::abs(lit))];
        return lit > 0 ? v : -v;
    };
    std::vector<std::pair<int, bool>> trail;  // literal, open decision
    auto assign = [&](int lit, bool decision) {
        value[static_cast<size_t>(std::abs(lit))] = lit > 0 ? 1 : -1;
        trail.emplace_back(lit, decision);
    };
    for (int lit : assumptions) {
        if (litValue(lit) < 0) return false;
        if (litValue(lit) == 0) assign(lit, false);
    }
    while (true) {
        bool conflict = false;
        for (bool changed = true; changed && !conflict;) {
            changed = false;
            for (const auto& clause : clauses) {
                int open = 0, last = 0;
                bool satisfied = false;
                for (int lit : clause) {
                    const int v = litValue(lit);
                    if (v > 0) {
                        satisfied = true;
                        break;
                    }
                    if (v == 0) {
                        ++open;
                        last = lit;
                    }
                }
                if (satisfied) continue;
                if (open == 0) {
                    conflict = true;
                    break;
                }
                if (open == 1) {
                    assign(last, false);
                    changed = true;
                }
            }
        }
        if (conflict) {
            while (!trail.empty() && !trail.back().second) {
                value[static_cast<size_t>(std::abs(trail.back().first))] = 0;
                trail.pop_back();
            }
            if (trail.empty()) return false;
            const int decision = trail.back().first;
            value[static_cast<size_t>(std::abs(decision))] = 0;
            trail.pop_back();
            assign(-decision, false);
            continue;
        }
        int open = 0;
        for (int v : variables)
            if (value[static_cast<size_t>(v)] == 0) {
                open = v;
                break;
            }
        if (open == 0) return true;
        assign(-open, true);
    }
}

bool literalTrue(int lit, uint32_t assignment) {
    const bool variable = (assignment >> (std::abs(lit) - 1)) & 1u;
    return lit > 0 ? variable : !variable;
}

bool holds(const PBEnc::PBConstraint& constraint, uint32_t assignment) {
    for (int c : constraint.getConditionals())
        if (!literalTrue(c, assignment)) return true;
    int64_t sum = 0;
    for (const auto& wl : constraint.getWeightedLiterals())
        if (literalTrue(wl.lit, assignment)) sum += wl.weight;
    switch (constraint.getComparator()) {
        case PBEnc::LEQ: return sum <= constraint.getLeq();
        case PBEnc::GEQ: return sum >= constraint.getGeq();
        default: return constraint.getGeq() <= sum && sum <= constraint.getLeq();
    }
}

std::string checkExact(const Clauses& clauses, int inputs,
                       const std::function<bool(uint32_t)>& expected) {
    for (uint32_t assignment = 0; assignment < (1u << inputs); ++assignment) {
        std::vector<int> units;
        for (int v = 1; v <= inputs; ++v) units.push_back(literalTrue(v, assignment) ? v : -v);
        const bool sat = satisfiable(clauses, units);
        if (sat != expected(assignment)) {
            std::ostringstream report;
            report << "assignment";
            for (int u : units) report << ' ' << u;
            report << ": clauses " << (sat ? "satisfiable" : "unsatisfiable") << ", expected "
                   << (sat ? "unsatisfiable" : "satisfiable") << " (" << clauses.size()
                   << " clauses)";
            return report.str();
        }
    }
    return "";
}

PBEnc::PBConstraint randomConstraint(std::mt19937& rng, int variables, int maxTerms) {
    std::uniform_int_distribution<int> terms(0, maxTerms);
    std::uniform_int_distribution<int> variable(1, variables);
    std::uniform_int_distribution<int> weight(-4, 9);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<PBEnc::WeightedLit> literals;
    const int count = terms(rng);
    int64_t positive = 0;
    for (int i = 0; i < count; ++i) {
        const int v = variable(rng);
        const int64_t w = weight(rng);
        literals.emplace_back(coin(rng) ? v : -v, w);
        positive += w > 0 ? w : -w;
    }
    std::uniform_int_distribution<int64_t> bound(-3, positive + 3);
    const auto comparator = static_cast<PBEnc::Comparator>(std::uniform_int_distribution<int>(0, 2)(rng));
    int64_t a = bound(rng), b = bound(rng);
    if (a > b) std::swap(a, b);
    return PBEnc::PBConstraint(literals, comparator, b, a);
}

std::vector<PBEnc::WeightedLit> unitTerms(int n) {
    std::vector<PBEnc::WeightedLit> terms;
    for (int v = 1; v <= n; ++v) terms.emplace_back(v, 1);
    return terms;
}

std::string describe(const PBEnc::PBConstraint& constraint) {
    std::ostringstream text;
    for (int c : constraint.getConditionals()) text << '[' << c << "] ";
    for (const auto& wl : constraint.getWeightedLiterals()) text << wl.weight << "*" << wl.lit << ' ';
    const char* names[] = {"<=", ">=", "both"};
    text << names[constraint.getComparator()] << " leq=" << constraint.getLeq()
         << " geq=" << constraint.getGeq();
    return text.str();
}

}  // namespace pbsem

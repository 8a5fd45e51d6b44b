/*
 * A DPLL check in which the constructor places each clause of two or more literals on the watch
 * lists of its first two literals. It then applies the unit clauses and propagates them once,
 * recording the root trail. An empty clause or conflicting units set rootConflict instead. solve
 * undoes back to that root, assigns the assumptions with propagation, and then decides unassigned
 * variables false in increasing order. It backtracks chronologically by flipping the latest
 * decision not yet flipped.
 */
#include "support/sat_checker.hpp"

#include <cstdlib>

namespace pbtest {

SatChecker::SatChecker(const std::vector<std::vector<int>>& input) {
    // Variable 0 is a placeholder, with its two watch slots unused.
    values.assign(1, -1);
    watches.resize(2);
    std::vector<int> units;
    for (const auto& clause : input) {
        for (int lit : clause) ensureVariable(lit);
        if (clause.empty()) {
            rootConflict = true;
        } else if (clause.size() == 1) {
            units.push_back(clause[0]);
        } else {
            const std::size_t id = clauses.size();
            clauses.push_back(clause);
            watches[index(clause[0])].push_back(id);
            watches[index(clause[1])].push_back(id);
        }
    }
    for (int lit : units) {
        if (rootConflict) break;
        // A unit already made false by earlier units is a conflict, while a unit already true is
        // skipped.
        if (value(lit) == 0) rootConflict = true;
        if (value(lit) == -1) assign(lit);
    }
    if (!rootConflict && !propagate()) rootConflict = true;
    // Everything on the trail up to rootTrail follows from the clauses alone, and every solve call
    // returns to this point.
    rootTrail = trail.size();
}

void SatChecker::ensureVariable(int lit) {
    const std::size_t var = static_cast<std::size_t>(std::abs(lit));
    if (var >= values.size()) {
        values.resize(var + 1, -1);
        // Each variable v has two watch lists: index 2v for v and 2v + 1 for -v.
        watches.resize(2 * var + 2);
    }
}

int SatChecker::value(int lit) const {
    const std::size_t var = static_cast<std::size_t>(std::abs(lit));
    if (var >= values.size() || values[var] < 0) return -1;
    // values stores the variable's polarity, and the literal is true when that polarity matches
    // the literal's sign.
    return (values[var] == 1) == (lit > 0) ? 1 : 0;
}

void SatChecker::assign(int lit) {
    ensureVariable(lit);
    values[static_cast<std::size_t>(std::abs(lit))] = lit > 0 ? 1 : 0;
    trail.push_back(lit);
}

void SatChecker::undoTo(std::size_t trailSize) {
    while (trail.size() > trailSize) {
        values[static_cast<std::size_t>(std::abs(trail.back()))] = -1;
        trail.pop_back();
    }
    // Queue entries past the cut no longer exist, so the queue head moves back with the trail.
    if (queueHead > trailSize) queueHead = trailSize;
}

bool SatChecker::propagate() {
    while (queueHead < trail.size()) {
        // The literal just made true falsifies its negation, so only clauses watching that
        // negation need a visit.
        const int falseLit = -trail[queueHead++];
        std::vector<std::size_t>& watching = watches[index(falseLit)];
        std::size_t keep = 0;
        bool conflict = false;
        for (std::size_t i = 0; i < watching.size(); ++i) {
            const std::size_t id = watching[i];
            // After a conflict the remaining watchers are copied unchanged, so the list stays
            // complete.
            if (conflict) {
                watching[keep++] = id;
                continue;
            }
            std::vector<int>& c = clauses[id];
            // Puts the false watch at position 1, leaving the other watch in c[0].
            if (c[0] == falseLit) std::swap(c[0], c[1]);
            if (value(c[0]) == 1) {
                watching[keep++] = id;
                continue;
            }
            bool moved = false;
            for (std::size_t k = 2; k < c.size(); ++k) {
                // Any literal that is not false can take over the watch. The clause joins that
                // literal's list and leaves this one, because keep is not advanced.
                if (value(c[k]) != 0) {
                    std::swap(c[1], c[k]);
                    watches[index(c[1])].push_back(id);
                    moved = true;
                    break;
                }
            }
            if (moved) continue;
            watching[keep++] = id;
            // With no replacement found, every literal from position 1 on is false, so the clause
            // either forces c[0] or is in conflict.
            if (value(c[0]) == 0)
                conflict = true;
            else
                assign(c[0]);
        }
        watching.resize(keep);
        if (conflict) return false;
    }
    return true;
}

bool SatChecker::solve(const std::vector<int>& assumptions) {
    undoTo(rootTrail);
    levels.clear();
    if (rootConflict) return false;
    for (int lit : assumptions) {
        ensureVariable(lit);
        // An assumption made false by the root or by earlier assumptions ends the call as
        // unsatisfiable.
        if (value(lit) == 0) return false;
        if (value(lit) == 1) continue;
        // Assumption levels are marked flipped and assumption, so backtracking never reverses
        // them.
        levels.push_back({trail.size(), lit, true, true});
        assign(lit);
        if (!propagate()) return false;
    }
    std::size_t nextVar = 1;
    for (;;) {
        if (!propagate()) {
            for (;;) {
                // Reaching an assumption level or running out of levels means no decision is left
                // to undo, so the answer is unsatisfiable.
                if (levels.empty() || levels.back().assumption) return false;
                const Level level = levels.back();
                levels.pop_back();
                undoTo(level.trailSize);
                // A decision tried only one way is retried with the opposite literal and marked
                // flipped. Levels already flipped are popped and the search goes further back.
                if (!level.flipped) {
                    levels.push_back({level.trailSize, -level.literal, true, false});
                    assign(-level.literal);
                    break;
                }
            }
            // The scan restarts at 1 because backtracking can unassign variables below nextVar.
            nextVar = 1;
            continue;
        }
        while (nextVar < values.size() && values[nextVar] >= 0) ++nextVar;
        // All variables are assigned without conflict, so a model exists.
        if (nextVar >= values.size()) return true;
        // Decisions try false first, in variable order.
        const int decision = -static_cast<int>(nextVar);
        levels.push_back({trail.size(), decision, false, false});
        assign(decision);
    }
}

}  // namespace pbtest

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Clauses kept in order in one array of literals, with the end of each
// clause in it: no allocation per clause.
struct FlatClauses {
    std::vector<int32_t> literals;
    // One past each clause's last literal.
    std::vector<std::size_t> ends;

    std::size_t size() const { return ends.size(); }
    const int32_t* begin(std::size_t clause) const {
        return literals.data() + (clause == 0 ? 0 : ends[clause - 1]);
    }
    const int32_t* end(std::size_t clause) const { return literals.data() + ends[clause]; }

    void add(const int32_t* first, const int32_t* last) {
        literals.insert(literals.end(), first, last);
        ends.push_back(literals.size());
    }

    // Calls fn(first, last) with the bounds of each clause's literals, in order.
    template <typename Fn>
    void forEachClause(Fn&& fn) const {
        std::size_t first = 0;
        for (std::size_t last : ends) {
            fn(literals.data() + first, literals.data() + last);
            first = last;
        }
    }
};

#pragma once

#include <cstdint>
#include <vector>

#include "korvanel/plugin.hpp"

namespace Korvanel {

// Receives the learnt clauses that it selects as relevant.
class Learner : public Plugin {
public:
    ~Learner() override;

    virtual bool is_relevant(int32_t size) = 0;
    virtual void learnt(const std::vector<int32_t>& clause) = 0;
};

}  // namespace Korvanel

#include "korvanel/learner.hpp"

namespace Korvanel {

Learner::~Learner() = default;

}  // namespace Korvanel

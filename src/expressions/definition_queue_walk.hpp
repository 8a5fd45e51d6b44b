#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "expressions/constructors.hpp"
#include "expressions/value_stack.hpp"

namespace expressions_detail {

// A conversion walk that names subexpressions by auxiliaries: the definition
// of each auxiliary is queued and converted once the walk is done, in the
// order the auxiliaries were drawn, and conjoined on the right of the result
// so far. `Walk::visit(const Entry&)` handles every other work entry;
// `State` has the members Fresh and JoinDefinition.
template <typename Walk, typename Item, typename State>
class DefinitionQueueWalk {
protected:
    struct Entry {
        Item item;
        State state;
    };

    BooleanExpression runQueued(const BooleanExpression& expression) {
        work_.push_back({expression, State::Fresh});
        for (;;) {
            if (work_.empty()) {
                if (definitions_.empty()) break;
                work_.push_back({Item{BooleanExpression{false}}, State::JoinDefinition});
                work_.push_back({std::move(definitions_.front()), State::Fresh});
                definitions_.pop_front();
            }
            Entry entry = std::move(work_.back());
            work_.pop_back();
            if (entry.state == State::JoinDefinition) {
                BooleanExpression definition = popBooleanValue(values_);
                BooleanExpression done = popBooleanValue(values_);
                values_.push_back(And(done, definition));
            } else {
                static_cast<Walk&>(*this).visit(entry);
            }
        }
        return popBooleanValue(values_);
    }

    std::vector<Entry> work_;
    std::vector<IntegerExpression> values_;
    std::deque<BooleanExpression> definitions_;
};

}  // namespace expressions_detail

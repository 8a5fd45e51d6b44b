// A SatSolver plug-in ("probe") that calls named operations on any plug-in
// object it is given, so that tests reach every operation of an interface from
// native code. Driven through set/get:
//   set("target", obj)           the object to call (kept until "release")
//   set("call", [op, args...])   calls now, on the caller's thread
//   set("queue", [op, args...])  calls later, during solve()
//   set("run_queue", true)       runs the queue now
//   set("on_thread", bool)       solve() and run_queue run the queue on a new
//                                thread, which the caller waits for
//   set("repeat", n)             the queue runs n times
//   get("target")                the object to call
//   get("result")                the result of the last call
//   get("results")               the results of the last solve(), in order
//   get("scratch_formula")       a new CnfFormula holding the clause [1], in
//                                the memory of the scratch containers (see
//                                below); it must be gone before the next one
//   get("slow_running")          how many operations of slow containers run
//   get("slow_overlaps")         how many slow containers were destroyed while
//                                one of their operations ran (see below)
// The operation "release" drops the target and the stored results (on the
// thread that runs it). Results use plain values: an optional bool that is
// empty is "none", TOP_WEIGHT is "top", an unsigned number beyond the signed
// range is its decimal text, a clone is the cloned object itself. As
// arguments, "special" is a special weight that is no member, and a name of
// set/get given as a list of numbers is those bytes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "korvanel/korvanel.hpp"
#include "interface_stubs.hpp"

namespace {

using namespace Korvanel;
using Args = std::vector<Value>;
using Result = std::optional<Value>;  // empty: the operation is not known to this group

Value none() { return Value(std::string("none")); }
Value number(uint64_t n) {
    if (n <= static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<int64_t>(n));
    return Value(std::to_string(n));
}
Value flag(std::optional<bool> b) { return b ? Value(*b) : none(); }
template <class T>
Value list(const std::vector<T>& items) {
    std::vector<Value> values;
    for (const T& item : items) values.emplace_back(static_cast<int64_t>(item));
    return Value(std::move(values));
}
Value weight_value(const Weight& w) { return is_hard(w) ? Value(std::string("top")) : number(std::get<0>(w)); }

const Value& arg(const Args& args, size_t i) {
    if (i >= args.size()) throw std::invalid_argument("probe: missing argument " + std::to_string(i));
    return args[i];
}
int64_t integer(const Args& args, size_t i) { return std::get<int64_t>(arg(args, i)); }
template <class T = int64_t>
std::vector<T> integers(const Value& v) {
    std::vector<T> out;
    for (const Value& item : std::get<std::vector<Value>>(v)) out.push_back(static_cast<T>(std::get<int64_t>(item)));
    return out;
}
// The assumptions of a solve: the first argument, or none.
std::vector<int64_t> assumptions(const Args& args) {
    return args.empty() ? std::vector<int64_t>{} : integers(args[0]);
}
std::vector<Clause> clauses(const Value& v) {
    std::vector<Clause> out;
    for (const Value& clause : std::get<std::vector<Value>>(v)) out.push_back(integers(clause));
    return out;
}
Weight weight(const Args& args, size_t i) {
    if (i >= args.size()) return SPECIAL_WEIGHTS::TOP_WEIGHT;
    if (auto* text = std::get_if<std::string>(&args[i])) {
        if (*text == "top") return SPECIAL_WEIGHTS::TOP_WEIGHT;
        if (*text == "special") return static_cast<SPECIAL_WEIGHTS>(1);  // no such member
    }
    return static_cast<uint64_t>(std::get<int64_t>(args[i]));
}
SolvingBudget budget(const Args& args, size_t i) {
    SolvingBudget b;
    if (i >= args.size()) return b;
    auto limits = std::get<std::vector<Value>>(args[i]);
    auto limit = [&](size_t j) -> std::optional<int32_t> {
        if (j >= limits.size() || !std::holds_alternative<int64_t>(limits[j])) return std::nullopt;
        return static_cast<int32_t>(std::get<int64_t>(limits[j]));
    };
    b.num_conflicts = limit(0);
    b.num_propagations = limit(1);
    b.cpu_time_seconds = limit(2);
    return b;
}
// A name: a string, or a list of byte values (to send bytes that are not UTF-8).
std::string name(const Value& v) {
    if (auto* text = std::get_if<std::string>(&v)) return *text;
    std::string bytes;
    for (int64_t byte : integers(v)) bytes.push_back(static_cast<char>(byte));
    return bytes;
}
// [lits, weights or "none", op, bound]
PbConstraint constraint(const Value& v) {
    const auto& fields = std::get<std::vector<Value>>(v);
    PbConstraint c;
    c.lits = integers(fields.at(0));
    if (std::holds_alternative<std::vector<Value>>(fields.at(1))) c.weights = integers(fields.at(1));
    c.op = static_cast<PbConstraint::OP>(std::get<int64_t>(fields.at(2)));
    c.bound = static_cast<int32_t>(std::get<int64_t>(fields.at(3)));
    return c;
}
Value constraint_value(const PbConstraint& c) {
    return Value(std::vector<Value>{list(c.lits), c.weights ? list(*c.weights) : none(),
                                    Value(static_cast<int64_t>(c.op)), Value(static_cast<int64_t>(c.bound))});
}

// The plug-in held by a value, whatever its interface alternative.
std::shared_ptr<Plugin> plugin_of(const Value& v) {
    return std::visit(
        [](const auto& held) -> std::shared_ptr<Plugin> {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_convertible_v<T, std::shared_ptr<Plugin>>) return held;
            else throw std::invalid_argument("probe: not a plug-in object");
        },
        v.variant());
}
template <class T>
std::shared_ptr<T> as(const Value& v) {
    auto p = std::dynamic_pointer_cast<T>(plugin_of(v));
    if (!p) throw std::invalid_argument("probe: argument has the wrong interface");
    return p;
}
template <class T>
Value owned(T* created) {
    if (!created) return none();
    return Value(std::shared_ptr<T>(created));
}

// A context state made by the probe, to send through an encoder.
struct ProbeState : PbToCnfEncoder::ContextState {};

// Containers that only native code knows, alive for one encode or decode (the
// container arguments "scratch" and "scratch_formula", a CnfFormula). Each is
// built in the same memory, so that they all have one address.
using ScratchContainer = korvanel_test::DropsClauses<ClauseContainer>;
alignas(std::max_align_t) unsigned char scratchMemory[std::max(sizeof(ScratchContainer), sizeof(CnfFormula))];

template <class Container, class Call>
auto with_scratch(Call&& call) {
    std::unique_ptr<Container, void (*)(Container*)> scratch(new (scratchMemory) Container(),
                                                             [](Container* c) { c->~Container(); });
    return call(static_cast<ClauseContainer&>(*scratch));
}

// A new CnfFormula in that memory, destroyed with the last copy of the pointer.
Value scratch_formula() {
    std::shared_ptr<ClauseContainer> formula(new (scratchMemory) CnfFormula(),
                                             [](ClauseContainer* c) { c->~ClauseContainer(); });
    formula->add_clause({1});
    return Value(std::move(formula));
}

// A container whose every operation takes kSlowOperation (the container
// argument "slow", on the heap, alive for one encode or decode), so that an
// operation can be running when its owner destroys it. The counts are global,
// never members: they are read after the container is gone.
constexpr auto kSlowOperation = std::chrono::milliseconds(200);
std::atomic<int64_t> slowRunning{0};
std::atomic<int64_t> slowOverlaps{0};

// Counted as running from its start to its end, which lasts kSlowOperation.
void slow_operation() {
    ++slowRunning;
    std::this_thread::sleep_for(kSlowOperation);
    --slowRunning;
}
template <class T>
T slowly(T result) {
    slow_operation();
    return result;
}

class SlowContainer : public ClauseContainer {
public:
    ~SlowContainer() override {
        if (slowRunning > 0) ++slowOverlaps;
    }
    ParameterSpace get_parameter_space() override { return slowly(ParameterSpace()); }
    std::vector<std::pair<std::string, std::string>> list_attributes() const override {
        return slowly(std::vector<std::pair<std::string, std::string>>());
    }
    void set(const std::string&, const Value&) override { slow_operation(); }
    Value get(const std::string& name) override { return slowly(Value(name)); }
    uint64_t max_var() const override { return slowly(uint64_t{0}); }
    void set_minimum_var(uint64_t) override { slow_operation(); }
    void add_clause(const Clause&) override { slow_operation(); }
    void add_clauses(const std::vector<Clause>&) override { slow_operation(); }
    int32_t num_clauses() const override { return slowly(int32_t{0}); }
    ClauseContainer* clone() override { return slowly<ClauseContainer*>(new SlowContainer()); }
    void add_lit(int64_t) override { slow_operation(); }
};

template <class Call>
auto with_container(const Value& container, Call&& call) {
    if (auto* text = std::get_if<std::string>(&container)) {
        if (*text == "scratch") return with_scratch<ScratchContainer>(call);
        if (*text == "scratch_formula") return with_scratch<CnfFormula>(call);
        if (*text == "heap_formula") return call(*std::make_unique<CnfFormula>());
        if (*text == "slow") return call(*std::make_unique<SlowContainer>());
    }
    return call(*as<ClauseContainer>(container));
}

class Probe : public korvanel_test::DropsClauses<SatSolver> {
public:
    // ---- the probe's own interface ---------------------------------------
    void set(const std::string& name, const Value& value) override {
        if (name == "target") target_ = value;
        else if (name == "call") result_ = run(std::get<std::vector<Value>>(value));
        else if (name == "queue") queue_.push_back(std::get<std::vector<Value>>(value));
        else if (name == "on_thread") onThread_ = std::get<bool>(value);
        else if (name == "repeat") repeat_ = std::get<int64_t>(value);
        else if (name == "run_queue") onThread_ ? runQueueOnThread() : runQueue();
        else SatSolver::set(name, value);
    }
    Value get(const std::string& name) override {
        if (name == "target") return target_;
        if (name == "result") return result_;
        if (name == "results") return Value(results_);
        if (name == "scratch_formula") return scratch_formula();
        if (name == "slow_running") return Value(slowRunning.load());
        if (name == "slow_overlaps") return Value(slowOverlaps.load());
        return SatSolver::get(name);
    }
    std::optional<bool> solve(const std::vector<int64_t>&, const SolvingBudget&) override {
        onThread_ ? runQueueOnThread() : runQueue();
        return true;
    }
    std::vector<int64_t> model() override { return {}; }

private:
    // Runs the queue `repeat_` times; its results replace the stored ones.
    void runQueue() {
        results_.clear();
        for (int64_t round = 0; round < repeat_; ++round)
            for (const Args& call : queue_) results_.push_back(run(call));
    }

    // The same on a new thread, waited for; its failure is rethrown here.
    void runQueueOnThread() {
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                runQueue();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        worker.join();
        if (failure) std::rethrow_exception(failure);
    }

    Value run(const Args& call) {
        const std::string& op = std::get<std::string>(arg(call, 0));
        const Args args(call.begin() + 1, call.end());
        if (op == "release") {
            target_ = Value();
            result_ = Value();
            results_.clear();
            state_.reset();
            return none();
        }
        std::shared_ptr<Plugin> target = plugin_of(target_);
        for (auto group : {&Probe::satSolver, &Probe::nonIncrSatSolver, &Probe::clauseContainer,
                           &Probe::nonIncrMaxSatSolver, &Probe::wClauseContainer, &Probe::propagator,
                           &Probe::learner, &Probe::encoder, &Probe::decoder, &Probe::plugin}) {
            if (Result r = (this->*group)(*target, op, args)) return std::move(*r);
        }
        throw std::invalid_argument("probe: no operation " + op + " on this object");
    }

    Result plugin(Plugin& p, const std::string& op, const Args& a) {
        if (op == "get_parameter_space") {
            std::vector<Value> names;
            for (const std::string& n : p.get_parameter_space().all_parameters()) names.emplace_back(n);
            return Value(std::move(names));
        }
        if (op == "list_attributes") {
            std::vector<Value> pairs;
            for (const auto& [x, y] : p.list_attributes()) pairs.emplace_back(std::vector<Value>{Value(x), Value(y)});
            return Value(std::move(pairs));
        }
        if (op == "set") return p.set(name(arg(a, 0)), arg(a, 1)), none();
        if (op == "get") return p.get(name(arg(a, 0)));
        return std::nullopt;
    }

    Result clauseContainer(Plugin& p, const std::string& op, const Args& a) {
        auto* c = dynamic_cast<ClauseContainer*>(&p);
        if (!c) return std::nullopt;
        if (op == "max_var") return number(c->max_var());
        if (op == "set_minimum_var") return c->set_minimum_var(static_cast<uint64_t>(integer(a, 0))), none();
        if (op == "add_clause") return c->add_clause(integers(arg(a, 0))), none();
        if (op == "add_clauses") return c->add_clauses(clauses(arg(a, 0))), none();
        if (op == "num_clauses") return Value(static_cast<int64_t>(c->num_clauses()));
        if (op == "clone") return owned(c->clone());
        if (op == "add_lit") return c->add_lit(integer(a, 0)), none();
        return std::nullopt;
    }

    Result nonIncrSatSolver(Plugin& p, const std::string& op, const Args& a) {
        auto* s = dynamic_cast<NonIncrSatSolver*>(&p);
        if (!s) return std::nullopt;
        if (op == "solve") return flag(s->solve(assumptions(a), budget(a, 1)));
        if (op == "model") return list(s->model());
        if (op == "val_lit") return flag(s->val_lit(integer(a, 0)));
        if (op == "propagate") {
            auto [ok, lits] = s->propagate(integers(arg(a, 0)));
            return Value(std::vector<Value>{Value(ok), list(lits)});
        }
        if (op == "core") return list(s->core());
        if (op == "failed") return Value(s->failed(integer(a, 0)));
        if (op == "interrupt") return s->interrupt(), none();
        if (op == "phase") return s->phase(integer(a, 0)), none();
        if (op == "unphase") return s->unphase(integer(a, 0)), none();
        if (op == "get_phase") return flag(s->get_phase(integer(a, 0)));
        if (op == "is_fixed") return flag(s->is_fixed(integer(a, 0)));
        if (op == "is_frozen") return Value(s->is_frozen(integer(a, 0)));
        if (op == "freeze") return s->freeze(integer(a, 0)), none();
        if (op == "melt") return s->melt(integer(a, 0)), none();
        if (op == "simplify") return s->simplify(static_cast<uint32_t>(integer(a, 0))), none();
        if (op == "num_conflicts") return Value(s->num_conflicts());
        if (op == "num_active_vars") return Value(static_cast<int64_t>(s->num_active_vars()));
        if (op == "assume") return s->assume(integer(a, 0)), none();
        if (op == "clone") return owned(s->clone());
        return std::nullopt;
    }

    Result satSolver(Plugin& p, const std::string& op, const Args& a) {
        auto* s = dynamic_cast<SatSolver*>(&p);
        if (!s) return std::nullopt;
        if (op == "connect_external_propagator") return s->connect_external_propagator(as<Propagator>(arg(a, 0))), none();
        if (op == "disconnect_external_propagator") return s->disconnect_external_propagator(), none();
        if (op == "add_observed_var") return s->add_observed_var(static_cast<int32_t>(integer(a, 0))), none();
        if (op == "remove_observed_var") return s->remove_observed_var(static_cast<int32_t>(integer(a, 0))), none();
        if (op == "reset_observed_vars") return s->reset_observed_vars(), none();
        if (op == "is_decision") return Value(s->is_decision(static_cast<int32_t>(integer(a, 0))));
        if (op == "force_backtrack") return s->force_backtrack(static_cast<int32_t>(integer(a, 0))), none();
        if (op == "connect_learner") return s->connect_learner(as<Learner>(arg(a, 0))), none();
        if (op == "disconnect_learner") return s->disconnect_learner(), none();
        if (op == "clone") return owned(s->clone());
        return std::nullopt;
    }

    Result wClauseContainer(Plugin& p, const std::string& op, const Args& a) {
        auto* c = dynamic_cast<WClauseContainer*>(&p);
        if (!c) return std::nullopt;
        if (op == "max_var") return number(c->max_var());
        if (op == "set_minimum_var") return c->set_minimum_var(static_cast<uint64_t>(integer(a, 0))), none();
        if (op == "add_clause") return c->add_clause(integers(arg(a, 0)), weight(a, 1)), none();
        if (op == "add_clauses") return c->add_clauses(clauses(arg(a, 0)), weight(a, 1)), none();
        if (op == "num_clauses") {
            std::vector<Value> counts;
            for (const auto& [w, n] : c->num_clauses())
                counts.emplace_back(std::vector<Value>{weight_value(w), Value(static_cast<int64_t>(n))});
            return Value(std::move(counts));
        }
        if (op == "total_weight") return number(c->total_weight());
        if (op == "clone") return owned(c->clone());
        if (op == "add_weight") return c->add_weight(weight(a, 0)), none();
        if (op == "add_lit") return c->add_lit(integer(a, 0)), none();
        if (op == "add_soft_lit") return c->add_soft_lit(integer(a, 0), static_cast<uint64_t>(integer(a, 1))), none();
        return std::nullopt;
    }

    Result nonIncrMaxSatSolver(Plugin& p, const std::string& op, const Args& a) {
        auto* s = dynamic_cast<NonIncrMaxSatSolver*>(&p);
        if (!s) return std::nullopt;
        if (op == "solve")
            return Value(static_cast<int64_t>(s->solve(assumptions(a), budget(a, 1))));
        if (op == "benefit") return number(s->benefit());
        if (op == "cost") return number(s->cost());
        if (op == "model") return list(s->model());
        if (op == "lower_bound") return number(s->lower_bound());
        if (op == "core") {
            auto [n, lits] = s->core();
            return Value(std::vector<Value>{number(n), list(lits)});
        }
        if (op == "interrupt") return s->interrupt(), none();
        if (op == "simplify") return s->simplify(static_cast<uint32_t>(integer(a, 0))), none();
        if (op == "num_conflicts") return number(s->num_conflicts());
        if (op == "assume") return s->assume(integer(a, 0)), none();
        if (op == "val_lit") return flag(s->val_lit(integer(a, 0)));
        if (op == "clone") return owned(s->clone());
        return std::nullopt;
    }

    Result propagator(Plugin& p, const std::string& op, const Args& a) {
        auto* q = dynamic_cast<Propagator*>(&p);
        if (!q) return std::nullopt;
        if (op == "on_assignment") return q->on_assignment(integers(arg(a, 0))), none();
        if (op == "on_new_decision_level") return q->on_new_decision_level(), none();
        if (op == "on_backtrack") return q->on_backtrack(static_cast<uint64_t>(integer(a, 0))), none();
        if (op == "check_found_model") return Value(q->check_found_model(integers(arg(a, 0))));
        if (op == "decide") return Value(q->decide());
        if (op == "propagate") return list(q->propagate());
        if (op == "get_reason_clause") return list(q->get_reason_clause(integer(a, 0)));
        if (op == "has_external_clause") return Value(q->has_external_clause());
        if (op == "get_external_clause") return list(q->get_external_clause());
        return std::nullopt;
    }

    Result learner(Plugin& p, const std::string& op, const Args& a) {
        auto* l = dynamic_cast<Learner*>(&p);
        if (!l) return std::nullopt;
        if (op == "is_relevant") return Value(l->is_relevant(static_cast<int32_t>(integer(a, 0))));
        if (op == "learnt") return l->learnt(integers<int32_t>(arg(a, 0))), none();
        return std::nullopt;
    }

    // encode [constraint, container, context] (container "scratch",
    // "scratch_formula", "heap_formula", a CnfFormula on the heap, or "slow":
    // a native container made for the call): context
    // "none" passes no state, "fresh" a new state of the probe, "kept" the
    // state the last encode returned. The result tells what came back:
    // "none", "same" (the state passed in) or "other"; the probe keeps it for
    // the next "kept".
    Result encoder(Plugin& p, const std::string& op, const Args& a) {
        auto* e = dynamic_cast<PbToCnfEncoder*>(&p);
        if (!e || op != "encode") return std::nullopt;
        const std::string& mode = std::get<std::string>(arg(a, 2));
        std::unique_ptr<PbToCnfEncoder::ContextState> context;
        if (mode == "fresh") context = std::make_unique<ProbeState>();
        else if (mode == "kept") context = std::move(state_);
        const void* passed = context.get();
        state_ = with_container(arg(a, 1), [&](ClauseContainer& container) {
            return e->encode(constraint(arg(a, 0)), container, std::move(context));
        });
        if (!state_) return none();
        return Value(std::string(state_.get() == passed ? "same" : "other"));
    }

    Result decoder(Plugin& p, const std::string& op, const Args& a) {
        auto* d = dynamic_cast<CnfToPbDecoder*>(&p);
        if (!d || op != "decode") return std::nullopt;
        std::vector<Value> found;
        auto decoded = with_container(arg(a, 0), [&](ClauseContainer& container) {
            return d->decode(container, integers(arg(a, 1)));
        });
        for (const PbConstraint& c : decoded) found.push_back(constraint_value(c));
        return Value(std::move(found));
    }

    Value target_;
    Value result_;
    std::vector<Value> results_;
    std::vector<Args> queue_;
    std::unique_ptr<PbToCnfEncoder::ContextState> state_;
    bool onThread_ = false;
    int64_t repeat_ = 1;
};

}  // namespace

extern "C" Korvanel::InterfaceInfo get_interface_info() { return {2, "Korvanel::SatSolver", "probe"}; }

extern "C" void* create() { return static_cast<Korvanel::SatSolver*>(new Probe()); }

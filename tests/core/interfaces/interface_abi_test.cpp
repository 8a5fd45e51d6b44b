// Compiled plug-ins call the interfaces through their dispatch tables, so the
// position and the number widths of every virtual operation are fixed. A
// reordered declaration or a changed width would still compile everywhere and
// break every plug-in already built; these checks catch it. Positions count the destructor as operation 0 (Itanium C++ ABI, as
// used by g++ and clang on Linux).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

// The operation's position in the dispatch table of its class, or -1 when the
// member is not virtual.
template <class MemberFunction>
long PositionOf(MemberFunction member) {
    // Itanium member-function pointers are two words, so any other layout stops the build here
    // instead of being misread.
    static_assert(sizeof(member) == 2 * sizeof(std::ptrdiff_t), "unexpected member pointer layout");
    std::ptrdiff_t words[2];
    // A member pointer cannot be cast to an integer, so its bytes are copied out.
    std::memcpy(words, &member, sizeof words);
    // The first word is odd only for a virtual member; a plain function address keeps that bit
    // clear.
    if ((words[0] & 1) == 0) return -1;
    // For a virtual member the first word is 1 plus the byte offset of its table entry, so with
    // 8-byte pointers a word of 17 gives entry 2.
    const long entry = static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
    // Entry 2 becomes position 1, the first operation after the destructor.
    return entry - 1;  // the destructor takes two table entries
}

// Pairs a printable name with the decoded position so a failure says which operation moved.
struct Slot {
    const char* name;
    long position;
};

// Expects slots[i] at first + i, so inserting, dropping or swapping any declaration shifts at
// least one position and fails under its name.
void ExpectConsecutive(const std::vector<Slot>& slots, long first) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].position, first + static_cast<long>(i)) << slots[i].name;
    }
}

// Stringizes the qualified name for the failure message and takes the member's address for
// PositionOf.
#define SLOT(Class, op) Slot{#Class "::" #op, PositionOf(&Class::op)}

TEST(DispatchOrder, PluginAndClauseContainerBranch) {
    // Plugin's four operations fill positions 1 to 4, right after the destructor.
    ExpectConsecutive({SLOT(Plugin, get_parameter_space), SLOT(Plugin, list_attributes), SLOT(Plugin, set),
                       SLOT(Plugin, get)},
                      1);
    // ClauseContainer continues at 5, so its table starts with Plugin's four; its seven operations
    // take 5 to 11, putting clone at 10.
    ExpectConsecutive({SLOT(ClauseContainer, max_var), SLOT(ClauseContainer, set_minimum_var),
                       SLOT(ClauseContainer, add_clause), SLOT(ClauseContainer, add_clauses),
                       SLOT(ClauseContainer, num_clauses), SLOT(ClauseContainer, clone),
                       SLOT(ClauseContainer, add_lit)},
                      5);
    // Narrower clones keep the inherited position.
    EXPECT_EQ(PositionOf(&NonIncrSatSolver::clone), 10);
    // Derived classes are expected to reuse clone's slot 10 rather than gain a new entry after
    // their own operations.
    EXPECT_EQ(PositionOf(&SatSolver::clone), 10);
    EXPECT_EQ(PositionOf(&CnfFormula::clone), 10);
    // NonIncrSatSolver's eighteen operations follow add_lit at 11, filling 12 to 29.
    ExpectConsecutive({SLOT(NonIncrSatSolver, solve), SLOT(NonIncrSatSolver, model), SLOT(NonIncrSatSolver, val_lit),
                       SLOT(NonIncrSatSolver, propagate), SLOT(NonIncrSatSolver, core),
                       SLOT(NonIncrSatSolver, failed), SLOT(NonIncrSatSolver, interrupt),
                       SLOT(NonIncrSatSolver, phase), SLOT(NonIncrSatSolver, unphase),
                       SLOT(NonIncrSatSolver, get_phase), SLOT(NonIncrSatSolver, is_fixed),
                       SLOT(NonIncrSatSolver, is_frozen), SLOT(NonIncrSatSolver, freeze),
                       SLOT(NonIncrSatSolver, melt), SLOT(NonIncrSatSolver, simplify),
                       SLOT(NonIncrSatSolver, num_conflicts), SLOT(NonIncrSatSolver, num_active_vars),
                       SLOT(NonIncrSatSolver, assume)},
                      12);
    // SatSolver's nine additions take 30 to 38, right after assume at 29, so its table extends
    // NonIncrSatSolver's.
    ExpectConsecutive({SLOT(SatSolver, connect_external_propagator), SLOT(SatSolver, disconnect_external_propagator),
                       SLOT(SatSolver, add_observed_var), SLOT(SatSolver, remove_observed_var),
                       SLOT(SatSolver, reset_observed_vars), SLOT(SatSolver, is_decision),
                       SLOT(SatSolver, force_backtrack), SLOT(SatSolver, connect_learner),
                       SLOT(SatSolver, disconnect_learner)},
                      30);
}

TEST(DispatchOrder, WeightedBranch) {
    // The weighted container also starts at 5 after Plugin's four, but total_weight sits before
    // clone, which moves clone to 11 and ends the ten operations at 14.
    ExpectConsecutive({SLOT(WClauseContainer, max_var), SLOT(WClauseContainer, set_minimum_var),
                       SLOT(WClauseContainer, add_clause), SLOT(WClauseContainer, add_clauses),
                       SLOT(WClauseContainer, num_clauses), SLOT(WClauseContainer, total_weight),
                       SLOT(WClauseContainer, clone), SLOT(WClauseContainer, add_weight),
                       SLOT(WClauseContainer, add_lit), SLOT(WClauseContainer, add_soft_lit)},
                      5);
    EXPECT_EQ(PositionOf(&NonIncrMaxSatSolver::clone), 11);
    EXPECT_EQ(PositionOf(&MaxSatSolver::clone), 11);
    // NonIncrMaxSatSolver's eleven operations fill 15 to 25, after add_soft_lit at 14.
    ExpectConsecutive({SLOT(NonIncrMaxSatSolver, solve), SLOT(NonIncrMaxSatSolver, benefit),
                       SLOT(NonIncrMaxSatSolver, cost), SLOT(NonIncrMaxSatSolver, model),
                       SLOT(NonIncrMaxSatSolver, lower_bound), SLOT(NonIncrMaxSatSolver, core),
                       SLOT(NonIncrMaxSatSolver, interrupt), SLOT(NonIncrMaxSatSolver, simplify),
                       SLOT(NonIncrMaxSatSolver, num_conflicts), SLOT(NonIncrMaxSatSolver, assume),
                       SLOT(NonIncrMaxSatSolver, val_lit)},
                      15);
}

TEST(DispatchOrder, OtherInterfacesAndParameters) {
    // Propagator, Learner, the encoder and the decoder each start at 5, after Plugin's four
    // operations.
    ExpectConsecutive({SLOT(Propagator, on_assignment), SLOT(Propagator, on_new_decision_level),
                       SLOT(Propagator, on_backtrack), SLOT(Propagator, check_found_model), SLOT(Propagator, decide),
                       SLOT(Propagator, propagate), SLOT(Propagator, get_reason_clause),
                       SLOT(Propagator, has_external_clause), SLOT(Propagator, get_external_clause)},
                      5);
    ExpectConsecutive({SLOT(Learner, is_relevant), SLOT(Learner, learnt)}, 5);
    ExpectConsecutive({SLOT(PbToCnfEncoder, encode)}, 5);
    ExpectConsecutive({SLOT(CnfToPbDecoder, decode)}, 5);
    // Parameter starts at 1, so its table holds none of Plugin's operations.
    ExpectConsecutive({SLOT(Parameter, default_value), SLOT(Parameter, is_valid)}, 1);
    // The formulas add no virtual operation of their own.
    EXPECT_EQ(PositionOf(&CnfFormula::is_feasible), -1);
    // A result of -1 means PositionOf found no table offset, so these are plain members.
    EXPECT_EQ(PositionOf(&WcnfFormula::cost), -1);
}

#undef SLOT

// The number widths are part of the same contract.
template <class Member, class Expected>
constexpr bool kHasSignature = std::is_same_v<Member, Expected>;

using Lits = std::vector<int64_t>;
// Comparing whole member-pointer types pins the return type, each parameter type and constness at
// once; changing int32_t to int64_t anywhere below fails to compile.
static_assert(kHasSignature<decltype(&ClauseContainer::max_var), uint64_t (ClauseContainer::*)() const>);
static_assert(kHasSignature<decltype(&ClauseContainer::set_minimum_var), void (ClauseContainer::*)(uint64_t)>);
static_assert(kHasSignature<decltype(&ClauseContainer::num_clauses), int32_t (ClauseContainer::*)() const>);
static_assert(kHasSignature<decltype(&NonIncrSatSolver::simplify), void (NonIncrSatSolver::*)(uint32_t)>);
// Signed here, while NonIncrMaxSatSolver::num_conflicts below returns uint64_t; each width is
// pinned on its own.
static_assert(kHasSignature<decltype(&NonIncrSatSolver::num_conflicts), int64_t (NonIncrSatSolver::*)()>);
static_assert(kHasSignature<decltype(&NonIncrSatSolver::num_active_vars), int32_t (NonIncrSatSolver::*)()>);
static_assert(kHasSignature<decltype(&NonIncrSatSolver::is_fixed), std::optional<bool> (NonIncrSatSolver::*)(int64_t)>);
// These observation and backtrack operations take int32_t, narrower than the int64_t literal of
// is_fixed above.
static_assert(kHasSignature<decltype(&SatSolver::add_observed_var), void (SatSolver::*)(int32_t)>);
static_assert(kHasSignature<decltype(&SatSolver::is_decision), bool (SatSolver::*)(int32_t)>);
static_assert(kHasSignature<decltype(&SatSolver::force_backtrack), void (SatSolver::*)(int32_t)>);
// The weighted num_clauses returns counts per weight instead of ClauseContainer's single int32_t.
static_assert(kHasSignature<decltype(&WClauseContainer::num_clauses),
                            std::unordered_map<Weight, int32_t> (WClauseContainer::*)() const>);
static_assert(kHasSignature<decltype(&WClauseContainer::add_soft_lit), void (WClauseContainer::*)(int64_t, uint64_t)>);
static_assert(kHasSignature<decltype(&NonIncrMaxSatSolver::num_conflicts), uint64_t (NonIncrMaxSatSolver::*)()>);
// benefit is const while num_conflicts is not; constness is part of the compared type.
static_assert(kHasSignature<decltype(&NonIncrMaxSatSolver::benefit), uint64_t (NonIncrMaxSatSolver::*)() const>);
static_assert(kHasSignature<decltype(&NonIncrMaxSatSolver::core),
                            std::pair<uint64_t, Lits> (NonIncrMaxSatSolver::*)()>);
static_assert(kHasSignature<decltype(&Propagator::on_backtrack), void (Propagator::*)(uint64_t)>);
static_assert(kHasSignature<decltype(&Propagator::decide), int64_t (Propagator::*)()>);
static_assert(kHasSignature<decltype(&Learner::is_relevant), bool (Learner::*)(int32_t)>);
static_assert(kHasSignature<decltype(&Learner::learnt), void (Learner::*)(const std::vector<int32_t>&)>);
// CnfFormula checks int64_t assignments, while WcnfFormula's is_feasible and cost take int32_t
// ones.
static_assert(kHasSignature<decltype(&CnfFormula::is_feasible), std::optional<bool> (CnfFormula::*)(const Lits&) const>);
static_assert(kHasSignature<decltype(&WcnfFormula::is_feasible),
                            std::optional<bool> (WcnfFormula::*)(const std::vector<int32_t>&) const>);
static_assert(kHasSignature<decltype(&WcnfFormula::cost), uint64_t (WcnfFormula::*)(const std::vector<int32_t>&) const>);
// The enums' underlying types and api_version are widths too, since plug-ins return InterfaceInfo
// by value from get_interface_info.
static_assert(std::is_same_v<std::underlying_type_t<SPECIAL_WEIGHTS>, uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<MAXSAT_ANSWER>, uint32_t>);
static_assert(std::is_same_v<decltype(InterfaceInfo::api_version), int32_t>);

}  // namespace

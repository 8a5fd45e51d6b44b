#pragma once

#include <cstdint>

// Encoder choices for general constraints (PBConfigClass::pb_encoder).
namespace PB_ENCODER {
enum PB2CNF_PB_Encoder : int32_t { BEST = 0, BDD = 1, SWC = 2, SORTINGNETWORKS = 3, ADDER = 4, BINARY_MERGE = 5 };
}

// Encoder choices for at-most-k constraints (PBConfigClass::amk_encoder).
namespace AMK_ENCODER {
enum PB2CNF_AMK_Encoder : int32_t { BEST = 0, BDD = 1, CARD = 2 };
}

// Encoder choices for at-most-one constraints (PBConfigClass::amo_encoder).
namespace AMO_ENCODER {
enum PB2CNF_AMO_Encoder : int32_t {
    BEST = 0,
    NESTED = 1,
    BDD = 2,
    BIMANDER = 3,
    COMMANDER = 4,
    KPRODUCT = 5,
    BINARY = 6,
    NAIVE = 7
};
}

// Configuration of the encoding library, shared by the driver, the
// pre-encoder, every encoder and every clause database built on it.
struct PBConfigClass {
    int32_t pb_encoder = PB_ENCODER::BEST;
    int32_t amk_encoder = AMK_ENCODER::BEST;
    int32_t amo_encoder = AMO_ENCODER::BEST;
    int32_t bimander_group_mode = 0;
    int32_t bimander_group_size = 3;
    int32_t k_product_min_split_size = 10;
    int32_t k_product_k = 2;
    int32_t commander_group_size = 3;
    int64_t max_clauses_per_constraint = 1000000;
    bool use_formula_cache = false;
    bool print_used_encodings = false;
    bool dedup_clause_literals = false;
    bool binary_merge_split_literal = false;
    bool binary_merge_prefer_non_power_of_two = true;
    bool use_recursive_bdd = false;
    bool bdd_reuse_nodes = true;
    bool binary_merge_use_totalizer = false;
    bool approximate_weights = false;
    int64_t approximation_max_weight = 1000;
};

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/flat_hash_map.hpp"
#include "pb_encoding/pb_config_class.hpp"

class AuxVarManager;
class FormulaClass;

// Abstract clause sink of the encoding library. Every clause passes through
// addClause, which extends it by the negations of the active conditionals
// (and merges adjacent repeated literals when configured) before it reaches
// addClauseIntern.
class ClauseDatabase {
public:
    explicit ClauseDatabase(std::shared_ptr<PBConfigClass> config);
    ClauseDatabase(const ClauseDatabase&) = delete;
    ClauseDatabase& operator=(const ClauseDatabase&) = delete;

    // Tseitin encoding with polarity: writes the defining clauses of f and
    // returns a literal that implies f. Throws std::runtime_error for a node
    // it cannot encode.
    virtual int polarityClausify(const std::shared_ptr<FormulaClass>& f, AuxVarManager& aux);

    // Stores one finished clause.
    virtual void addClauseIntern(const std::vector<int>& clause) = 0;
    virtual ~ClauseDatabase() = default;
    virtual void addClause(const std::vector<int>& clause);
    // Asserts the formula: clausifies it and adds the unit clause of its literal.
    virtual void addFormula(const std::shared_ptr<FormulaClass>& f, AuxVarManager& aux);
    // Sets the unsatisfiable flag and adds the empty clause.
    virtual void addUnsat();

    // Short clauses given as literals; a last literal equal to 0 is left out.
    void addClause(int lit1);
    void addClause(int lit1, int lit2);
    void addClause(int lit1, int lit2, int lit3);
    void addClause(int lit1, int lit2, int lit3, int lit4);

    void addClauses(const std::vector<std::vector<int>>& clauses);
    // addClause of the literals [first, last), through the database's
    // scratch list, lent out for the call as in addShortClause.
    void addClauseFrom(const int* first, const int* last) {
        std::vector<int> clause;
        clause.swap(short_clause);
        clause.assign(first, last);
        addClause(clause);
        clause.clear();
        short_clause.swap(clause);
    }

    bool isSetToUnsat() const { return is_set_to_unsat; }
    void deleteIsSetToUnsatFlag() { is_set_to_unsat = false; }

    void addConditional(int lit) { conditionals.push_back(lit); }
    void addConditionals(std::vector<int> lits);
    // The live list; encoders remove what they added from its end.
    std::vector<int>& getConditionals() { return conditionals; }

    const std::shared_ptr<PBConfigClass>& getConfig() const { return config; }

protected:
    // A formula node's code, as the key of the literals given to nodes.
    struct NodeCode {
        uint32_t code;
        bool operator==(const NodeCode& o) const { return code == o.code; }
        uint64_t hash() const { return code; }
    };

    bool is_set_to_unsat = false;
    std::vector<int32_t> clausify_buffer;
    PBEnc::FlatHashMap<NodeCode, int32_t> node_literals;
    std::vector<int32_t> conditionals;
    std::vector<int32_t> formula_buffer;
    std::shared_ptr<PBConfigClass> config;

private:
    void addShortClause();
    std::vector<int32_t> short_clause;
    std::vector<int32_t> extended_clause;
};

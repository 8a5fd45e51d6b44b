/*
 * Sends every clause into the abstract sink. The short and ranged entry points copy into scratch
 * lists and reach addClause, which appends the negated conditionals and can merge repeats before
 * calling addClauseIntern. addFormula clausifies with a memo and buffers that are emptied on each
 * exit.
 */
#include "pb_encoding/clause_database.hpp"

#include <utility>

#include "pb_encoding/formula_class.hpp"

ClauseDatabase::ClauseDatabase(std::shared_ptr<PBConfigClass> config) : config(std::move(config)) {
    // Constructing any database replaces the formula layer's shared configuration, which decides
    // whether formula nodes are cached.
    FormulaClass::config = this->config;
}

void ClauseDatabase::addClause(const std::vector<int>& clause) {
    const bool dedup = config && config->dedup_clause_literals;
    // With no deduplication and no conditionals, the clause goes to the sink unchanged and is not
    // copied.
    if (!dedup && conditionals.empty()) {
        addClauseIntern(clause);
        return;
    }
    // The scratch list is lent out for the call (see addShortClause).
    std::vector<int> extended;
    extended.swap(extended_clause);
    extended.assign(clause.begin(), clause.end());
    // Each active conditional c adds the literal -c, so the clause has to hold only when every
    // conditional is true. For example, {4, 5} under conditional 7 becomes {4, 5, -7}.
    for (int c : conditionals) extended.push_back(-c);
    if (dedup) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < extended.size(); ++i)
            if (kept == 0 || extended[i] != extended[kept - 1]) extended[kept++] = extended[i];
        extended.resize(kept);
    }
    addClauseIntern(extended);
    extended.clear();
    extended_clause.swap(extended);
}

void ClauseDatabase::addShortClause() {
    // This lets addClause(a, b, 0) stand for the binary clause {a, b}. Only one trailing 0 is
    // dropped.
    if (!short_clause.empty() && short_clause.back() == 0) short_clause.pop_back();
    // The scratch list is lent out for the call, so that a sink adding short
    // clauses of its own cannot overwrite the clause being delivered.
    std::vector<int> clause;
    clause.swap(short_clause);
    addClause(clause);
    clause.clear();
    short_clause.swap(clause);
}

void ClauseDatabase::addClause(int lit1) {
    short_clause.assign({lit1});
    addShortClause();
}

void ClauseDatabase::addClause(int lit1, int lit2) {
    short_clause.assign({lit1, lit2});
    addShortClause();
}

void ClauseDatabase::addClause(int lit1, int lit2, int lit3) {
    short_clause.assign({lit1, lit2, lit3});
    addShortClause();
}

void ClauseDatabase::addClause(int lit1, int lit2, int lit3, int lit4) {
    short_clause.assign({lit1, lit2, lit3, lit4});
    addShortClause();
}

void ClauseDatabase::addClauses(const std::vector<std::vector<int>>& clauses) {
    for (const auto& clause : clauses) addClause(clause);
}

void ClauseDatabase::addConditionals(std::vector<int> lits) {
    conditionals.insert(conditionals.end(), lits.begin(), lits.end());
}

void ClauseDatabase::addUnsat() {
    is_set_to_unsat = true;
    // The clause carries no literals of its own, but active conditionals still extend it.
    formula_buffer.clear();
    addClause(formula_buffer);
}

void ClauseDatabase::addFormula(const std::shared_ptr<FormulaClass>& f, AuxVarManager& aux) {
    node_literals.clear();
    formula_buffer.clear();
    // The destructor runs on every exit, including a throw from polarityClausify, so no node
    // literal or buffer content carries into the next call.
    struct Cleanup {
        ClauseDatabase& db;
        ~Cleanup() {
            db.node_literals.clear();
            db.formula_buffer.clear();
            db.clausify_buffer.clear();
        }
    } cleanup{*this};
    const int lit = polarityClausify(f, aux);
    formula_buffer.assign({lit});
    addClause(formula_buffer);
}

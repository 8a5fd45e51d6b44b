/*
 * Shortcuts for writing expressions in tests, a counting auxiliary generator, and text wrappers
 * around toString.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"

// Short forms for writing expressions in tests.
inline BooleanExpression var(const std::string& name) { return Bool::create(name); }
inline IntegerExpression num(const BooleanExpression& e) { return IntegerExpression{e}; }
inline IntegerExpression boolConstant(bool value) { return IntegerExpression{BooleanExpression{value}}; }

// A generator naming its variables prefix0, prefix1, ... and counting calls.
struct NamedAuxiliaries {
    explicit NamedAuxiliaries(std::string prefix = "t") : prefix_(std::move(prefix)) {}
    // Each returned function shares count_, so several fn() calls on one object number t0, t1, ...
    // in one sequence, and calls() counts all of them.
    NewAuxFn fn() {
        auto count = count_;
        auto prefix = prefix_;
        return [count, prefix] { return Bool::create(prefix + std::to_string((*count)++)); };
    }
    int calls() const { return *count_; }

private:
    std::string prefix_;
    // Held by a shared_ptr, so returned functions keep counting after the object is copied or
    // destroyed.
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
};

inline std::string text(const BooleanExpression& e) { return toString(e); }
inline std::string text(const IntegerExpression& e) { return toString(e); }

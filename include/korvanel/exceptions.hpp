#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Korvanel {

// Thrown by the default body of an optional interface operation that an
// implementation does not provide.
class UnsupportedMethodException : public std::exception {
public:
    explicit UnsupportedMethodException(std::string message) : message_(std::move(message)) {}
    UnsupportedMethodException(const UnsupportedMethodException&) = default;
    UnsupportedMethodException(UnsupportedMethodException&&) noexcept = default;
    UnsupportedMethodException& operator=(const UnsupportedMethodException&) = default;
    UnsupportedMethodException& operator=(UnsupportedMethodException&&) noexcept = default;
    ~UnsupportedMethodException() override;

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// For plug-ins: an answer was asked for before a solve call decided it.
class NotSolvedException : public std::exception {
public:
    explicit NotSolvedException(std::string message = "Not solved") : message_(std::move(message)) {}
    NotSolvedException(const NotSolvedException&) = default;
    NotSolvedException(NotSolvedException&&) noexcept = default;
    NotSolvedException& operator=(const NotSolvedException&) = default;
    NotSolvedException& operator=(NotSolvedException&&) noexcept = default;
    ~NotSolvedException() override;

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// For plug-ins: an answer needs a satisfiable formula but the formula is not.
class UnsatisfiableException : public std::exception {
public:
    explicit UnsatisfiableException(std::string message = "Unsatisfiable") : message_(std::move(message)) {}
    UnsatisfiableException(const UnsatisfiableException&) = default;
    UnsatisfiableException(UnsatisfiableException&&) noexcept = default;
    UnsatisfiableException& operator=(const UnsatisfiableException&) = default;
    UnsatisfiableException& operator=(UnsatisfiableException&&) noexcept = default;
    ~UnsatisfiableException() override;

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace Korvanel

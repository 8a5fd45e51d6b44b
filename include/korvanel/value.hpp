#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Korvanel {

class Plugin;
class ClauseContainer;
class NonIncrSatSolver;
class SatSolver;
class WClauseContainer;
class NonIncrMaxSatSolver;
class MaxSatSolver;
class PbToCnfEncoder;
class CnfToPbDecoder;
class Learner;
class Propagator;

class Value;

// The alternatives of a Value; their order (and so each index) is fixed.
using ValueVariant = std::variant<
    std::string,                           // 0
    int64_t,                               // 1
    double,                                // 2
    bool,                                  // 3
    std::vector<Value>,                    // 4
    std::shared_ptr<SatSolver>,            // 5
    std::shared_ptr<NonIncrSatSolver>,     // 6
    std::shared_ptr<ClauseContainer>,      // 7
    std::shared_ptr<MaxSatSolver>,         // 8
    std::shared_ptr<NonIncrMaxSatSolver>,  // 9
    std::shared_ptr<WClauseContainer>,     // 10
    std::shared_ptr<PbToCnfEncoder>,       // 11
    std::shared_ptr<CnfToPbDecoder>,       // 12
    std::shared_ptr<Learner>,              // 13
    std::shared_ptr<Propagator>,           // 14
    std::shared_ptr<Plugin>>;              // 15

// The value of a plug-in attribute or a parameter default. A named class (not
// an alias) because a list holds values of the type itself. Default: "".
class Value : public ValueVariant {
public:
    using ValueVariant::ValueVariant;
    using ValueVariant::operator=;

    Value() = default;
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value() = default;

    const ValueVariant& variant() const noexcept { return *this; }
    ValueVariant& variant() noexcept { return *this; }
};

namespace detail {

template <class T, class Variant>
struct AlternativeIndex;

template <class T, class... Alternatives>
struct AlternativeIndex<T, std::variant<Alternatives...>> {
    static constexpr std::size_t find() {
        constexpr bool matches[] = {std::is_same_v<T, Alternatives>...};
        for (std::size_t i = 0; i < sizeof...(Alternatives); ++i) {
            if (matches[i]) return i;
        }
        return sizeof...(Alternatives);
    }
    static constexpr std::size_t value = find();
    static_assert(value < sizeof...(Alternatives), "type is not an alternative of Value");
};

}  // namespace detail

// The index of the Value alternative that holds a shared pointer to interface T.
template <class T>
inline constexpr std::size_t value_index_of_interface =
    detail::AlternativeIndex<std::shared_ptr<T>, ValueVariant>::value;

}  // namespace Korvanel

#pragma once

#include <deque>
#include <filesystem>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

namespace Korvanel::Core {

// The plug-in libraries below a list of root paths, walked depth first from
// the last root to the first. Every regular file that opens as a library and
// exports get_interface_info is yielded, whatever interface it implements;
// each directory is listed at most once per walk.
class PluginsPathIterator {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::filesystem::path;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::filesystem::path*;
        using reference = const std::filesystem::path&;

        iterator() = default;

        reference operator*() const { return current_; }
        pointer operator->() const { return &current_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        // Iterators compare by their at-end state only.
        bool operator==(const iterator& other) const { return atEnd_ == other.atEnd_; }
        bool operator!=(const iterator& other) const { return !(*this == other); }

        // Moves to the next plug-in file, or to the end.
        void advance();

    private:
        friend class PluginsPathIterator;

        std::deque<std::filesystem::path> pending_;
        std::unordered_set<std::string> visited_;
        std::filesystem::path current_;
        bool atEnd_ = true;
    };

    explicit PluginsPathIterator(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}

    // Starts a new walk, already standing on the first plug-in file.
    iterator begin() const;
    iterator end() const { return iterator(); }

private:
    std::vector<std::filesystem::path> roots_;
};

}  // namespace Korvanel::Core

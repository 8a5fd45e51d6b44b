/*
 * Tests ReadInterfaceInfo, which opens one library and returns the interface info it reports, and
 * PluginsPathIterator, which walks a list of roots and yields the library files whose info can be
 * read. The cases pin the walk's contract. Roots are taken last to first, and directories depth
 * first in reverse listing order. Missing roots and unloadable or info-less files are skipped,
 * whatever version or interface the rest report. Each directory is listed once per walk, and paths
 * are yielded as formed rather than canonicalised.
 */
#include "core/plugins/plugins_path_iterator.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/plugins/interface_info_reader.hpp"
#include "test_support.hpp"

namespace {

using Korvanel::Core::PluginsPathIterator;
using Korvanel::Core::ReadInterfaceInfo;
using korvanel_test::CopyFixture;
using korvanel_test::Fixture;
using korvanel_test::TempDir;
namespace fs = std::filesystem;

// Collects one complete walk over the roots, in yield order.
std::vector<fs::path> Walk(std::vector<fs::path> roots) {
    std::vector<fs::path> found;
    for (const fs::path& path : PluginsPathIterator(std::move(roots))) found.push_back(path);
    return found;
}

// Catches only runtime_error; any other exception escapes and fails the test.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "<no error>";
}

TEST(ReadInterfaceInfo, ReportsWhatTheLibraryReports) {
    const Korvanel::InterfaceInfo info = ReadInterfaceInfo(Fixture("good", "minimal_Learner"));
    EXPECT_EQ(info.api_version, 2);
    EXPECT_STREQ(info.interface_name, "Korvanel::Learner");
    EXPECT_STREQ(info.implementation_name, "minimal_Learner");
}

// Only a prefix is checked, since the loader's message continues with its own details.
TEST(ReadInterfaceInfo, FailsWithTheLoaderMessage) {
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {"/nonexistent/lib.so", "Failed to load shared library: /nonexistent/lib.so: cannot open shared object"},
        {Fixture("broken", "text"), "Failed to load shared library: " + Fixture("broken", "text").string()},
        {Fixture("broken", "broken_no_info"), "Failed to load symbol 'get_interface_info': "},
    };
    for (const auto& [path, prefix] : cases) {
        // The call is repeated in the failure message so a mismatch shows the actual text.
        EXPECT_EQ(MessageOf([&] { ReadInterfaceInfo(path); }).rfind(prefix, 0), 0u)
            << MessageOf([&] { ReadInterfaceInfo(path); });
    }
}

// Roots a, missing, file, b yield b, file, a. The last root comes first, a plain file root yields
// itself, a missing root yields nothing, and a's library three levels down is still reached.
TEST(PluginsPathIterator, WalksRootsFromLastToFirstDepthFirst) {
    TempDir tmp;
    const fs::path a = CopyFixture(Fixture("good", "minimal_SatSolver"), tmp.make("a/deep/deeper"));
    const fs::path b = CopyFixture(Fixture("good", "minimal_Learner"), tmp.make("b"));
    const fs::path file = CopyFixture(Fixture("good", "minimal_Propagator"), tmp.make("c"));
    EXPECT_EQ(Walk({tmp.path() / "a", tmp.path() / "missing", file, tmp.path() / "b"}),
              (std::vector<fs::path>{b, file, a}));
    EXPECT_TRUE(Walk({}).empty());
    EXPECT_TRUE(Walk({tmp.path() / "missing"}).empty());
}

// Plain text, a library without readable info, a throwing info function and a dangling directory
// link are all skipped. A library with an unsupported version is still yielded, leaving version
// checks to the caller. Order is not under test here, hence the sorting.
TEST(PluginsPathIterator, SkipsWhatIsNoPluginAndYieldsEveryInterface) {
    TempDir tmp;
    const fs::path dir = tmp.make("mixed");
    for (const char* broken : {"text", "broken_no_info", "broken_throwing_info"}) {
        CopyFixture(Fixture("broken", broken), dir);
    }
    std::ofstream(dir / "notes.txt") << "hello";
    fs::create_directory_symlink("/nonexistent-target", dir / "dangling");
    const fs::path sat = CopyFixture(Fixture("good", "minimal_SatSolver"), dir);
    const fs::path decoder = CopyFixture(Fixture("good", "minimal_CnfToPbDecoder"), dir);
    const fs::path version = CopyFixture(Fixture("broken", "broken_version_3"), dir);
    std::vector<fs::path> found = Walk({dir});
    std::sort(found.begin(), found.end());
    std::vector<fs::path> expected{sat, decoder, version};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// dir contains a link to itself and is also reachable as alias and dir/. Only the first visit
// lists it, so the library appears once and the self link cannot loop.
TEST(PluginsPathIterator, ListsEveryDirectoryOncePerWalk) {
    TempDir tmp;
    const fs::path dir = tmp.make("plugins");
    const fs::path lib = CopyFixture(Fixture("good", "minimal_Plugin"), dir);
    fs::create_directory_symlink(dir, dir / "self");
    fs::create_directory_symlink(dir, tmp.path() / "alias");
    const PluginsPathIterator walk({dir, tmp.path() / "alias", dir / "." });
    // The last root is walked first; the other two lead to the same directory.
    const std::vector<fs::path> expected{dir / "." / lib.filename()};
    // The yielded path keeps the "." of the root it was reached through.
    EXPECT_EQ(std::vector<fs::path>(walk.begin(), walk.end()), expected);
    // A new walk lists everything again.
    EXPECT_EQ(std::vector<fs::path>(walk.begin(), walk.end()), expected);
}

TEST(PluginsPathIterator, TakesEntriesInReverseListingOrderAndFollowsLinks) {
    TempDir tmp;
    const fs::path dir = tmp.make("plugins");
    for (const char* name : {"one.so", "two.so", ".hidden.so"}) {
        CopyFixture(Fixture("good", "minimal_Learner"), dir, name);
    }
    const fs::path nested = CopyFixture(Fixture("good", "minimal_Plugin"), dir / "sub", "three.so");
    fs::create_symlink("one.so", dir / "link.so");
    fs::create_directory_symlink("sub", dir / "sub-link");

    // Each entry is taken in the reverse of the listing's order, a directory
    // completely before the next entry; paths are formed, not canonical, and a
    // file reached through a link is yielded once more.
    std::vector<fs::path> listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) listing.push_back(entry.path());
    std::vector<fs::path> expected;
    // Only the first directory met in reverse order, sub or sub-link, contributes three.so; the
    // other leads to a directory already listed.
    bool subListed = false;
    for (auto it = listing.rbegin(); it != listing.rend(); ++it) {
        // is_directory follows links, so sub-link counts as a directory here.
        if (!fs::is_directory(*it)) {
            expected.push_back(*it);
        } else if (!subListed) {
            subListed = true;
            expected.push_back(*it / nested.filename());
        }
    }
    EXPECT_EQ(Walk({dir}), expected);
    // Five yields: one, two, .hidden (hidden names are not skipped), link and the nested three.so.
    EXPECT_EQ(expected.size(), 5u);
}

// Two unfinished iterators compare equal whatever their position, since only the end state is
// compared. A loop testing against end still stops correctly.
TEST(PluginsPathIterator, IteratorsCompareByTheirEndState) {
    TempDir tmp;
    CopyFixture(Fixture("good", "minimal_Plugin"), tmp.path(), "one.so");
    CopyFixture(Fixture("good", "minimal_Learner"), tmp.path(), "two.so");
    const PluginsPathIterator walk({tmp.path()});
    auto first = walk.begin();
    auto second = walk.begin();
    ++second;
    EXPECT_TRUE(first == second);
    EXPECT_NE(*first, *second);
    // A copy walks on by itself.
    auto copy = first;
    ++copy;
    EXPECT_EQ(*copy, *second);
    EXPECT_NE(*first, *copy);
    EXPECT_TRUE(first != walk.end());
    ++second;
    // Incrementing an iterator that is already at the end leaves it there.
    EXPECT_TRUE(second == walk.end());
    ++second;
    EXPECT_TRUE(second == walk.end());
}

}  // namespace

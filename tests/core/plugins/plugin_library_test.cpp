/*
 * Exercises PluginLibrary, a registry that loads plugin shared libraries by path or by
 * implementation name, checks their interface info and hands out new instances. Fixture libraries
 * come in good and broken sets. Good ones expose their own name through an "origin" parameter,
 * which OriginOf reads to tell which library made an instance. Tests that change the environment,
 * working directory or search path run their body through RunInChild. The tests pin the registry's
 * two keys (path and name), its exact error messages, its search order and how long loaded code
 * stays usable.
 */
#include "core/plugins/plugin_library.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "test_support.hpp"

namespace {

using namespace Korvanel;
using Korvanel::Core::PluginLibrary;
using korvanel_test::CopyFixture;
using korvanel_test::Fixture;
using korvanel_test::RunInChild;
using korvanel_test::TempDir;
namespace fs = std::filesystem;

// Returns the what() text of an Error thrown by call. Any other std::exception comes back prefixed
// with "<wrong error type>" so the comparison fails visibly, and "<no error>" is returned when
// nothing is thrown.
template <class Error = std::exception, class Call>
std::string MessageOf(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("<wrong error type> ") + error.what();
    }
    return "<no error>";
}

// operator<< on a filesystem path writes it quoted, matching messages that quote the path.
std::string Quoted(const fs::path& path) {
    std::ostringstream out;
    out << path;
    return out.str();
}

// Takes ownership so the instance is deleted even when get throws, then returns the string in its
// "origin" parameter; std::get throws if that value is not a string.
template <class T>
std::string OriginOf(T* instance) {
    std::unique_ptr<T> owned(instance);
    return std::get<std::string>(owned->get("origin").variant());
}

// Uses two fresh registries, one per lookup, so loading by name cannot reuse the registration made
// by loading the file path.
template <class T>
void ExpectLoadableByPathAndName(const std::string& iface) {
    SCOPED_TRACE(iface);
    PluginLibrary<T> byPath;
    EXPECT_EQ(OriginOf(byPath.new_instance(Fixture("good", "minimal_" + iface))), "minimal_" + iface);
    PluginLibrary<T> byName;
    EXPECT_EQ(OriginOf(byName.new_instance("minimal_" + iface)), "minimal_" + iface);
}

// The good fixtures are copied under the isolated root so the name lookups can reach them; each
// interface type is loaded both ways.
TEST(PluginLibrary, LoadsEveryInterfaceByPathAndByName) {
    RunInChild([] {
        TempDir tmp;
        korvanel_test::IsolateSearchPath(tmp.path());
        fs::copy(fs::path(KORVANEL_FIXTURE_DIR) / "good", tmp.path() / "plugins", fs::copy_options::recursive);
        ExpectLoadableByPathAndName<Plugin>("Plugin");
        ExpectLoadableByPathAndName<ClauseContainer>("ClauseContainer");
        ExpectLoadableByPathAndName<NonIncrSatSolver>("NonIncrSatSolver");
        ExpectLoadableByPathAndName<SatSolver>("SatSolver");
        ExpectLoadableByPathAndName<WClauseContainer>("WClauseContainer");
        ExpectLoadableByPathAndName<NonIncrMaxSatSolver>("NonIncrMaxSatSolver");
        ExpectLoadableByPathAndName<MaxSatSolver>("MaxSatSolver");
        ExpectLoadableByPathAndName<Propagator>("Propagator");
        ExpectLoadableByPathAndName<Learner>("Learner");
        ExpectLoadableByPathAndName<PbToCnfEncoder>("PbToCnfEncoder");
        ExpectLoadableByPathAndName<CnfToPbDecoder>("CnfToPbDecoder");
    });
}

// Each failure must be a runtime_error whose message starts with the expected text.
// rfind(expected, 0) == 0 is a prefix test, leaving room for loader details after it.
TEST(PluginLibrary, RefusesBrokenLibrariesWithClearMessages) {
    const auto broken = [](const std::string& kind) { return Fixture("broken", "broken_" + kind); };
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {Fixture("broken", "text"), "Failed to load plugin: " + Fixture("broken", "text").string()},
        {"/nonexistent/x.so", "Failed to load plugin: /nonexistent/x.so: cannot open shared object file"},
        {broken("no_create"), "Failed to load symbol 'create': "},
        {broken("no_info"), "Failed to load symbol 'get_interface_info': "},
        {broken("version_1"),
         "Plugin " + Quoted(broken("version_1")) + " (with version 1) is not compatible (expected version 2)"},
        {broken("version_3"),
         "Plugin " + Quoted(broken("version_3")) + " (with version 3) is not compatible (expected version 2)"},
        {broken("wrong_interface"),
         "Plugin " + Quoted(broken("wrong_interface")) + " implements Korvanel::Solver but loaded as Korvanel::SatSolver"},
        {broken("null_interface"),
         "Plugin " + Quoted(broken("null_interface")) + " implements no interface but loaded as Korvanel::SatSolver"},
        {broken("null_name"), "Plugin " + Quoted(broken("null_name")) + " reports no implementation name"},
        {broken("throwing_info"), "get_interface_info failed on purpose"},
        {broken("null_create"), "Plugin " + Quoted(broken("null_create")) + " created no instance"},
    };
    PluginLibrary<SatSolver> registry;
    for (const auto& [path, expected] : cases) {
        // delete only matters if new_instance unexpectedly returns an instance.
        const std::string message = MessageOf<std::runtime_error>([&] { delete registry.new_instance(path); });
        EXPECT_EQ(message.rfind(expected, 0), 0u) << "expected: " << expected << "\nactual:   " << message;
    }
    // A refused library leaves nothing registered under that name.
    EXPECT_EQ(registry.find_loaded(std::string("broken_version_1")), nullptr);

    // The interface is checked before the version and the name.
    PluginLibrary<NonIncrSatSolver> narrower;
    // A good SatSolver library is refused as well: the registry's interface must match exactly.
    for (const fs::path& sat : {Fixture("good", "minimal_SatSolver"), broken("version_1"), broken("null_name")}) {
        EXPECT_EQ(MessageOf<std::runtime_error>([&] { narrower.load_plugin(sat); }),
                  "Plugin " + Quoted(sat) + " implements Korvanel::SatSolver but loaded as Korvanel::NonIncrSatSolver");
    }
}

// Copies the fixture into a fresh directory so the path is unique to this test. The two
// new_instance calls must give distinct objects, while the library is registered once and found
// under both its path and its name.
TEST(PluginLibrary, RegistersEachLibraryOnceByPathAndByName) {
    TempDir tmp;
    const fs::path lib = CopyFixture(Fixture("good", "minimal_SatSolver"), tmp.path());
    PluginLibrary<SatSolver> registry;
    std::unique_ptr<SatSolver> first(registry.new_instance(lib));
    std::unique_ptr<SatSolver> second(registry.new_instance(lib));
    EXPECT_NE(first, second);
    ASSERT_NE(registry.find_loaded(lib), nullptr);
    EXPECT_EQ(registry.find_loaded(lib), registry.find_loaded(std::string("minimal_SatSolver")));
    EXPECT_EQ(registry.find_loaded(lib)->path, lib);

    // Loading an already registered path explicitly is an error, although new_instance above
    // simply reused the registration.
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { registry.load_plugin(lib); }),
              "Plugin " + lib.string() + " already loaded.");
    // The path spelled with "." is not treated as the same key. The duplicate is caught by
    // implementation name instead, and the message names the first path in generic form.
    const fs::path respelled = tmp.path() / "." / lib.filename();
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { registry.load_plugin(respelled); }),
              "Plugin with the name minimal_SatSolver already loaded from path " + lib.generic_string());
    const fs::path twin = CopyFixture(Fixture("broken", "broken_duplicate_name"), tmp.path());
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { registry.load_plugin(twin); }),
              "Plugin with the name minimal_SatSolver already loaded from path " + lib.generic_string());
    // Neither refused path gets an entry of its own.
    EXPECT_EQ(registry.find_loaded(respelled), nullptr);
    EXPECT_EQ(registry.find_loaded(twin), nullptr);
    // Repeated separators do not make another key.
    EXPECT_EQ(registry.find_loaded(fs::path(tmp.path().string() + "//" + lib.filename().string())),
              registry.find_loaded(lib));

    // A registered path is never looked at again.
    fs::remove(lib);
    // Succeeds even though the file is gone, because the registration is reused.
    delete registry.new_instance(lib);
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { registry.load_plugin(lib); }),
              "Plugin " + lib.string() + " already loaded.");
}

// A bare file name goes to dlopen's own search, which does not look in the current directory once
// LD_LIBRARY_PATH is unset. Prefixing "./" turns it into a path relative to the working directory,
// and it loads.
TEST(PluginLibrary, LeavesAPathWithoutASlashToTheLoaderSearch) {
    RunInChild([] {
        TempDir tmp;
        CopyFixture(Fixture("good", "minimal_SatSolver"), tmp.path());
        unsetenv("LD_LIBRARY_PATH");
        ASSERT_EQ(chdir(tmp.path().c_str()), 0);
        PluginLibrary<SatSolver> registry;
        // Not taken from the current directory.
        EXPECT_EQ(MessageOf<std::runtime_error>([&] { registry.load_plugin("fixture_minimal_SatSolver.so"); })
                      .rfind("Failed to load plugin: fixture_minimal_SatSolver.so", 0),
                  0u);
        delete registry.new_instance(fs::path("./fixture_minimal_SatSolver.so"));
    });
}

// KORVANEL_PLUGINS_PATH lists first, then last. The walk starts in last, so the duplicate-name
// fixture in last/nested is met before the minimal one in first and takes the name.
TEST(PluginLibrary, LaterSearchDirectoriesShadowEarlierOnes) {
    RunInChild([] {
        TempDir tmp;
        korvanel_test::IsolateSearchPath(tmp.path());
        const fs::path first = tmp.path() / "first";
        const fs::path last = tmp.path() / "last";
        setenv("KORVANEL_PLUGINS_PATH", (first.string() + ":" + last.string()).c_str(), 1);
        const fs::path shadowed = CopyFixture(Fixture("good", "minimal_SatSolver"), first);
        const fs::path other = CopyFixture(Fixture("good", "cadical"), first);
        CopyFixture(Fixture("broken", "broken_duplicate_name"), last / "nested");

        PluginLibrary<SatSolver> registry;
        EXPECT_EQ(OriginOf(registry.new_instance("minimal_SatSolver")), "duplicate");
        EXPECT_EQ(registry.find_loaded(shadowed), nullptr);
        EXPECT_EQ(registry.find_loaded(other), nullptr) << "the first match ends the walk";
        // The next lookup walks again, passes over both equally named
        // libraries and registers the one it looks for.
        delete registry.new_instance("cadical");
        ASSERT_NE(registry.find_loaded(std::string("cadical")), nullptr);
        // The entry records the path where the walk found cadical, inside first.
        EXPECT_EQ(registry.find_loaded(std::string("cadical"))->path, other);
        EXPECT_EQ(registry.find_loaded(shadowed), nullptr);
    });
}

// Broken files in the data directory are skipped rather than ending the search. minimal_Learner
// has the requested name but the wrong interface for a SatSolver registry, so the lookup ends in
// invalid_argument.
TEST(PluginLibrary, NameLookupSkipsBrokenFilesAndRegistersWhatItMeets) {
    RunInChild([] {
        TempDir tmp;
        korvanel_test::IsolateSearchPath(tmp.path());
        const fs::path dir = tmp.path() / "data-dirs" / "korvanel" / "plugins";
        for (const char* kind : {"broken_no_create", "broken_no_info", "broken_version_1", "broken_version_3",
                                 "broken_wrong_interface", "broken_null_interface", "broken_null_name",
                                 "broken_throwing_info", "text"}) {
            CopyFixture(Fixture("broken", kind), dir);
        }
        CopyFixture(Fixture("good", "minimal_Learner"), dir);
        // Placed under the home directory's .korvanel/plugins, which the same name search also
        // walks.
        CopyFixture(Fixture("good", "minimal_SatSolver"), tmp.path() / "home" / ".korvanel" / "plugins");

        PluginLibrary<SatSolver> registry;
        EXPECT_EQ(MessageOf<std::invalid_argument>([&] { registry.new_instance("minimal_Learner"); }),
                  "no plugin found for name minimal_Learner");
        // The failed lookup registered the SatSolver library it met.
        EXPECT_NE(registry.find_loaded(std::string("minimal_SatSolver")), nullptr);
        EXPECT_EQ(OriginOf(registry.new_instance("minimal_SatSolver")), "minimal_SatSolver");

        // A Learner registry accepts the very file the SatSolver registry passed over.
        PluginLibrary<Learner> learners;
        EXPECT_EQ(OriginOf(learners.new_instance("minimal_Learner")), "minimal_Learner");
    });
}

// With no search directory present, the lookup reports invalid_argument rather than an error from
// the walk.
TEST(PluginLibrary, FindsNothingWhenNoSearchDirectoryExists) {
    RunInChild([] {
        TempDir tmp;
        korvanel_test::IsolateSearchPath(tmp.path());
        PluginLibrary<Plugin> registry;
        EXPECT_EQ(MessageOf<std::invalid_argument>([&] { registry.new_instance("anything"); }),
                  "no plugin found for name anything");
    });
}

// The instance outlives its registry. add_clause({1, -7}) must still run fixture code, and max_var
// must report 7, the largest variable used.
TEST(PluginLibrary, InstancesOutliveTheirRegistry) {
    RunInChild([] {
        std::unique_ptr<SatSolver> solver;
        {
            PluginLibrary<SatSolver> registry;
            solver.reset(registry.new_instance(Fixture("good", "minimal_SatSolver")));
        }
        // The library stays mapped: its code still runs after the registry closed it.
        solver->add_clause({1, -7});
        EXPECT_EQ(solver->max_var(), 7u);
        EXPECT_EQ(std::get<std::string>(solver->get("origin").variant()), "minimal_SatSolver");
        solver.reset();
    });
}

}  // namespace

/*
 * Tests SplitPathList, which cuts colon-separated text into paths, and DefaultPluginSearchPaths,
 * which builds the plugin search list from the environment. The expected order has four parts.
 * Entries of KORVANEL_PLUGINS_PATH come first, as written. Then come the user data directory and
 * the system data directories, each with korvanel/plugins appended. HOME's .korvanel/plugins comes
 * last.
 */
#include "core/plugins/search_path.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "test_support.hpp"

namespace {

using Korvanel::Core::DefaultPluginSearchPaths;
using Korvanel::Core::SplitPathList;
using Paths = std::vector<std::filesystem::path>;

// As texts: path comparison would not tell "/a//b" from "/a/b".
std::vector<std::string> Texts(const Paths& paths) {
    std::vector<std::string> texts;
    for (const auto& path : paths) texts.push_back(path.string());
    return texts;
}

// Empty pieces from leading, trailing or doubled colons are dropped. Everything else stays
// literal: blanks, "~", "$HOME" and doubled slashes, so no expansion takes place.
TEST(SplitPathList, DropsEmptyPiecesAndKeepsTheRestAsWritten) {
    const std::vector<std::pair<std::string, Paths>> cases = {
        {"", {}},
        {":", {}},
        {"::", {}},
        {"/a", {"/a"}},
        {":/opt/a::relative/b:", {"/opt/a", "relative/b"}},
        {" x :~/y:$HOME", {" x ", "~/y", "$HOME"}},
        {"/a//b/:./c", {"/a//b/", "./c"}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Texts(SplitPathList(text)), Texts(expected)) << '"' << text << '"';
    }
}

// One environment setup and the exact search list it must produce.
struct EnvCase {
    std::string name;
    // Variables to set; a variable missing here is unset.
    std::map<std::string, std::string> env;
    Paths expected;
};

// The password database's home directory, which the cases expect whenever HOME is empty or unset.
std::string UserDatabaseHome() { return getpwuid(getuid())->pw_dir; }

TEST(DefaultPluginSearchPaths, FollowsTheEnvironment) {
    // Runs inside RunInChild because it rewrites HOME and the XDG variables.
    korvanel_test::RunInChild([] {
        const std::string user = UserDatabaseHome();
        // With no XDG_DATA_HOME, the user directory is HOME/.local/share; with empty
        // XDG_DATA_DIRS, the system ones are /usr/local/share and /usr/share. Empty or relative
        // values count as unset, but a lone colon gives no system directories at all.
        // XDG_DATA_HOME keeps its final slash, giving "/data//", while HOME and data dirs are
        // joined as paths.
        const std::vector<EnvCase> cases = {
            {"home only",
             {{"HOME", "/home/ana"}},
             {"/home/ana/.local/share/korvanel/plugins", "/usr/local/share/korvanel/plugins",
              "/usr/share/korvanel/plugins", "/home/ana/.korvanel/plugins"}},
            {"plugins path first, as written",
             {{"HOME", "/h"}, {"KORVANEL_PLUGINS_PATH", ":/opt/a::relative/b"}, {"XDG_DATA_DIRS", "/d"}},
             {"/opt/a", "relative/b", "/h/.local/share/korvanel/plugins", "/d/korvanel/plugins",
              "/h/.korvanel/plugins"}},
            {"empty plugins path",
             {{"HOME", "/h"}, {"KORVANEL_PLUGINS_PATH", ""}, {"XDG_DATA_DIRS", "/d"}},
             {"/h/.local/share/korvanel/plugins", "/d/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"data home",
             {{"HOME", "/h"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/d"}},
             {"/data/korvanel/plugins", "/d/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"data home with a final slash",
             {{"HOME", "/h"}, {"XDG_DATA_HOME", "/data/"}, {"XDG_DATA_DIRS", "/d"}},
             {"/data//korvanel/plugins", "/d/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"empty data home",
             {{"HOME", "/h"}, {"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", "/d"}},
             {"/h/.local/share/korvanel/plugins", "/d/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"relative data home is ignored",
             {{"HOME", "/h"}, {"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "/d"}},
             {"/h/.local/share/korvanel/plugins", "/d/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"empty data dirs",
             {{"HOME", "/h"}, {"XDG_DATA_DIRS", ""}},
             {"/h/.local/share/korvanel/plugins", "/usr/local/share/korvanel/plugins",
              "/usr/share/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"two data dirs",
             {{"HOME", "/h"}, {"XDG_DATA_DIRS", "/x:/y"}},
             {"/h/.local/share/korvanel/plugins", "/x/korvanel/plugins", "/y/korvanel/plugins",
              "/h/.korvanel/plugins"}},
            {"final slashes in home and data dirs are joined as paths",
             {{"HOME", "/h/"}, {"XDG_DATA_DIRS", "/x/:/y"}},
             {"/h/.local/share/korvanel/plugins", "/x/korvanel/plugins", "/y/korvanel/plugins",
              "/h/.korvanel/plugins"}},
            {"lone colon in data dirs",
             {{"HOME", "/h"}, {"XDG_DATA_DIRS", ":"}},
             {"/h/.local/share/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"relative data dirs are ignored",
             {{"HOME", "/h"}, {"XDG_DATA_DIRS", "rel:/y:./z"}},
             {"/h/.local/share/korvanel/plugins", "/y/korvanel/plugins", "/h/.korvanel/plugins"}},
            {"empty home counts as unset",
             {{"HOME", ""}, {"XDG_DATA_DIRS", "/d"}},
             {user + "/.local/share/korvanel/plugins", "/d/korvanel/plugins", user + "/.korvanel/plugins"}},
            {"unset home",
             {{"XDG_DATA_DIRS", "/d"}},
             {user + "/.local/share/korvanel/plugins", "/d/korvanel/plugins", user + "/.korvanel/plugins"}},
        };
        // Every variable is set or unset anew for each case, so nothing carries over from the
        // previous case.
        for (const EnvCase& c : cases) {
            for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "KORVANEL_PLUGINS_PATH"}) {
                auto it = c.env.find(var);
                if (it == c.env.end()) {
                    unsetenv(var);
                } else {
                    // The final 1 lets setenv overwrite a value left by the previous case.
                    setenv(var, it->second.c_str(), 1);
                }
            }
            EXPECT_EQ(Texts(DefaultPluginSearchPaths()), Texts(c.expected)) << c.name;
        }
    });
}

}  // namespace

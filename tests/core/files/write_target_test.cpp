// A write's path is looked up with the caller's lock released: only where a
// relative path starts is taken at the call. The caller hooks below change
// the files the moment the lock is first released, as another thread of the
// caller could; the write must then follow the files as they are, from the
// folder that was current at the call.

#include "child_process.hpp"
#include "file_test_support.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace korvanel_test;
using Korvanel::file_formats::CallerHooks;
using Korvanel::file_formats::FileWriter;

const std::string kWritten = "p cnf 1 1\n1 0\n";

// Runs `change` when the caller's lock is first released, then the work.
class ChangingOnceUnlocked : public CallerHooks {
public:
    explicit ChangingOnceUnlocked(std::function<void()> change) : change_(std::move(change)) {}

    void runUnlocked(const std::function<void()>& work) const override {
        if (change_) std::exchange(change_, nullptr)();
        work();
    }

private:
    mutable std::function<void()> change_;
};

void relink(const fs::path& link, const char* target) {
    fs::remove(link);
    fs::create_symlink(target, link);
}

void moveInto(const fs::path& folder) {
    if (::chdir(folder.c_str()) != 0) throw std::runtime_error("chdir failed");
}

struct LookUpCase {
    const char* name;
    const char* path;  // relative to the folder "first", current at the call, or absolute below the top
    bool relative;
    void (*change)(const fs::path& top);
    const char* receiver;  // the file, below the top, that gets the content
};

std::string caseName(const testing::TestParamInfo<LookUpCase>& info) { return info.param.name; }

class LookUpOnceUnlocked : public testing::TestWithParam<LookUpCase> {};

TEST_P(LookUpOnceUnlocked, FollowsTheFilesAsTheyAreOnceUnlocked) {
    const LookUpCase& c = GetParam();
    TempDir top;
    for (const char* folder : {"first", "second"}) {
        for (const char* file : {"a.cnf", "b.cnf"}) {
            writeBytes(top.make(folder) / file, std::string(folder) + "/" + file);
        }
        fs::create_symlink("a.cnf", top / folder / "link.cnf");
    }
    const std::string outcome = runInChild([&]() -> std::string {
        moveInto(top / "first");
        const ChangingOnceUnlocked hooks([&] { c.change(top.path()); });
        FileWriter writer(c.relative ? fs::path(c.path) : top / c.path, CompressionFormat::NONE, hooks);
        writer.write(kWritten.data(), kWritten.size());
        writer.close();
        return "written";
    });
    EXPECT_EQ(outcome, "written");
    // The receiver has the content; every other file is as it was, and no
    // temporary file is left.
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
        const fs::path below = entry.path().lexically_relative(top.path());
        EXPECT_NE(below.filename().string()[0], '.') << below;
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        EXPECT_EQ(readBytes(entry.path()), below == c.receiver ? kWritten : below.string()) << below;
    }
    EXPECT_EQ(readBytes(top / c.receiver), kWritten);
}

const LookUpCase kLookUpCases[] = {
    {"ALinkLeadsWhereItPointsOnceUnlocked", "first/link.cnf", false,
     [](const fs::path& top) { relink(top / "first/link.cnf", "b.cnf"); }, "first/b.cnf"},
    {"AFolderMadeOnceUnlockedTakesTheFile", "later/out.cnf", false,
     [](const fs::path& top) { fs::create_directory(top / "later"); }, "later/out.cnf"},
    {"ARelativePathStartsInTheFolderOfTheCall", "a.cnf", true,
     [](const fs::path& top) { moveInto(top / "second"); }, "first/a.cnf"},
    {"ARelativeLinkIsFollowedFromThere", "link.cnf", true,
     [](const fs::path& top) {
         moveInto(top / "second");
         relink(top / "first/link.cnf", "b.cnf");
     },
     "first/b.cnf"},
    {"ARelativeFolderMadeOnceUnlockedIsFoundThere", "later/out.cnf", true,
     [](const fs::path& top) {
         moveInto(top / "second");
         fs::create_directory(top / "first/later");
         fs::create_directory(top / "second/later");
     },
     "first/later/out.cnf"},
};

INSTANTIATE_TEST_SUITE_P(Paths, LookUpOnceUnlocked, testing::ValuesIn(kLookUpCases), caseName);

}  // namespace

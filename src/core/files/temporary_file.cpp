#include "core/files/temporary_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace {

constexpr int kNameAttempts = 100;
// Of the target's name in a temporary name, so that the latter stays short
// enough for the file system.
constexpr std::size_t kKeptNameBytes = 200;

std::string randomName() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string name(12, ' ');
    for (char& c : name) c = kAlphabet[pick(source)];
    return name;
}

}  // namespace

std::filesystem::path temporaryFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

UniqueFd createBeside(int folder, const std::string& name, mode_t mode, std::string& created) {
    const std::string kept = name.substr(0, kKeptNameBytes);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        created = "." + kept + "." + randomName() + ".part";
        const int fd = ::openat(folder, created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return UniqueFd(fd);
    }
    return UniqueFd();
}

UniqueFd createUnnamedIn(int folder, mode_t mode) {
    return UniqueFd(::openat(folder, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, mode));
}

int linkUnnamed(int fd, int folder, const std::string& name) {
    // The file's own entry in /proc, followed: a link from the descriptor
    // itself (AT_EMPTY_PATH) needs a privilege on older systems.
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, own.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    if (error != ENOENT) return error;
    // Without /proc: from the descriptor, where this process may.
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno == EPERM ? error : errno;
}

UniqueFd createUnnamedTemporary(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return UniqueFd(fd);
    // A file system without unnamed files: a named one, removed at once.
    const UniqueFd opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() < 0) return UniqueFd();
    std::string name;
    UniqueFd named = createBeside(opened.get(), "korvanel", 0600, name);
    if (named.get() >= 0) ::unlinkat(opened.get(), name.c_str(), 0);
    return named;
}

}  // namespace Korvanel::file_formats::detail

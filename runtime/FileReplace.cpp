#include "runtime/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary files of one process are told apart by this counter.
unsigned temporaryFileCounter = 0;

// How many links deep a path may lead, as the system allows.
constexpr int kMaxLinkDepth = 40;

// The file a path finally names, following symbolic links (a dangling link names the file
// it would create). False when the links go round in circles or cannot be read.
bool FinalTarget(const std::string& path, std::string& target, int& error) {
    std::filesystem::path current = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = current.string();
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), link, sizeof link - 1);
        if (length < 0) {
            error = errno;
            return false;
        }
        const std::filesystem::path next(std::string(link, static_cast<std::size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = ELOOP;
    return false;
}

// Whether the system would refuse this process a write to the existing file. Root passes
// every permission check, so for root a file that nobody may write counts as protected.
bool WriteProtected(const std::string& path, const struct stat& info) {
    if (::geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::access(path.c_str(), W_OK) != 0;
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int ReplaceFileContents(const std::string& path, const std::string& data) {
    std::string target;
    int error = 0;
    if (!FinalTarget(path, target, error)) return error;

    // The new file keeps the old one's permissions; a new file gets the usual ones.
    mode_t mode = 0666;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode)) return EISDIR;
        if (WriteProtected(target, old)) return EACCES;
        mode = old.st_mode & 07777;
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++temporaryFileCounter);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return errno;
    // The mode asked for is narrowed by the umask; the old file's is kept whole.
    if (replacing) ::fchmod(fd, mode);

    error = 0;
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }

    // Make the rename itself durable; the file is already complete, so a failure here
    // leaves nothing half-written and is not reported.
    std::string folder = std::filesystem::path(target).parent_path().string();
    // assign() rather than "= literal": GCC 12 at -O2 misreports -Wrestrict on the latter.
    if (folder.empty()) folder.assign(1, '.');
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

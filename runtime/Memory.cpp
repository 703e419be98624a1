// The 64 KiB memory image and its file "ram.dat", byte for byte (in the current directory,
// or in the user's data folder for an installed copy: platform/FileLocations.h).
// Saving writes a temporary file beside it and renames it over the old one, so a crash or a
// full disk never leaves a half-written image behind.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/KvError.h"
#include "app/SharedFlags.h"
#include "platform/FileLocations.h"
#include "runtime/kvtcommands.h"

namespace {

// The input/output error for a failed file operation, in the words of the standard error box.
[[noreturn]] void ThrowIoError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw KvError("File not found");
    case EACCES:
    case EPERM:
    case EROFS:
        throw KvError("File access denied");
    case ENOSPC:
    case EDQUOT:
        throw KvError("Disk full");
    default:
        throw KvError("I/O error " + std::to_string(error));
    }
}

// Closes a descriptor on every way out of a scope.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int result = fd;
        fd = -1;
        return result;
    }
};

}  // namespace

void LoadRam() {
    FileDescriptor file{::open(fileLocations.ramFile.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT) return;  // no image yet: memory stays as it is
        ThrowIoError(errno);
    }
    std::size_t filled = 0;
    while (filled < kMemorySize) {
        const ssize_t n = ::read(file.fd, memoryImage.data() + filled, kMemorySize - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIoError(errno);
        }
        if (n == 0) break;  // a shorter file leaves the rest of the image as it was
        filled += static_cast<std::size_t>(n);
    }
}

void SaveRam() {
    const std::string& ramFile = fileLocations.ramFile;
    PrepareFolderFor(ramFile);
    const std::string tempName = ramFile + "." + std::to_string(::getpid()) + ".tmp";
    ::unlink(tempName.c_str());  // a leftover of a crashed process with the same id
    FileDescriptor file{::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (file.fd < 0) ThrowIoError(errno);

    auto fail = [&](int error) {
        ::close(file.release());
        ::unlink(tempName.c_str());
        ThrowIoError(error);
    };

    // Keep the permissions of the image being replaced.
    struct stat old {};
    if (::stat(ramFile.c_str(), &old) == 0) ::fchmod(file.fd, old.st_mode & 07777);

    std::size_t written = 0;
    while (written < kMemorySize) {
        const ssize_t n = ::write(file.fd, memoryImage.data() + written, kMemorySize - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(file.fd) != 0) fail(errno);
    if (::close(file.release()) != 0) {
        const int error = errno;
        ::unlink(tempName.c_str());
        ThrowIoError(error);
    }
    if (::rename(tempName.c_str(), ramFile.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempName.c_str());
        ThrowIoError(error);
    }
    // Make the rename itself durable; a folder that cannot be synced changes nothing.
    std::string folderName = std::filesystem::path(ramFile).parent_path().string();
    if (folderName.empty()) folderName = ".";
    FileDescriptor folder{::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) ::fsync(folder.fd);
}

uint8_t Peek(double address) {
    // An address outside the image after truncation (or not a number) reads as 0.
    const double truncated = std::trunc(address);
    if (!(truncated >= 0 && truncated < static_cast<double>(kMemorySize))) return 0;
    return memoryImage[static_cast<std::size_t>(truncated)];
}

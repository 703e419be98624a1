// The 64 KiB memory image and its file "ram.dat", byte for byte (in the current directory,
// or in the user's data folder for an installed copy: runtime/FileLocations.h).
// Saving replaces the file atomically (runtime/FileReplace), so a crash or a full disk never
// leaves a half-written image behind. A file this program did not write (one of any other
// size, a folder) or could not read is never saved over: it may be the user's own.

#include "runtime/Memory.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/FileLocations.h"
#include "runtime/FileReplace.h"
#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"

namespace {

// Why "ram.dat" could not be read at start-up (an errno value); 0 when it was read or
// was not there. SaveRam then keeps the file as it is.
int ramReadError = 0;
// "ram.dat" as found at start-up is not a memory image (another size, a folder): SaveRam
// keeps it as it is.
bool ramNotAnImage = false;

// The input/output error for a failed file operation, in the words of the standard error box.
std::string IoErrorText(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "File not found";
        case EACCES:
        case EPERM:
        case EROFS: return "File access denied";
        case ENOSPC:
        case EDQUOT: return "Disk full";
        default: return "I/O error " + std::to_string(error);
    }
}

[[noreturn]] void ThrowIoError(int error) { throw KvError(IoErrorText(error)); }

// The file's name as a message shows it (messages are Windows-1250 texts).
std::string Shown(const std::string& path) { return Utf8ToCp1250(path); }

// Remembers why the image could not be read, then raises the error.
[[noreturn]] void ReadFailed(int error) {
    ramReadError = error;
    ThrowIoError(error);
}

// Closes a descriptor on every way out of a scope.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void LoadRam() {
    ramReadError = 0;
    ramNotAnImage = false;
    const std::string& ramFile = fileLocations.ramFile;
    FileDescriptor file{::open(ramFile.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT) return;  // no image yet: memory stays as it is
        ReadFailed(errno);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) ReadFailed(errno);
    if (S_ISDIR(info.st_mode)) {
        ramNotAnImage = true;
        throw KvError(TextWith(kTextRamIsFolder, Shown(ramFile)));
    }
    std::size_t filled = 0;
    while (filled < kMemorySize) {
        const ssize_t n = ::read(file.fd, memoryImage.data() + filled, kMemorySize - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            ReadFailed(errno);
        }
        if (n == 0) break;  // a shorter file leaves the rest of the image as it was
        filled += static_cast<std::size_t>(n);
    }
    // Read as far as it goes, but this program never wrote it: it stays as it is.
    if (info.st_size != static_cast<off_t>(kMemorySize)) {
        ramNotAnImage = true;
        throw KvError(TextWith(kTextRamNotAnImage, Shown(ramFile), std::to_string(info.st_size)));
    }
}

void SaveRam() {
    const std::string& ramFile = fileLocations.ramFile;
    // An image that could not be read would be written back as zeros over the user's file.
    if (ramReadError != 0) {
        throw KvError("Unable to write to " + ramFile + ": it could not be read at start-up (" +
                      IoErrorText(ramReadError) + ")");
    }
    if (ramNotAnImage) throw KvError(TextWith(kTextRamKept, Shown(ramFile)));
    PrepareFolderFor(ramFile);
    const std::string image(reinterpret_cast<const char*>(memoryImage.data()), kMemorySize);
    if (const int error = ReplaceFileContents(ramFile, image); error != 0)
        throw KvError(TextWith(kTextRamNotSaved, Shown(ramFile), IoErrorText(error)));
}

uint8_t Peek(double address) {
    // An address outside the image after truncation (or not a number) reads as 0.
    const double truncated = std::trunc(address);
    if (!(truncated >= 0 && truncated < static_cast<double>(kMemorySize))) return 0;
    return memoryImage[static_cast<std::size_t>(truncated)];
}

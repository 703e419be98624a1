/*
 * Decides where the editor writes a program, and writes it there. The user's folder is the first
 * of the program folders, or "programs" when the list is empty. InFolder compares the resolved
 * parent of a path with that folder, and SavePathFor uses it to keep a path already there or to
 * move just its file name into it. SaveProgramFile prepares the folder before replacing the file's
 * contents.
 */
#include "runtime/ProgramSave.h"

#include <filesystem>

#include "runtime/FileLocations.h"
#include "runtime/FileReplace.h"

namespace fs = std::filesystem;

namespace {

// An empty path stands for the current folder; when resolution fails, the lexically normalized
// absolute path is returned, so two paths can still be compared.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : path, ec);
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

std::string UserFolder(const std::vector<std::string>& programFolders) {
    return programFolders.empty() ? std::string("programs") : programFolders.front();
}

std::string InUserFolder(const std::string& fileName, const std::vector<std::string>& programFolders) {
    const std::string folder = UserFolder(programFolders);
    // An empty first folder yields the bare file name, relative to the current folder.
    return (folder.empty() ? fs::path(fileName) : fs::path(folder) / fileName).string();
}

}  // namespace

bool InFolder(const std::string& path, const std::string& folder) {
    return Resolved(fs::path(path).parent_path()) == Resolved(folder);
}

std::string SavePathFor(const std::string& path, const std::vector<std::string>& programFolders) {
    if (InFolder(path, UserFolder(programFolders))) return path;
    return InUserFolder(fs::path(path).filename().string(), programFolders);
}

std::string UserProgramPath(const std::string& name, const std::vector<std::string>& programFolders) {
    return InUserFolder(name + ".bas", programFolders);
}

bool IsProgramName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

int SaveProgramFile(const std::string& path, const std::string& utf8Text) {
    PrepareFolderFor(path);
    return ReplaceFileContents(path, utf8Text);
}

#include "runtime/FileLocations.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

FileLocations fileLocations;

namespace {

// Used when the marker names no folder of its own.
constexpr const char* kDefaultName = "kvatra-basic";
constexpr const char* kProgramsFolder = "programs";
constexpr std::string_view kProgramExtension = ".bas";

// The marker's "key=value" lines; blank lines and lines starting with "#" say nothing.
std::map<std::string, std::string> ReadMarker(const fs::path& marker) {
    std::map<std::string, std::string> values;
    std::ifstream file(marker);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::string HomeFolder(const std::function<const char*(const char*)>& environment) {
    const char* home = environment("HOME");
    if (home && *home) return home;
    const passwd* entry = ::getpwuid(::getuid());
    if (entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is to be
// ignored), else its default under the home folder.
fs::path BaseFolder(const std::function<const char*(const char*)>& environment, const char* variable,
                    const char* underHome) {
    const char* value = environment(variable);
    if (value && value[0] == '/') return value;
    return fs::path(HomeFolder(environment)) / underHome;
}

// A marker's name must be one folder name, never a way out of the XDG folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

FileLocations LocateFiles(const std::string& executablePath,
                          const std::function<const char*(const char*)>& environment) {
    FileLocations locations;
    const fs::path executable(executablePath);
    const fs::path executableFolder = executable.parent_path();
    // The settings file is named after the executable: its path with the extension ".ini".
    const std::string settingsName = executable.stem().string() + ".ini";

    std::error_code ec;
    const fs::path marker = executableFolder / kInstalledMarkerName;
    if (!fs::is_regular_file(marker, ec)) {
        locations.settingsFile = fs::path(executable).replace_extension(".ini").string();
        // The user's beside the executable; the shipped ones where the data files are read.
        locations.programFolders = {(executableFolder / kProgramsFolder).string(), kProgramsFolder};
        // The user's programs folder is made by the editor's first save.
        locations.ownFolders = {locations.programFolders[0]};
        return locations;
    }

    const std::map<std::string, std::string> values = ReadMarker(marker);
    auto value = [&](const char* key) {
        auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    std::string name = value("name");
    if (!IsPlainName(name)) name = kDefaultName;

    locations.installed = true;
    locations.dataFolders = {"", executableFolder.string()};
    const std::string data = value("data");
    const fs::path installedData = (executableFolder / data).lexically_normal();
    if (!data.empty()) locations.dataFolders.push_back(installedData.string());

    const fs::path configFolder = BaseFolder(environment, "XDG_CONFIG_HOME", ".config") / name;
    const fs::path dataFolder = BaseFolder(environment, "XDG_DATA_HOME", ".local/share") / name;
    locations.settingsFile = (configFolder / settingsName).string();
    locations.ramFile = (dataFolder / "ram.dat").string();
    // The user's programs folder is made by the editor's first save.
    locations.ownFolders = {configFolder.string(), dataFolder.string(), (dataFolder / kProgramsFolder).string()};
    locations.programFolders = {(dataFolder / kProgramsFolder).string(), (installedData / kProgramsFolder).string()};
    locations.desktopFileName = value("desktop");
    return locations;
}

std::string DataFilePath(const std::string& name) {
    if (!fileLocations.installed || fs::path(name).is_absolute()) return name;
    std::error_code ec;
    for (const std::string& folder : fileLocations.dataFolders) {
        const fs::path candidate = folder.empty() ? fs::path(name) : fs::path(folder) / name;
        if (fs::exists(candidate, ec)) return candidate.string();
    }
    return name;
}

void PrepareFolderFor(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    for (const std::string& own : fileLocations.ownFolders) {
        if (own != folder) continue;
        // The base folders above it are made like it: private to the user.
        fs::path made;
        for (const fs::path& part : fs::path(folder)) {
            made /= part;
            ::mkdir(made.c_str(), 0700);  // an existing one is fine; a real failure fails the write
        }
        return;
    }
}

namespace {

bool HasProgramExtension(const std::string& fileName) {
    if (fileName.size() <= kProgramExtension.size()) return false;
    const std::string_view tail = std::string_view(fileName).substr(fileName.size() - kProgramExtension.size());
    return std::equal(tail.begin(), tail.end(), kProgramExtension.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// Alphabetical for a reader: letter case second.
bool NameBefore(const ProgramFile& a, const ProgramFile& b) {
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const std::string la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.name < b.name;
}

}  // namespace

std::vector<ProgramFile> ListPrograms(const std::vector<std::string>& folders) {
    std::vector<ProgramFile> programs;
    std::set<std::string> listed;
    for (const std::string& folder : folders) {
        std::vector<ProgramFile> here;
        std::error_code ec;
        for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
             !ec && entry != end; entry.increment(ec)) {
            const std::string fileName = entry->path().filename().string();
            std::error_code typeError;  // a broken link is left out, the listing goes on
            if (!HasProgramExtension(fileName) || !fs::is_regular_file(entry->path(), typeError)) continue;
            here.push_back({fileName.substr(0, fileName.size() - kProgramExtension.size()), entry->path().string()});
        }
        std::sort(here.begin(), here.end(), NameBefore);
        for (ProgramFile& program : here)
            if (listed.insert(program.name).second) programs.push_back(std::move(program));
    }
    return programs;
}

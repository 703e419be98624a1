#include "app/ProgramIcon.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

QIcon ProgramIcon(const FileLocations& locations) {
    const std::string id = locations.desktopFileName.empty() ? KV_APP_ID : locations.desktopFileName;
    const std::string file = id + ".svg";
    std::vector<fs::path> candidates;
    // A copy that is not installed keeps its data files in the current folder.
    if (locations.dataFolders.empty()) candidates.push_back(file);
    for (const std::string& folder : locations.dataFolders) {
        if (folder.empty()) {
            candidates.push_back(file);  // the current folder
            continue;
        }
        candidates.push_back(fs::path(folder) / file);
        // The installed data folder is <prefix>/share/<name>; the theme's icons are beside it.
        candidates.push_back(fs::path(folder) / ".." / "icons" / "hicolor" / "scalable" / "apps" / file);
    }
    QIcon fallback;
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            fallback = QIcon(QString::fromStdString(fs::absolute(candidate, error).string()));
            break;
        }
    }
    if (locations.desktopFileName.empty()) return fallback;
    return QIcon::fromTheme(QString::fromStdString(id), fallback);
}

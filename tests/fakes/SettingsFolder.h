/*
 * Gives each test a folder of its own, made with mkdtemp under the system temporary directory, and
 * points the global settingsFileName at interpret.ini inside it. writeSettings and settingsText
 * read and write that file as raw bytes. A later instance redirects settingsFileName to its own
 * folder.
 */
#pragma once
// A fresh temporary folder for one test, holding the settings file "interpret.ini"
// (settingsFileName points there); removed with everything in it at the end.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>

#include "runtime/Settings.h"

class SettingsFolder {
public:
    explicit SettingsFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
        // mkdtemp overwrites the trailing XXXXXX in place, so pattern becomes the created folder's
        // name; a null result means nothing was created.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
        settingsFileName = (path / "interpret.ini").string();
    }
    ~SettingsFolder() {
        std::error_code ec;
        // Restores owner access on the folder itself so remove_all can enter it even if a test
        // took those permissions away; errors land in ec, so the destructor never throws.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    void writeSettings(const std::string& text) const { std::ofstream(settingsFileName, std::ios::binary) << text; }
    std::string settingsText() const {
        std::ifstream in(settingsFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path path;
};

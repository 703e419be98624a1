#pragma once
// Where the program finds its data files and keeps the files it writes. A copy that is not
// installed (the build folder, a folder unpacked by hand) opens its data files and "ram.dat"
// by bare name in the current folder and keeps its settings beside the executable. An
// installed copy, told by the marker file that only the install step puts beside the
// executable, looks for a data file in the current folder, then beside the executable, then
// in its installed data folder; its settings go to $XDG_CONFIG_HOME/<name>/ and "ram.dat" to
// $XDG_DATA_HOME/<name>/, whatever folder it was started from.
//
// BASIC programs are listed from two kinds of folder, the user's own first: a copy that is
// not installed has both in "programs" beside the executable and "programs" in the current
// folder (the build copies the shipped ones there); an installed copy takes the user's from
// $XDG_DATA_HOME/<name>/programs/ and the shipped ones from its data folder's programs/.

#include <functional>
#include <string>
#include <vector>

// Beside the executable in an installed copy. Lines "key=value": "name" (the folder name in
// the XDG folders), "data" (the data folder, relative to the executable's folder) and
// "desktop" (the desktop entry's name).
inline constexpr const char* kInstalledMarkerName = "interpret.installed";

struct FileLocations {
    bool installed = false;
    // Searched in order for a data file; empty: the bare name, in the current folder.
    std::vector<std::string> dataFolders;
    std::string settingsFile;
    std::string ramFile = "ram.dat";
    // Folders of ours that the first write creates (mode 0700) when they are missing.
    std::vector<std::string> ownFolders;
    // The installed desktop entry's name (without ".desktop"), so the desktop matches the
    // window to its menu entry and icon; empty when not installed.
    std::string desktopFileName;
    // Where the programs are listed from, the user's own folder first; empty: a relative
    // folder, the current one.
    std::vector<std::string> programFolders = {"programs"};
};

// The locations in use; start-up sets them, the default is today's bare "ram.dat".
extern FileLocations fileLocations;

// Works the locations out for the executable at `executablePath` (absolute, symbolic links
// resolved). `environment` gives an environment variable or nullptr when it is not set.
FileLocations LocateFiles(const std::string& executablePath,
                          const std::function<const char*(const char*)>& environment);

// Where to open the data file `name`: the first folder holding it, else `name` unchanged (a
// missing file then fails as it always has). Absolute names are left alone.
std::string DataFilePath(const std::string& name);

// Creates the folder that will hold `path` when it is one of `ownFolders` and is missing;
// any other folder is left to fail the write as before.
void PrepareFolderFor(const std::string& path);

// A BASIC program a folder holds: its name (the file name without ".bas") and its path.
struct ProgramFile {
    std::string name;
    std::string path;
};

// The ".bas" files (the extension in any letter case) in `folders`, folder by folder, sorted
// by name within each, a name listed once: the file in the earlier folder wins. A folder
// that is missing or cannot be read lists nothing.
std::vector<ProgramFile> ListPrograms(const std::vector<std::string>& folders);

#pragma once
// Where the editor saves a program. The user's own folder is the first of the program
// folders (FileLocations.h); a program from anywhere else (the shipped ones in the data
// folder's programs/ of an installed copy, or the run folder's programs/ that a copy
// started elsewhere than its build folder lists second) is never written over: saving it
// writes the user's own copy under the same name. Started from its build folder, a copy
// that is not installed has one folder for both, a copy the build made of the shipped
// programs (their originals stay in the source tree): it is the user's to change.

#include <string>
#include <vector>

// Whether the file at `path` lies directly in `folder` (both as the file system resolves
// them; a missing file counts by its folder).
bool InFolder(const std::string& path, const std::string& folder);
// Where saving the program read from `path` writes: `path` itself when it is in the user's
// folder, else the file of the same name there.
std::string SavePathFor(const std::string& path, const std::vector<std::string>& programFolders);
// The file a new program named `name` (the name typed, without ".bas") is saved to.
std::string UserProgramPath(const std::string& name, const std::vector<std::string>& programFolders);
// A name that can be a file name of the user's folder: not empty, no path separator, not
// "." or "..".
bool IsProgramName(const std::string& name);
// Writes `utf8Text` to `path` atomically, creating the user's folder when it is ours; 0 or
// the errno value of the failure.
int SaveProgramFile(const std::string& path, const std::string& utf8Text);

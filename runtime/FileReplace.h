#pragma once
// Replacing a whole file so that a crash never leaves it half-written: the new contents go
// to a temporary file in the same folder, are flushed to disk and renamed over the old file.
// Shared by the files the program writes ("ram.dat" and the settings file).
//
// A symbolic link is written through: its final target is replaced, the link stays. A file
// that is write-protected stays as it is and the write is refused, also for root (whom the
// system would let rename over it): a file without any write permission counts as protected.

#include <string>

// 0 when `path` now holds `data`, else the errno value of the failure (EACCES for a
// protected file); the old file is then untouched and no temporary file is left.
int ReplaceFileContents(const std::string& path, const std::string& data);

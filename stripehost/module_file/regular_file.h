// A module file is opened only when it is a regular file, and opened so
// that finding out never blocks: opening a FIFO for reading waits for a
// writer, which may never come, and a device may never end.
#pragma once

#include <string>
#include <vector>

// For a path that is there and is not a regular file, what it is instead
// ("a FIFO", "a folder", "a character device"...); empty for a regular
// file and for a path that is not there or cannot be looked at. Asks the
// file system only, so a FIFO's reader is never waited for.
std::string specialFileKind(const std::string& path);

// The refusal of such a path as a module file, naming it; empty for any
// other path.
std::string notAModuleFile(const std::string& path);

// The file's bytes, at most limit of them; false with why when the path
// cannot be opened or is not a regular file.
bool readRegularFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error,
                     size_t limit = static_cast<size_t>(-1));

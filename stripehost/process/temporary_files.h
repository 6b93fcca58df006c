// The temporary files this process is writing, in one list behind one
// lock: creating, renaming and removing one takes the lock, and so does
// removing them all when an interruption ends the process, which then
// keeps the lock until the process ends. So no temporary is created, or
// left, after the interruption began. The list registers its own removal
// with the interrupt service when the first temporary is made.
#pragma once

#include <string>

// Creates path exclusively (O_EXCL, mode 0666 under the umask) and lists
// it; the descriptor, or -1 with errno set. After removeAllTemporaries it
// blocks until the process ends.
int createTemporary(const std::string& path);

// Renames a listed temporary to destination and delists it; false with
// errno set, the temporary still listed.
bool renameTemporary(const std::string& path, const std::string& destination);

// Removes a listed temporary and delists it.
void removeTemporary(const std::string& path);

// Removes every listed temporary and holds the lock for good: only for a
// process about to end.
void removeAllTemporaries();

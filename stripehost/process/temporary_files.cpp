/*
 * Keeps the paths being written in one locked set: a path is listed before its file exists and
 * leaves the list only when the file is renamed, removed or could not be created.
 */
#include "temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include "interrupts.h"

namespace {

std::mutex& listLock() {
  static std::mutex mutex;
  return mutex;
}

std::set<std::string>& listed() {
  static std::set<std::string> paths;
  return paths;
}

}  // namespace

int createTemporary(const std::string& path) {
  static std::once_flag registered;
  // Registered once, as the clean-up list would keep duplicates, and before the first file can
  // exist.
  std::call_once(registered, [] { addFirstInterruptCleanup(&removeAllTemporaries); });
  std::lock_guard<std::mutex> held(listLock());
  listed().insert(path);  // first, so an allocation failure leaves no file unlisted
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    // Kept aside because the erase may change errno, which the caller reads.
    const int cause = errno;
    listed().erase(path);
    errno = cause;
  }
  return descriptor;
}

bool renameTemporary(const std::string& path, const std::string& destination) {
  std::lock_guard<std::mutex> held(listLock());
  if (std::rename(path.c_str(), destination.c_str()) != 0) return false;
  listed().erase(path);
  return true;
}

void removeTemporary(const std::string& path) {
  std::lock_guard<std::mutex> held(listLock());
  // A path already renamed is off the list, so a late call does not touch what stands there.
  if (listed().erase(path) != 0) unlink(path.c_str());
}

void removeAllTemporaries() {
  listLock().lock();  // never unlocked: the process ends next
  for (const std::string& path : listed()) unlink(path.c_str());
  listed().clear();
}

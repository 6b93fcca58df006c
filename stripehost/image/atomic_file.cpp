/*
 * Writes a file so that its destination holds either the old content or the complete new one.
 * open() chooses between standard output, writing straight into something that is not a regular
 * file, and a temporary file beside the destination; commit() flushes, closes and, for the last
 * kind, renames the temporary over the target. Callers open, write to the stream, then commit.
 * Without a successful commit, discard() removes the temporary, at the latest in the destructor.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <stripehost/process/temporary_files.h>

namespace {

// Shared by the whole process, and atomic because files may be written from several threads.
std::atomic<bool> syncBeforeRename{true};
std::atomic<unsigned> temporaryCount{0};

// "a.png" gives ".", "/a.png" gives "/", and "/x/a.png" gives "/x".
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "/x/a.png" becomes "/x/.a.png.tmp-812-0" in process 812; the counter goes up with each call.
std::string temporaryNameFor(const std::string& destination) {
  const size_t slash = destination.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Hidden, in the same folder (rename stays on one file system), unique
  // per process and per file.
  return destination.substr(0, nameStart) + "." + destination.substr(nameStart) + ".tmp-" +
         std::to_string(getpid()) + "-" + std::to_string(temporaryCount++);
}

// path with every symbolic link on its last component followed, as far
// as they lead: a link to a file yet to be made names that file.
std::string followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    // readlink fails on whatever is not a link, or does not exist, which is where the chain ends.
    if (length < 0) return path;
    const std::string next(target, static_cast<size_t>(length));
    // A relative target counts from the link's own folder: "/a/link" pointing to "../b/f" becomes
    // "/a/../b/f".
    path = next.front() == '/' || path.find('/') == std::string::npos ? next : folderOf(path) + "/" + next;
  }
  return path;  // a loop, which open() refuses before it gets here
}

std::string creationProblem(const std::string& target, int cause) {
  if (cause == ENOENT) return "cannot create: the folder " + folderOf(target) + " does not exist";
  return std::string("cannot create: ") + std::strerror(cause);
}

// Flushes the folder's entries to disk, so a rename in it survives a crash.
bool syncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = fsync(descriptor) == 0;
  // close() may change errno, which commit() reports after a failure here.
  const int cause = errno;
  ::close(descriptor);
  errno = cause;
  return synced;
}

}  // namespace

void setSyncBeforeRename(bool sync) { syncBeforeRename = sync; }

AtomicFile::~AtomicFile() { discard(); }

std::FILE* AtomicFile::open(std::string& error) {
  discard();
  if (destination_.empty()) {
    error = "no file name given";
    return nullptr;
  }
  if (destination_ == "-") {
    kind_ = Kind::StandardOutput;
    file_ = stdout;
    return file_;
  }
  struct stat info {};
  // stat follows links, so a link to a missing file counts as not existing and its target gets
  // created.
  const bool exists = stat(destination_.c_str(), &info) == 0;
  if (!exists && errno == ELOOP) {
    // Renaming over the link would put a regular file where the links were.
    error = "cannot create: its symbolic links lead round in a loop";
    return nullptr;
  }
  if (exists) {
    if (S_ISDIR(info.st_mode)) {
      error = "is a folder";
      return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
      // Opened by the name given: the system follows links such as
      // /dev/stdout to a pipe that no path names.
      kind_ = Kind::WrittenInto;
      const int descriptor = ::open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
      if (descriptor < 0 || (file_ = fdopen(descriptor, "wb")) == nullptr) {
        error = std::string("cannot open: ") + std::strerror(errno);
        if (descriptor >= 0) ::close(descriptor);
        return nullptr;
      }
      return file_;
    }
  }
  kind_ = Kind::Replaced;
  // The rename must hit the file behind the links; aimed at the link itself, it would replace the
  // link.
  target_ = followLinks(destination_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryNameFor(target_);
    const int descriptor = createTemporary(temporary_);
    // The name is taken, perhaps left by an earlier process with the same id; the next attempt has
    // a new counter.
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      error = creationProblem(target_, errno);
      temporary_.clear();
      return nullptr;
    }
    // A replaced file keeps its permissions.
    if (exists && S_ISREG(info.st_mode)) fchmod(descriptor, info.st_mode & 07777);
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
      error = std::string("cannot create: ") + std::strerror(errno);
      ::close(descriptor);
      discard();
    }
    return file_;
  }
  error = "cannot create: no free temporary name in " + folderOf(target_);
  temporary_.clear();
  return nullptr;
}

bool AtomicFile::commit(std::string& error) {
  if (file_ == nullptr) {
    error = "nothing to write";
    return false;
  }
  // Only a regular file is synced: fsync fails on a pipe or terminal, which would make a good
  // write look failed.
  const bool sync = syncBeforeRename && kind_ == Kind::Replaced;
  // The order matters: fflush hands the stream's buffer to the system, and only then can fsync put
  // it on disk. This comes before the rename, so a crash cannot leave the new name on incomplete
  // data.
  bool written = std::ferror(file_) == 0 && std::fflush(file_) == 0 && (!sync || fsync(fileno(file_)) == 0);
  int cause = errno;
  // Standard output is flushed but left open, as it belongs to the process.
  if (kind_ == Kind::StandardOutput) {
    file_ = nullptr;
  } else {
    // Closed even after a failed write; a close error counts only if nothing failed before it, so
    // the first cause is the one reported.
    const bool closed = std::fclose(file_) == 0;
    if (written && !closed) cause = errno;
    written = written && closed;
    file_ = nullptr;
  }
  if (!written) {
    error = std::string("cannot write: ") + std::strerror(cause != 0 ? cause : EIO);
    discard();
    return false;
  }
  if (kind_ != Kind::Replaced) return true;
  if (!renameTemporary(temporary_, target_)) {
    error = std::string("cannot replace it: ") + std::strerror(errno);
    discard();
    return false;
  }
  // The temporary name no longer exists after the rename; clearing it keeps discard() from trying
  // to remove it.
  temporary_.clear();
  // On failure here the new file is already in place, and false means only that it may not survive
  // a crash.
  if (syncBeforeRename && !syncFolder(folderOf(target_))) {
    error = "written, but its folder could not be flushed to disk: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

// Can be called repeatedly, since it resets what it releases.
void AtomicFile::discard() {
  if (file_ != nullptr && kind_ != Kind::StandardOutput) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) removeTemporary(temporary_);
  temporary_.clear();
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t count, std::string& error) {
  AtomicFile file(path);
  std::FILE* stream = file.open(error);
  if (stream == nullptr) return false;
  // A count of 0 skips fwrite and still commits an empty file. On a short write the early return
  // leaves the cleanup to the destructor.
  if (count > 0 && std::fwrite(bytes, 1, count, stream) != count) {
    error = std::string("cannot write: ") + std::strerror(errno);
    return false;
  }
  return file.commit(error);
}

#include "atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

// Temporary files being written, where a signal handler can reach them:
// an interrupted render leaves no half-written file behind either.
struct PendingFile {
  enum : int { Free, Claimed, Live };
  std::atomic<int> state{Free};
  char name[PATH_MAX];
};

namespace {

std::atomic<unsigned> temporaryCount{0};

// Where a signal handler can reach them.
PendingFile pendingFiles[256];

PendingFile* rememberPending(const std::string& name) {
  if (name.size() >= PATH_MAX) return nullptr;
  for (PendingFile& slot : pendingFiles) {
    int expected = PendingFile::Free;
    if (!slot.state.compare_exchange_strong(expected, PendingFile::Claimed)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state = PendingFile::Live;
    return &slot;
  }
  return nullptr;  // more files at once than slots: only the signal cleanup misses it
}

void forgetPending(PendingFile*& slot) {
  if (slot != nullptr) slot->state = PendingFile::Free;
  slot = nullptr;
}

extern "C" void removePendingAndDie(int signal) {
  for (PendingFile& slot : pendingFiles)
    if (slot.state.load() == PendingFile::Live) unlink(slot.name);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::string temporaryNameFor(const std::string& destination) {
  const size_t slash = destination.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Hidden, in the same folder (rename stays on one file system), unique
  // per process and per file.
  return destination.substr(0, nameStart) + "." + destination.substr(nameStart) + ".tmp-" +
         std::to_string(getpid()) + "-" + std::to_string(temporaryCount++);
}

}  // namespace

void removeTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = removePendingAndDie;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

AtomicFile::~AtomicFile() { discard(); }

std::FILE* AtomicFile::open(std::string& error) {
  discard();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryNameFor(destination_);
    // 0666 under the umask: the file gets the rights a plain create gives.
    const int descriptor = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      error = "cannot create " + temporary_ + ": " + std::strerror(errno);
      temporary_.clear();
      return nullptr;
    }
    pending_ = rememberPending(temporary_);
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
      error = "cannot open " + temporary_ + ": " + std::strerror(errno);
      ::close(descriptor);
      discard();
    }
    return file_;
  }
  error = "cannot find a free temporary name beside " + destination_;
  temporary_.clear();
  return nullptr;
}

bool AtomicFile::commit(std::string& error) {
  if (file_ == nullptr) {
    error = "nothing to commit for " + destination_;
    return false;
  }
  const bool written = std::ferror(file_) == 0 && std::fflush(file_) == 0;
  const int writeErrno = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) {
    error = "cannot write " + destination_ + ": " + std::strerror(written ? errno : writeErrno);
    discard();
    return false;
  }
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    error = "cannot rename " + temporary_ + " to " + destination_ + ": " + std::strerror(errno);
    discard();
    return false;
  }
  forgetPending(pending_);
  temporary_.clear();
  return true;
}

void AtomicFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  forgetPending(pending_);
  temporary_.clear();
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t count, std::string& error) {
  AtomicFile file(path);
  std::FILE* stream = file.open(error);
  if (stream == nullptr) return false;
  if (count > 0 && std::fwrite(bytes, 1, count, stream) != count) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return file.commit(error);
}

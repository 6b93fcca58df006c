// An output file as a user names it. A regular file (new, or replaced) is
// written under a temporary name beside it, flushed to disk and renamed
// over it once complete, so a reader never sees half of it and a crash
// never leaves a torn one. A path that is a symbolic link replaces the
// file the link leads to and keeps the link. An existing file that is not
// a regular file (a device such as /dev/null, a FIFO) is written straight
// into, never renamed over. "-" is standard output.
#pragma once

#include <cstdio>
#include <string>

// Whether a replaced file and its folder are flushed to disk (fsync)
// before and after the rename; on unless turned off for scratch work.
void setSyncBeforeRename(bool sync);

class AtomicFile {
 public:
  explicit AtomicFile(std::string destination) : destination_(std::move(destination)) {}
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // removes the temporary file unless committed

  // The stream to write to; null with a message on failure. Messages name
  // the cause, never a temporary name, and do not repeat the destination.
  std::FILE* open(std::string& error);

  // The file the stream writes, by name, for a writer that opens files
  // itself: the temporary file, or the device or FIFO written into; empty
  // for standard output.
  const std::string& writtenPath() const { return kind_ == Kind::Replaced ? temporary_ : destination_; }

  // Finishes the file: flushes it, and for a replaced file renames it into
  // place.
  bool commit(std::string& error);

 private:
  enum class Kind { Replaced, WrittenInto, StandardOutput };

  void discard();

  std::string destination_;
  std::string target_;  // destination_ with its links followed
  std::string temporary_;
  std::FILE* file_ = nullptr;
  Kind kind_ = Kind::Replaced;
};

// Writes bytes to path through an AtomicFile.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t count, std::string& error);

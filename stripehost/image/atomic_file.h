// A file written under a temporary name beside its destination and renamed
// over it once complete, so a reader never sees half of it.
#pragma once

#include <cstdio>
#include <string>

struct PendingFile;

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files being
// written before the process ends as the signal would end it.
void removeTemporaryFilesOnSignals();

class AtomicFile {
 public:
  explicit AtomicFile(std::string destination) : destination_(std::move(destination)) {}
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // removes the temporary file unless committed

  // Creates the temporary file; null with a message on failure.
  std::FILE* open(std::string& error);

  // Closes the temporary file and renames it to the destination.
  bool commit(std::string& error);

 private:
  void discard();

  std::string destination_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  PendingFile* pending_ = nullptr;
};

// Writes bytes to path through an AtomicFile.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t count, std::string& error);

/*
 * Turns a list of input paths into render jobs and settles path clashes before a frame is read.
 * planJobs checks each output against the identities of all inputs and then against the outputs
 * claimed earlier; a clash fills in the job's refusal, which renderBatch reports as a failure, so
 * the job count still equals the input count. planShard sorts, plans the whole list and then picks
 * its own jobs.
 */
#include "render_plan.h"

#include <stripehost/image/file_paths.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace {

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// stat follows symbolic links, so a link has its target's identity. A path that does not exist yet
// has none, and a new output therefore matches no input.
bool identify(const std::string& path, FileIdentity& identity) {
  if (path == kStandardStream) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

}  // namespace

bool parseShard(const std::string& text, Shard& shard) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
  const std::string index = text.substr(0, slash), count = text.substr(slash + 1);
  // Digits alone are let through because stoull would also take signs and leading spaces. At most
  // nine of them means it cannot throw for range.
  if (index.find_first_not_of("0123456789") != std::string::npos ||
      count.find_first_not_of("0123456789") != std::string::npos || index.size() > 9 || count.size() > 9)
    return false;
  shard.index = std::stoull(index);  // decimal: 08 is eight
  shard.count = std::stoull(count);
  // The range is tested after shard is filled, so 3/2 returns false with shard already changed.
  return shard.count >= 1 && shard.index >= 1 && shard.index <= shard.count;
}

std::vector<RenderJob> planJobs(const std::vector<std::string>& inputs, const std::string& output, bool intoFolder,
                                const std::string& outputExtension) {
  std::map<FileIdentity, std::string> inputFiles;
  for (const std::string& input : inputs) {
    FileIdentity identity{};
    if (identify(input, identity)) inputFiles.emplace(identity, input);
  }
  std::map<std::string, std::string> claimed;  // output path -> input writing it
  std::vector<RenderJob> jobs;
  for (const std::string& input : inputs) {
    const std::string name =
        outputExtension.empty() ? fileName(input) : withSuffix(fileName(input), "." + outputExtension);
    RenderJob job{input, intoFolder ? output + "/" + name : output, {}};
    FileIdentity identity{};
    // Only a job that passes this test claims its output; a refused one leaves the path free. With
    // the extension tif, a.exr and a.png both lead to a.tif: the first claims it and the second is
    // refused.
    if (identify(job.output, identity) && inputFiles.count(identity) != 0) {
      job.refusal = "refusing to write " + job.output + ": it is the input " + inputFiles[identity];
    } else if (const auto [earlier, fresh] = claimed.emplace(job.output, input); !fresh) {
      job.refusal = "refusing to write " + job.output + ": the input " + earlier->second + " already writes it";
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<RenderJob> planShard(std::vector<std::string> inputs, const std::string& output, const Shard& shard,
                                 const std::string& outputExtension) {
  std::sort(inputs.begin(), inputs.end());
  std::vector<RenderJob> all = planJobs(inputs, output, true, outputExtension);
  std::vector<RenderJob> mine;
  // Shard 2/3 of seven jobs starts at position 1 and takes positions 1 and 4. An index beyond the
  // list gives no jobs.
  for (size_t at = shard.index - 1; at < all.size(); at += shard.count) mine.push_back(std::move(all[at]));
  return mine;
}

bool prepareFolder(const std::string& folder, std::string& error) {
  if (isFolder(folder)) return true;
  // Only the last folder of the path is made: a missing parent is an error.
  if (mkdir(folder.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 && errno == ELOOP)
      error = "cannot make the output folder " + folder + ": its symbolic links lead round in a loop";
    else
      error = folder +
              " is not a folder: several inputs (or a shard) are written into a folder, under their own "
              "names; give -o a folder, new or existing";
    return false;
  }
  error = "cannot make the output folder " + folder + ": " + std::strerror(errno);
  return false;
}

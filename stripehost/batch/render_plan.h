// Which inputs a render takes and where each is written: a shard of a
// sequence, the output beside or inside a folder, and the outputs refused
// because they would overwrite an input or another input's output.
#pragma once

#include <string>
#include <vector>

#include "render_batch.h"

// "-": standard input as an input, standard output as the output.
inline constexpr const char* kStandardStream = "-";

// Every count-th input from the index-th (both from 1), in the order of
// their names: every machine that runs a shard of the same command sees
// the same order, so the shards split the inputs with no coordinator.
struct Shard {
  unsigned long long index = 1, count = 1;
};

// "K/N", decimal, 1 <= K <= N; false for anything else.
bool parseShard(const std::string& text, Shard& shard);

// One job per input, written to output or, intoFolder, into the folder
// output under its own name, its extension replaced by outputExtension
// when that is given ("tif": a.exr -> a.tif). An output that is an input (by file identity,
// so links and other spellings of a path count too), or that an earlier
// input already writes, is refused for that input alone.
std::vector<RenderJob> planJobs(const std::vector<std::string>& inputs, const std::string& output, bool intoFolder,
                                const std::string& outputExtension = "");

// The jobs of one shard of the whole sequence. The whole list is planned
// first, in the order of the names, and split after: a shard refuses
// exactly the inputs the unsharded run refuses, although the input whose
// output it would collide with, or overwrite, belongs to another shard.
std::vector<RenderJob> planShard(std::vector<std::string> inputs, const std::string& output, const Shard& shard,
                                 const std::string& outputExtension);

// The output folder, made when it is not there; false with why.
bool prepareFolder(const std::string& folder, std::string& error);

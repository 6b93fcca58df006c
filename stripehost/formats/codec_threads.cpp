#include "codec_threads.h"

#include <OpenImageIO/imageio.h>

#include <mutex>

void useCodecThreads(unsigned threads) {
  // Changing OpenEXR's pool waits for the work on it: set when it changes,
  // which within a batch is once.
  static std::mutex mutex;
  static bool pooled = true;  // OpenImageIO's defaults
  const bool wanted = threads > 1;
  std::lock_guard<std::mutex> lock(mutex);
  if (wanted == pooled) return;
  OIIO::attribute("tiff:multithread", wanted ? 1 : 0);
  OIIO::attribute("exr_threads", wanted ? 0 : -1);  // 0: a thread per core; -1: none
  pooled = wanted;
}

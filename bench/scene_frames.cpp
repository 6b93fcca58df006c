// Writes the benchmark's scene as PNG frames, the inputs of the end-to-end
// runs: scene_frames WIDTH HEIGHT COUNT PATTERN, PATTERN a printf pattern
// for the frame number such as frames/frame_%03d.png.
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene_frame.h"

namespace {

bool writePng(const std::string& path, const PlanarImage& image) {
  // The cast comes first so that the whole product is formed in size_t. Pixel i of the three
  // planes then goes to bytes 3i, 3i + 1 and 3i + 2.
  std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0; i < image.red.size(); ++i) {
    rgb[3 * i] = image.red[i];
    rgb[3 * i + 1] = image.green[i];
    rgb[3 * i + 2] = image.blue[i];
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(image.width);
  header.height = static_cast<uint32_t>(image.height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int status = spng_set_png_file(context, file);
  // Each step runs only while status is still 0, so the first error is the one reported below.
  if (status == 0) status = spng_set_ihdr(context, &header);
  if (status == 0) status = spng_encode_image(context, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  spng_ctx_free(context);
  // The file is closed on failure too, and its result counts: buffered bytes may reach the disk
  // only here, so a full disk can show up as late as this.
  const bool closed = std::fclose(file) == 0;
  if (status != 0) std::fprintf(stderr, "scene_frames: %s: %s\n", path.c_str(), spng_strerror(status));
  return status == 0 && closed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: scene_frames WIDTH HEIGHT COUNT PATTERN\n");
    return 2;
  }
  // atoi gives 0 for text that is not a number, which the check for positive values then turns
  // away.
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), count = std::atoi(argv[3]);
  if (width <= 0 || height <= 0 || count <= 0) {
    std::fprintf(stderr, "scene_frames: WIDTH, HEIGHT and COUNT must be positive\n");
    return 2;
  }
  for (int frame = 0; frame < count; ++frame) {
    char path[4096];
    std::snprintf(path, sizeof path, argv[4], frame);
    // The first frame that fails ends the run with status 1; the frames written before it stay on
    // disk.
    if (!writePng(path, renderedScene(width, height, frame))) {
      std::fprintf(stderr, "scene_frames: cannot write %s\n", path);
      return 1;
    }
  }
  return 0;
}

// The codec alone: a PNG file read and written as stripehost render reads
// and writes it, with no filter between, the floor under a render's time.
//   codec_floor IN.png OUT.png [LEVEL]
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <stripehost/image/png_file.h>

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: codec_floor IN.png OUT.png [LEVEL]\n");
    return 2;
  }
  const int level = argc == 4 ? std::atoi(argv[3]) : 1;
  std::string error;
  DecodedPng decoded;
  if (!readPng(argv[1], kDefaultMaxPixels, decoded, error)) {
    std::fprintf(stderr, "codec_floor: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (!writePng(argv[2], decoded.image, decoded.kept, {level, threads}, error)) {
    std::fprintf(stderr, "codec_floor: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}

// OpenImageIO alone: a file read whole in its own sample type and written
// again in its own format with no filter and no conversion, the floor
// under stripehost render's time on that file.
//   formats_floor IN OUT
#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: formats_floor IN OUT\n");
    return 2;
  }
  // The reader that takes the file, as stripehost finds it; opening it fills in the header.
  std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(argv[1]);
  OIIO::ImageSpec header;
  if (!input || !input->open(argv[1], header)) {
    std::fprintf(stderr, "formats_floor: %s: %s\n", argv[1],
                 input ? input->geterror().c_str() : OIIO::geterror().c_str());
    return 1;
  }
  std::vector<unsigned char> pixels(header.image_bytes());
  if (!input->read_image(0, 0, 0, header.nchannels, header.format, pixels.data())) {
    std::fprintf(stderr, "formats_floor: %s: %s\n", argv[1], input->geterror().c_str());
    return 1;
  }
  input->close();
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(argv[2]);
  if (!output || !output->open(argv[2], header) || !output->write_image(header.format, pixels.data()) ||
      !output->close()) {
    std::fprintf(stderr, "formats_floor: %s: %s\n", argv[2],
                 output ? output->geterror().c_str() : OIIO::geterror().c_str());
    return 1;
  }
  return 0;
}

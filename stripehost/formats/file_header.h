// A file's header (size, channels, sample type, metadata) as the library
// holds it for an open reader or writer, under the one name used here.
#pragma once

#include <OpenImageIO/imageio.h>

template <class OpenFile>
const OIIO::ImageSpec& headerOf(const OpenFile& file) {
  return file.spec();
}

// A frame host's checks that hand the encoder each piece of rows as soon as
// the module has moved past it: a module that fills its rows in order has
// most of its frame compressed by the time it returns. A row stored again
// after its piece began has that piece made again, so the output is the
// same whatever order the module stores in; since a module that goes back
// goes back about as far each time (a softened line behind a band), a piece
// is begun only once the module is that far past it.
#pragma once

#include <hostkit/frame_host.h>
#include <stripehost/image/png_image_data.h>

#include <algorithm>
#include <cstdint>

class EncodeAsStored {
 public:
  void encodeInto(ImageDataEncoder* encoder) { encoder_ = encoder; }

 protected:
  void begin(int32_t, int32_t height) noexcept {
    height_ = height;
    row_ = -1;
    furthest_ = -1;
    furthestBack_ = 0;
  }
  void fetched(int32_t, int32_t) noexcept {}
  void stored(int32_t, int32_t, const uint8_t*) noexcept {}
  // Only a change of row does anything.
  void storedOffTheRow(int32_t y) noexcept {
    if (y != row_) moved(y);
  }

 private:
  void moved(int32_t y) noexcept {
    row_ = y;
    if (encoder_ == nullptr || y < 0 || y >= height_) return;
    if (y > furthest_) {
      furthest_ = y;
      encoder_->rowsFinal(y - furthestBack_);
    } else if (y < furthest_) {
      furthestBack_ = std::max(furthestBack_, furthest_ - y);
      encoder_->rowChanged(y);
    }
  }

  ImageDataEncoder* encoder_ = nullptr;
  int32_t height_ = 0;
  int32_t row_ = -1;
  int32_t furthest_ = -1;     // rows above it less furthestBack_ are taken as done
  int32_t furthestBack_ = 0;  // the furthest the module went back this frame
};

using EncodingFrameHost = FrameHostCore<PlanarFrame, EncodeAsStored>;

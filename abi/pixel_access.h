/* One frame as the host hands it to the filter's process operation. */
#ifndef STRIPEWASH_ABI_PIXEL_ACCESS_H
#define STRIPEWASH_ABI_PIXEL_ACCESS_H

#include <stdint.h>

#include "abi_check.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Channel codes for fetchLine. */
enum { ChannelRed = 32, ChannelGreen = 33, ChannelBlue = 34 };

/* Host: returns the `width` 8-bit values of one channel of row y
 * (0 <= y < height) as rendered. The line stays valid and unchanged until
 * process returns and never shows what storePixel wrote; the module never
 * writes through it. */
typedef const uint8_t* (*FetchLine)(int32_t channel, int32_t y);

/* Host: sets output pixel (x, y), 0 <= x < width, 0 <= y < height, to the
 * red, green and blue values at rgb, read during the call only. The result
 * is ignored. */
typedef void (*StorePixel)(int32_t x, int32_t y, const uint8_t* rgb);

/* Passed to process for one frame. width 0 or less: rows are fetched but no
 * pixel is stored; height 0 or less: no host call at all. */
typedef struct PixelAccess {
  int32_t width;          /* pixels per row */
  int32_t height;         /* rows per frame */
  uint32_t hostWords[6];  /* host's own, never read by the module */
  FetchLine fetchLine;    /* input lines */
  uint32_t hostWord;      /* host's own, never read by the module */
  StorePixel storePixel;  /* output pixels */
} PixelAccess;

ABI_FIELD(PixelAccess, width, 0, 0);
ABI_FIELD(PixelAccess, height, 4, 4);
ABI_FIELD(PixelAccess, hostWords, 8, 8);
ABI_FIELD(PixelAccess, fetchLine, 32, 32);
ABI_FIELD(PixelAccess, hostWord, 36, 40);
ABI_FIELD(PixelAccess, storePixel, 40, 48);
ABI_SIZE(PixelAccess, 44, 56);

#ifdef __cplusplus
}
#endif

#endif

// The page's files, built into the program from stripehost/preview/.
#pragma once

#include <cstddef>

struct PageAsset {
  const char* bytes;
  size_t size;
};

extern const PageAsset kPageHtml;
extern const PageAsset kPageScript;
extern const PageAsset kPageStyle;
extern const PageAsset kPageIcon;

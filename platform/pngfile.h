#pragma once

// PNG images of report pages, encoded with libpng for speed: the pages are mostly white, so the
// fastest compression that still finds the long runs of white keeps the files small.

#include "core/util/status.h"
#include "platform/jpegfile.h"

#include <string>

namespace orv
{

// How a PNG is compressed: the zlib level (0..9) and whether each row is filtered (each byte
// less the one to its left) before compression.
struct PngCompression {
    int level = 1;
    bool subFilter = true;
};

// An 8-bit RGB PNG, not interlaced, with the resolution `dotsPerMm` recorded as dots per metre.
// An error for an empty image.
Result<std::string> encodePng(const RgbPixels &pixels, double dotsPerMm,
                              const PngCompression &compression = {});

} // namespace orv

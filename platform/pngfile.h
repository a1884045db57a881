#pragma once

// PNG images of report pages. A page is large (A4 at 8 dots per millimetre is 4 million pixels)
// and has few colours: white, black, the label shade and the grey steps of smoothed text. It is
// written with a palette, one byte a pixel, and compressed by RunDeflater: the page read once as
// runs of equal pixels and rows equal to the row above, with no search for matches. A slip page
// is encoded in about a quarter of the time it took with a zlib stream at its fastest level, in
// a file about 4% larger (BM_PngPageEncoding in bench/render_bench.cpp).

#include "core/util/status.h"

#include <cstdint>
#include <string>

namespace orv
{

// Pixels to encode: rows of `width` 32-bit words 0xAARRGGBB whose top byte is ignored (QImage's
// RGB32), `stride` bytes apart (a multiple of 4).
struct XrgbPixels {
    const std::uint32_t *data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// An 8-bit palette PNG, not interlaced, with the resolution `dotsPerMm` recorded as dots per
// metre. An image of up to 256 colours is stored exactly. One of more (text smoothed over the
// shade can give about 500) keeps its 256 most frequent colours and draws each other pixel in the
// nearest of them: a step of smoothing a few levels lighter or darker, never a rule, a character
// or the shade. An error for an empty image.
Result<std::string> encodePng(const XrgbPixels &pixels, double dotsPerMm);

} // namespace orv

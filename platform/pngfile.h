#pragma once

// PNG images of report pages. A page is large (A4 at 8 dots per millimetre is 4 million pixels)
// and has few colours: white, black, the label shade and the grey steps of smoothed text. It is
// written with a palette, a third of the bytes of RGB, and compressed at zlib's fastest level:
// the compression takes most of the time and these two choices make it about three times
// faster than RGB at the same level (see bench/render_bench.cpp).

#include "core/util/status.h"
#include "platform/jpegfile.h"

#include <string>

namespace orv
{

// An 8-bit palette PNG, not interlaced, at zlib `level` (0..9), with the resolution `dotsPerMm`
// recorded as dots per metre. An image of up to 256 colours is stored exactly. One of more (text
// smoothed over the shade can give about 500) keeps its 256 most frequent colours and draws each
// other pixel in the nearest of them: a step of smoothing a few levels lighter or darker, never
// a rule, a character or the shade. An error for an empty image.
Result<std::string> encodePng(const RgbPixels &pixels, double dotsPerMm, int level = 1);

} // namespace orv

#include "platform/pngfile.h"

#include <cmath>
#include <csetjmp>

#include <png.h>
#include <zlib.h>

namespace orv
{

namespace
{

struct Sink {
    std::string bytes;
    std::string error;
};

void append(png_structp png, png_bytep data, png_size_t length)
{
    auto *sink = static_cast<Sink *>(png_get_io_ptr(png));
    sink->bytes.append(reinterpret_cast<const char *>(data), length);
}

void flush(png_structp) {}

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto *sink = static_cast<Sink *>(png_get_error_ptr(png));
    sink->error = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

} // namespace

Result<std::string> encodePng(const RgbPixels &px, double dotsPerMm,
                              const PngCompression &compression)
{
    if (!px.data || px.width <= 0 || px.height <= 0 || px.stride < px.width * 3)
        return Status::error("PNG: empty image");
    Sink sink;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    if (!png)
        return Status::error("PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Status::error("PNG: out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Status::error("PNG: " + sink.error);
    }
    png_set_write_fn(png, &sink, append, flush);
    png_set_compression_level(png, compression.level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   compression.subFilter ? PNG_FILTER_SUB : PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(px.width),
                 static_cast<png_uint_32>(px.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    const auto perMetre =
        static_cast<png_uint_32>(std::lround(dotsPerMm > 0 ? dotsPerMm * 1000 : 1));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < px.height; ++y)
        png_write_row(png, const_cast<png_bytep>(px.data + static_cast<std::size_t>(y) *
                                                               static_cast<std::size_t>(px.stride)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::move(sink.bytes);
}

} // namespace orv

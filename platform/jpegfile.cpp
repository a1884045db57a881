#include "platform/jpegfile.h"

#include "core/util/fileio.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace orv
{

namespace
{

struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<ErrorJump *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

} // namespace

Result<std::string> encodeJpeg(const RgbPixels &px, int quality, double dotsPerMm)
{
    if (!px.data || px.width <= 0 || px.height <= 0 || px.stride < px.width * 3)
        return Status::error("JPEG: empty image");
    jpeg_compress_struct cinfo{};
    ErrorJump err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return Status::error(std::string("JPEG: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(px.width);
    cinfo.image_height = static_cast<JDIMENSION>(px.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 2; // dots per centimetre
    cinfo.X_density = cinfo.Y_density =
        static_cast<UINT16>(std::lround(dotsPerMm > 0 ? dotsPerMm * 10 : 1));
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(px.data + static_cast<std::size_t>(cinfo.next_scanline) *
                                               static_cast<std::size_t>(px.stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer);
    return out;
}

Status writeJpeg(const std::string &path, const RgbPixels &pixels, int quality, double dotsPerMm)
{
    auto bytes = encodeJpeg(pixels, quality, dotsPerMm);
    if (!bytes)
        return Status::error(path + ": " + bytes.message());
    return writeOutputFile(path, *bytes);
}

} // namespace orv

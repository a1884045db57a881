#include "platform/pngfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <zlib.h>

namespace orv
{

namespace
{

void putU32(std::string &out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(b, 4);
}

// A chunk: its length, type, data and the CRC of type and data.
void putChunk(std::string &out, const char type[4], const std::string &data)
{
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type, 4);
    out += data;
    putU32(out, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef *>(out.data() + typeAt),
                          static_cast<uInt>(data.size() + 4))));
}

std::uint32_t rgbAt(const std::uint8_t *p)
{
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

int distance(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0}) {
        const int x = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

// Calls f(colour, count) for each run of equal pixels, row by row.
template <typename F>
void forEachRun(const RgbPixels &px, F f)
{
    for (int y = 0; y < px.height; ++y) {
        const std::uint8_t *row = px.data + static_cast<std::size_t>(y) * px.stride;
        int x = 0;
        while (x < px.width) {
            const std::uint32_t c = rgbAt(row + 3 * x);
            int n = 1;
            while (x + n < px.width && rgbAt(row + 3 * (x + n)) == c)
                ++n;
            f(y, x, c, n);
            x += n;
        }
    }
}

} // namespace

Result<std::string> encodePng(const RgbPixels &px, double dotsPerMm, int level)
{
    if (!px.data || px.width <= 0 || px.height <= 0 || px.stride < px.width * 3)
        return Status::error("PNG: empty image");
    level = std::clamp(level, 0, 9);

    // The palette: every colour when there are 256 or fewer, else the 256 most frequent with
    // each other colour drawn in the nearest of them.
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    forEachRun(px, [&](int, int, std::uint32_t c, int n) { counts[c] += static_cast<unsigned>(n); });
    std::vector<std::pair<std::uint32_t, std::uint64_t>> byCount(counts.begin(), counts.end());
    std::sort(byCount.begin(), byCount.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    const std::size_t kept = std::min<std::size_t>(byCount.size(), 256);
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    std::string plte;
    for (std::size_t i = 0; i < kept; ++i) {
        const std::uint32_t c = byCount[i].first;
        index[c] = static_cast<std::uint8_t>(i);
        plte += static_cast<char>(c >> 16);
        plte += static_cast<char>(c >> 8);
        plte += static_cast<char>(c);
    }
    for (std::size_t i = kept; i < byCount.size(); ++i) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < kept; ++k)
            if (distance(byCount[i].first, byCount[k].first) <
                distance(byCount[i].first, byCount[best].first))
                best = k;
        index[byCount[i].first] = static_cast<std::uint8_t>(best);
    }

    // The image data: each row a filter byte (none) and the palette indexes.
    const std::size_t rowBytes = static_cast<std::size_t>(px.width) + 1;
    std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(px.height), 0);
    forEachRun(px, [&](int y, int x, std::uint32_t c, int n) {
        std::uint8_t *at = raw.data() + static_cast<std::size_t>(y) * rowBytes + 1 + x;
        std::fill(at, at + n, index[c]);
    });
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::string idat(packed, '\0');
    if (compress2(reinterpret_cast<Bytef *>(idat.data()), &packed, raw.data(),
                  static_cast<uLong>(raw.size()), level) != Z_OK)
        return Status::error("PNG: the image could not be compressed");
    idat.resize(packed);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    putU32(ihdr, static_cast<std::uint32_t>(px.width));
    putU32(ihdr, static_cast<std::uint32_t>(px.height));
    ihdr += std::string("\x08\x03\x00\x00\x00", 5); // 8 bits, palette, deflate, no interlace
    putChunk(out, "IHDR", ihdr);
    std::string phys;
    const auto perMetre =
        static_cast<std::uint32_t>(std::lround(dotsPerMm > 0 ? dotsPerMm * 1000 : 1));
    putU32(phys, perMetre);
    putU32(phys, perMetre);
    phys += '\x01'; // the unit is the metre
    putChunk(out, "pHYs", phys);
    putChunk(out, "PLTE", plte);
    putChunk(out, "IDAT", idat);
    putChunk(out, "IEND", std::string());
    return out;
}

} // namespace orv

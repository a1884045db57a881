// The PNG encoder and its run-based deflate stream, read back with zlib's own inflater: every
// byte and the Adler-32 must come back, whatever the shape of the rows.
#include "platform/pngfile.h"
#include "platform/rundeflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orv
{
namespace
{

// zlib's uncompress of the whole stream (it checks the Adler-32), or "" with a failure.
std::string inflate(const std::string &stream, std::size_t size)
{
    std::string out(size + 1, '\0'); // one spare byte: a longer result shows as a wrong size
    uLongf got = static_cast<uLongf>(out.size());
    const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &got,
                              reinterpret_cast<const Bytef *>(stream.data()),
                              static_cast<uLong>(stream.size()));
    EXPECT_EQ(rc, Z_OK);
    out.resize(got);
    return out;
}

// Rows for the deflater: each a list of runs, then how many times it repeats.
struct Row {
    std::vector<ByteRun> runs;
    std::size_t repeats = 0;
};

struct Case {
    const char *name;
    std::size_t rowBytes;
    std::vector<Row> rows;
};

std::string bytesOf(const Case &c)
{
    std::string out;
    for (const Row &r : c.rows) {
        std::string row;
        for (const ByteRun &run : r.runs)
            row.append(run.length, static_cast<char>(run.value));
        for (std::size_t i = 0; i <= r.repeats; ++i)
            out += row;
    }
    return out;
}

TEST(RunDeflate, EveryByteComesBackThroughZlib)
{
    // Bytes as skewed as powers of two (byte v seen 2^v times, never twice in a row): their
    // Huffman code would be 18 bits deep, deeper than deflate's 15.
    std::vector<std::uint32_t> left(18);
    for (std::size_t v = 0; v < left.size(); ++v)
        left[v] = 1u << v;
    Row skewed;
    for (std::size_t last = left.size();;) {
        std::size_t pick = left.size();
        for (std::size_t v = 0; v < left.size(); ++v)
            if (v != last && left[v] > 0 && (pick == left.size() || left[v] > left[pick]))
                pick = v;
        if (pick == left.size())
            break;
        skewed.runs.push_back({static_cast<std::uint8_t>(pick), 1});
        --left[pick];
        last = pick;
    }
    const auto skewedBytes = static_cast<std::uint32_t>(skewed.runs.size());
    // Noise: every byte value, runs of 1 and 2, no copies to find.
    std::mt19937 rng(42);
    Row noise;
    for (int i = 0; i < 5000; ++i)
        noise.runs.push_back({static_cast<std::uint8_t>(rng()), static_cast<std::uint32_t>(1 + rng() % 2)});
    std::uint32_t noiseBytes = 0;
    for (const ByteRun &r : noise.runs)
        noiseBytes += r.length;

    const std::vector<Case> cases = {
        {"nothing", 4, {}},
        {"one byte", 1, {{{{9, 1}}, 0}}},
        {"one-byte rows repeated once and twice", 1, {{{{9, 1}}, 1}, {{{3, 1}}, 2}}},
        {"two-byte rows repeated", 2, {{{{0, 1}, {5, 1}}, 1}, {{{0, 2}}, 3}}},
        // Copies are at most 258 long and at least 3: lengths around those limits.
        {"runs near the copy limits",
         1 + 2 + 3 + 4 + 258 + 259 + 260 + 261 + 262 + 600,
         {{{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 258}, {6, 259}, {7, 260}, {8, 261}, {9, 262},
            {10, 600}},
           2}}},
        // A run carrying on the byte before it, within a row and across rows.
        {"runs that continue the byte before", 8,
         {{{{0, 1}, {0, 3}, {4, 4}}, 0}, {{{4, 2}, {4, 6}}, 1}}},
        {"a page-like image", 1681,
         {{{{0, 1681}}, 40},
          {{{0, 1}, {0, 200}, {3, 2}, {200, 1}, {7, 300}, {0, 1177}}, 5},
          {{{0, 1}, {1, 1680}}, 0},
          {{{0, 1681}}, 900}}},
        // Rows too long to be copied from the row above (32 KiB at most): written again.
        {"rows longer than the copy distance", 40000,
         {{{{0, 1}, {1, 20000}, {2, 19999}}, 2}}},
        {"skewed beyond 15-bit codes", skewedBytes, {skewed}},
        {"noise", noiseBytes, {noise}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunDeflater d(c.rowBytes);
        for (const Row &r : c.rows) {
            d.addRow(r.runs.data(), r.runs.size());
            d.repeatRow(r.repeats);
        }
        const std::string expected = bytesOf(c);
        const std::string stream = d.finish();
        EXPECT_TRUE(inflate(stream, expected.size()) == expected);
    }
}

// The chunks of a PNG, their CRCs checked, and the image read back as 0xRRGGBB pixels.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t be32(const std::string &s, std::size_t at)
{
    return std::uint32_t{static_cast<std::uint8_t>(s[at])} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(s[at + 1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(s[at + 2])} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(s[at + 3])};
}

Decoded decode(const std::string &png)
{
    Decoded d;
    std::string idat, plte;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t n = be32(png, at);
        const std::string type = png.substr(at + 4, 4);
        EXPECT_EQ(be32(png, at + 8 + n),
                  crc32(0, reinterpret_cast<const Bytef *>(png.data() + at + 4), n + 4))
            << type;
        const std::string data = png.substr(at + 8, n);
        if (type == "IHDR") {
            d.width = static_cast<int>(be32(data, 0));
            d.height = static_cast<int>(be32(data, 4));
            EXPECT_EQ(data.substr(8), std::string("\x08\x03\x00\x00\x00", 5));
        } else if (type == "PLTE") {
            plte = data;
        } else if (type == "IDAT") {
            idat += data;
        }
        at += 12 + n;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(d.width) + 1;
    const std::string raw = inflate(idat, rowBytes * static_cast<std::size_t>(d.height));
    if (raw.size() != rowBytes * static_cast<std::size_t>(d.height))
        return d;
    for (int y = 0; y < d.height; ++y) {
        EXPECT_EQ(raw[static_cast<std::size_t>(y) * rowBytes], 0) << "filter of row " << y;
        for (int x = 0; x < d.width; ++x) {
            const auto i = 3 * static_cast<std::size_t>(static_cast<std::uint8_t>(
                                   raw[static_cast<std::size_t>(y) * rowBytes + 1 + x]));
            EXPECT_LT(i + 2, plte.size());
            d.pixels.push_back(be32(std::string(1, '\0') + plte.substr(i, 3), 0));
        }
    }
    return d;
}

TEST(PngFile, ImagesOfAnyShapeComeBackExactly)
{
    struct Image {
        const char *name;
        int width, height;
        std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row
    };
    std::vector<Image> images = {
        {"one pixel", 1, 1, {0x123456}},
        {"one column of repeated rows", 1, 5, {0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000}},
        {"rows longer than the copy distance", 33000, 3, {}},
        {"a rule under text", 64, 40, {}},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 33000; ++x)
            images[2].pixels.push_back(x < 16500 ? 0xFFFFFF : 0x202020);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            images[3].pixels.push_back(y == 30              ? 0x000000
                                       : y < 10 && x % 5 == 1 ? 0x10101 * static_cast<std::uint32_t>(x)
                                                              : 0xFFFFFF);
    for (const Image &img : images) {
        SCOPED_TRACE(img.name);
        // As QImage holds RGB32: the top byte set, a padded stride.
        const int stride = img.width + 3;
        std::vector<std::uint32_t> words(static_cast<std::size_t>(stride * img.height), 0);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                words[static_cast<std::size_t>(y * stride + x)] =
                    0xFF000000u | img.pixels[static_cast<std::size_t>(y * img.width + x)];
        const Result<std::string> png =
            encodePng({words.data(), img.width, img.height, stride * 4}, 8.0);
        ASSERT_TRUE(png) << png.message();
        const Decoded back = decode(*png);
        EXPECT_EQ(back.width, img.width);
        EXPECT_EQ(back.height, img.height);
        EXPECT_TRUE(back.pixels == img.pixels);
    }
    EXPECT_FALSE(encodePng({}, 8.0));
}

} // namespace
} // namespace orv

#include "platform/pngfile.h"

#include "platform/rundeflate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

int distance(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0}) {
        const int x = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

// Dense numbers for the colours of a page, in the order first seen: an open-addressing table,
// as a page has a few hundred colours and is looked up once per run of pixels.
class ColourIds
{
public:
    std::uint32_t idOf(std::uint32_t rgb)
    {
        const std::uint32_t key = rgb | 0xFF000000u; // never 0, the empty slot
        for (std::size_t at = slot(key);; at = (at + 1) & (keys_.size() - 1)) {
            if (keys_[at] == key)
                return ids_[at];
            if (keys_[at] == 0) {
                keys_[at] = key;
                ids_[at] = static_cast<std::uint32_t>(colours_.size());
                colours_.push_back(rgb);
                if (2 * colours_.size() > keys_.size())
                    grow();
                return static_cast<std::uint32_t>(colours_.size() - 1);
            }
        }
    }
    const std::vector<std::uint32_t> &colours() const { return colours_; }

private:
    std::size_t slot(std::uint32_t key) const
    {
        return static_cast<std::size_t>((key * 2654435761u) >> 8) & (keys_.size() - 1);
    }
    void grow()
    {
        std::vector<std::uint32_t> keys(keys_.size() * 2, 0), ids(keys_.size() * 2, 0);
        std::swap(keys, keys_);
        std::swap(ids, ids_);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0)
                continue;
            std::size_t at = slot(keys[i]);
            while (keys_[at] != 0)
                at = (at + 1) & (keys_.size() - 1);
            keys_[at] = keys[i];
            ids_[at] = ids[i];
        }
    }

    std::vector<std::uint32_t> keys_ = std::vector<std::uint32_t>(1024, 0);
    std::vector<std::uint32_t> ids_ = std::vector<std::uint32_t>(1024, 0);
    std::vector<std::uint32_t> colours_;
};

// How many pixels from p on (of `left`, at least 1) equal p[0]: a page's runs of white are long,
// and are compared eight pixels at a time.
std::size_t runLength(const std::uint32_t *p, std::size_t left)
{
    const std::uint32_t c = p[0];
    std::size_t n = 1;
    for (; n + 8 <= left; n += 8) {
        unsigned differ = 0;
        for (std::size_t k = 0; k < 8; ++k)
            differ |= p[n + k] ^ c;
        if (differ)
            break;
    }
    while (n < left && p[n] == c)
        ++n;
    return n;
}

struct ColourRun {
    std::uint32_t id = 0;
    std::uint32_t length = 0;
};

// A row unlike the one above it, its runs, and how many rows below repeat it.
struct RowRuns {
    std::size_t firstRun = 0;
    std::size_t runs = 0;
    std::size_t repeats = 0;
};

} // namespace

Result<std::string> encodePng(const XrgbPixels &px, double dotsPerMm)
{
    if (!px.data || px.width <= 0 || px.height <= 0 || px.stride < px.width * 4 || px.stride % 4)
        return Status::error("PNG: empty image");
    const auto width = static_cast<std::size_t>(px.width);
    const auto rowAt = [&](int y) { return px.data + static_cast<std::size_t>(y) * (px.stride / 4); };

    // The page as rows of runs of equal pixels, a row equal to the one above counted as a repeat.
    ColourIds ids;
    std::vector<ColourRun> runs;
    std::vector<RowRuns> rows;
    for (int y = 0; y < px.height; ++y) {
        const std::uint32_t *row = rowAt(y);
        if (y > 0 && std::memcmp(row, rowAt(y - 1), width * 4) == 0) {
            ++rows.back().repeats;
            continue;
        }
        rows.push_back({runs.size(), 0, 0});
        for (std::size_t x = 0; x < width;) {
            const std::uint32_t c = row[x];
            const std::size_t n = runLength(row + x, width - x);
            runs.push_back({ids.idOf(c & 0xFFFFFF), static_cast<std::uint32_t>(n)});
            x += n;
        }
        rows.back().runs = runs.size() - rows.back().firstRun;
    }

    // The palette: every colour when there are 256 or fewer, else the 256 most frequent with
    // each other colour drawn in the nearest of them.
    const std::vector<std::uint32_t> &colours = ids.colours();
    std::vector<std::uint64_t> counts(colours.size(), 0);
    for (const RowRuns &r : rows)
        for (std::size_t i = r.firstRun; i < r.firstRun + r.runs; ++i)
            counts[runs[i].id] += std::uint64_t{runs[i].length} * (1 + r.repeats);
    std::vector<std::uint32_t> byCount(colours.size());
    for (std::uint32_t i = 0; i < byCount.size(); ++i)
        byCount[i] = i;
    std::sort(byCount.begin(), byCount.end(), [&](std::uint32_t a, std::uint32_t b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : colours[a] < colours[b];
    });
    const std::size_t kept = std::min<std::size_t>(byCount.size(), 256);
    std::vector<std::uint8_t> index(colours.size(), 0);
    std::string plte;
    for (std::size_t i = 0; i < kept; ++i) {
        const std::uint32_t c = colours[byCount[i]];
        index[byCount[i]] = static_cast<std::uint8_t>(i);
        plte += static_cast<char>(c >> 16);
        plte += static_cast<char>(c >> 8);
        plte += static_cast<char>(c);
    }
    for (std::size_t i = kept; i < byCount.size(); ++i) {
        const std::uint32_t c = colours[byCount[i]];
        std::size_t best = 0;
        for (std::size_t k = 1; k < kept; ++k)
            if (distance(c, colours[byCount[k]]) < distance(c, colours[byCount[best]]))
                best = k;
        index[byCount[i]] = static_cast<std::uint8_t>(best);
    }

    // The image data: each row a filter byte (none) and the palette indexes.
    RunDeflater deflater(width + 1);
    std::vector<ByteRun> bytes;
    for (const RowRuns &r : rows) {
        bytes.assign(1, ByteRun{0, 1});
        for (std::size_t i = r.firstRun; i < r.firstRun + r.runs; ++i)
            bytes.push_back({index[runs[i].id], runs[i].length});
        deflater.addRow(bytes.data(), bytes.size());
        deflater.repeatRow(r.repeats);
    }
    const std::string idat = deflater.finish();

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

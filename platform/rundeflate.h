#pragma once

// A zlib stream (RFC 1950 around one dynamic-Huffman deflate block, RFC 1951) of data given row by
// row as runs of equal bytes, for page images: most of a page is blank or repeats the row above,
// and a written row is long runs of white with short runs of text between them. Each run becomes
// one literal and copies of the byte before it; a repeated row becomes copies of the row above.
// No search for matches is made, so the cost follows the number of runs rather than of bytes,
// and on such images the output is within a few per cent of zlib's fastest level. Any inflater
// reads it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv
{

struct ByteRun {
    std::uint8_t value = 0;
    std::uint32_t length = 0;
};

class RunDeflater
{
public:
    // Rows of `rowBytes` bytes each (at least 1).
    explicit RunDeflater(std::size_t rowBytes);

    // The next row, as runs whose lengths add up to rowBytes.
    void addRow(const ByteRun *runs, std::size_t count);
    // The last row added, `times` more times.
    void repeatRow(std::size_t times);
    // The whole stream: header, the block, the Adler-32 of the data. Ends this deflater.
    std::string finish();

private:
    void copies(std::uint32_t length, std::uint32_t distance);
    void addRuns(const ByteRun *runs, std::size_t count);

    std::size_t rowBytes_;
    std::vector<ByteRun> lastRow_;
    std::uint32_t lastRowAdler_ = 1;
    std::uint32_t adler_ = 1;
    std::uint8_t lastByte_ = 0; // the last byte of the data so far, once there is one
    // A literal byte (below 256), or kMatch | length << 15 | (distance - 1).
    std::vector<std::uint32_t> tokens_;
};

} // namespace orv

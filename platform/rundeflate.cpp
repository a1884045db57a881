#include "platform/rundeflate.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

#include <zlib.h>

namespace orv
{

namespace
{

constexpr std::uint32_t kMatch = 1u << 31;
constexpr std::uint32_t kMaxCopy = 258;
constexpr std::uint32_t kMaxDistance = 32768;
constexpr std::uint32_t kAdlerBase = 65521;
constexpr int kEndOfBlock = 256;

// The length and distance codes of RFC 1951 (3.2.5): first value and extra bits of each.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,
                                                         4, 4, 5, 5, 6, 6, 7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code lengths of the code-length code are written.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// The length code (0..28) of every copy length 0..258, 3 and up being valid.
const std::array<std::uint8_t, 259> kLengthCodes = [] {
    std::array<std::uint8_t, 259> codes{};
    for (std::size_t length = 3, code = 0; length <= kMaxCopy; ++length) {
        while (code + 1 < kLengthBase.size() && kLengthBase[code + 1] <= length)
            ++code;
        codes[length] = static_cast<std::uint8_t>(code);
    }
    return codes;
}();

std::size_t distanceCode(std::uint32_t distance)
{
    if (distance <= 4)
        return distance - 1;
    // Two codes for each power of two above 4, told apart by the next bit.
    const std::uint32_t d = distance - 1;
    int top = 31;
    while (!(d >> top))
        --top;
    return static_cast<std::size_t>(2 * top) + (d >> (top - 1) & 1);
}

// The Adler-32 `adler` continued over the runs' bytes: n bytes v add n*v to the sum a, and to
// the sum b n times the old a plus v*(1 + 2 + ... + n).
std::uint32_t adlerOfRuns(std::uint32_t adler, const ByteRun *runs, std::size_t count)
{
    std::uint64_t a = adler & 0xFFFF, b = adler >> 16;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t n = runs[i].length, v = runs[i].value;
        b = (b + n % kAdlerBase * a + v * (n * (n + 1) / 2 % kAdlerBase)) % kAdlerBase;
        a = (a + n % kAdlerBase * v) % kAdlerBase;
    }
    return static_cast<std::uint32_t>(b << 16 | a);
}

// Huffman code lengths for the symbol frequencies, none longer than maxBits; 0 for an unused
// symbol. Two symbols at least get a code, as a code of one is incomplete and not every
// inflater takes it. Frequencies are halved until the longest code fits.
std::vector<std::uint8_t> codeLengths(std::vector<std::uint32_t> freq, int maxBits)
{
    const std::size_t n = freq.size();
    std::size_t used = static_cast<std::size_t>(
        std::count_if(freq.begin(), freq.end(), [](std::uint32_t f) { return f > 0; }));
    for (std::size_t s = 0; used < 2 && s < n; ++s)
        if (freq[s] == 0) {
            freq[s] = 1;
            ++used;
        }
    for (;;) {
        using Node = std::pair<std::uint64_t, std::size_t>; // weight, node
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
        std::vector<std::size_t> parent(2 * n, 0);
        for (std::size_t s = 0; s < n; ++s)
            if (freq[s] > 0)
                heap.push({freq[s], s});
        std::size_t next = n;
        while (heap.size() > 1) {
            const Node a = heap.top();
            heap.pop();
            const Node b = heap.top();
            heap.pop();
            parent[a.second] = parent[b.second] = next;
            heap.push({a.first + b.first, next++});
        }
        const std::size_t root = next - 1;
        std::vector<std::uint8_t> lengths(n, 0);
        int longest = 0;
        for (std::size_t s = 0; s < n; ++s) {
            if (freq[s] == 0)
                continue;
            int depth = 0;
            for (std::size_t at = s; at != root; at = parent[at])
                ++depth;
            lengths[s] = static_cast<std::uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= maxBits)
            return lengths;
        for (std::uint32_t &f : freq)
            if (f > 0)
                f = (f + 1) / 2;
    }
}

// The canonical codes of the lengths (RFC 1951 3.2.2), bit-reversed as deflate sends them.
std::vector<std::uint16_t> canonicalCodes(const std::vector<std::uint8_t> &lengths)
{
    std::array<int, 16> count{};
    for (std::uint8_t l : lengths)
        ++count[l];
    count[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[static_cast<std::size_t>(bits - 1)]) << 1;
        next[static_cast<std::size_t>(bits)] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int len = lengths[s];
        if (len == 0)
            continue;
        int c = next[static_cast<std::size_t>(len)]++, reversed = 0;
        for (int i = 0; i < len; ++i, c >>= 1)
            reversed = reversed << 1 | (c & 1);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
    return codes;
}

// Bits written least significant first, as deflate packs them.
class BitWriter
{
public:
    explicit BitWriter(std::string &out) : out_(out) {}
    void put(std::uint32_t bits, int count)
    {
        acc_ |= std::uint64_t{bits} << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const char b[4] = {static_cast<char>(acc_), static_cast<char>(acc_ >> 8),
                               static_cast<char>(acc_ >> 16), static_cast<char>(acc_ >> 24)};
            out_.append(b, 4);
            acc_ >>= 32;
            filled_ -= 32;
        }
    }
    void flush()
    {
        for (; filled_ > 0; filled_ -= 8, acc_ >>= 8)
            out_ += static_cast<char>(acc_);
        filled_ = 0;
    }

private:
    std::string &out_;
    std::uint64_t acc_ = 0;
    int filled_ = 0;
};

struct Code {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> codes;
    void put(BitWriter &w, std::size_t symbol) const { w.put(codes[symbol], lengths[symbol]); }
};

Code codeFor(const std::vector<std::uint32_t> &freq, int maxBits)
{
    Code c;
    c.lengths = codeLengths(freq, maxBits);
    c.codes = canonicalCodes(c.lengths);
    return c;
}

} // namespace

RunDeflater::RunDeflater(std::size_t rowBytes) : rowBytes_(std::max<std::size_t>(rowBytes, 1)) {}

void RunDeflater::copies(std::uint32_t length, std::uint32_t distance)
{
    // Pieces of at most 258 bytes; none left shorter than 3, the shortest copy.
    while (length >= 3) {
        std::uint32_t take = std::min(length, kMaxCopy);
        if (length - take > 0 && length - take < 3)
            take = length - 3;
        tokens_.push_back(kMatch | take << 15 | (distance - 1));
        length -= take;
    }
}

void RunDeflater::addRuns(const ByteRun *runs, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const ByteRun &r = runs[i];
        if (r.length == 0)
            continue;
        std::uint32_t rest = r.length;
        if (tokens_.empty() || lastByte_ != r.value) {
            tokens_.push_back(r.value);
            --rest;
        }
        if (rest >= 3)
            copies(rest, 1);
        else
            tokens_.insert(tokens_.end(), rest, r.value);
        lastByte_ = r.value;
    }
}

void RunDeflater::addRow(const ByteRun *runs, std::size_t count)
{
    addRuns(runs, count);
    lastRow_.assign(runs, runs + count);
    lastRowAdler_ = adlerOfRuns(1, runs, count);
    adler_ = static_cast<std::uint32_t>(
        adler32_combine(adler_, lastRowAdler_, static_cast<z_off_t>(rowBytes_)));
}

void RunDeflater::repeatRow(std::size_t times)
{
    if (lastRow_.empty() || times == 0)
        return;
    const std::uint64_t total = static_cast<std::uint64_t>(rowBytes_) * times;
    if (rowBytes_ <= kMaxDistance && total >= 3 && total <= 0xFFFFFFFFu)
        copies(static_cast<std::uint32_t>(total), static_cast<std::uint32_t>(rowBytes_));
    else
        for (std::size_t i = 0; i < times; ++i)
            addRuns(lastRow_.data(), lastRow_.size());
    for (std::size_t i = 0; i < times; ++i)
        adler_ = static_cast<std::uint32_t>(
            adler32_combine(adler_, lastRowAdler_, static_cast<z_off_t>(rowBytes_)));
}

std::string RunDeflater::finish()
{
    tokens_.push_back(kEndOfBlock);
    std::vector<std::uint32_t> litFreq(286, 0), distFreq(30, 0);
    for (std::uint32_t t : tokens_) {
        if (t & kMatch) {
            ++litFreq[257 + kLengthCodes[t >> 15 & 0x1FF]];
            ++distFreq[distanceCode((t & 0x7FFF) + 1)];
        } else {
            ++litFreq[t];
        }
    }
    const Code lit = codeFor(litFreq, 15), dist = codeFor(distFreq, 15);
    std::size_t nLit = 286, nDist = 30;
    while (nLit > 257 && lit.lengths[nLit - 1] == 0)
        --nLit;
    while (nDist > 1 && dist.lengths[nDist - 1] == 0)
        --nDist;
    // Both codes' lengths, each sent as a symbol of the code-length code (no repeat symbols).
    std::vector<std::uint8_t> lengths(lit.lengths.begin(),
                                      lit.lengths.begin() + static_cast<std::ptrdiff_t>(nLit));
    lengths.insert(lengths.end(), dist.lengths.begin(),
                   dist.lengths.begin() + static_cast<std::ptrdiff_t>(nDist));
    std::vector<std::uint32_t> lenFreq(19, 0);
    for (std::uint8_t l : lengths)
        ++lenFreq[l];
    const Code len = codeFor(lenFreq, 7);
    std::size_t nLen = 19;
    while (nLen > 4 && len.lengths[kCodeLengthOrder[nLen - 1]] == 0)
        --nLen;

    std::string out;
    out.reserve(tokens_.size() + 1024);
    out += '\x78'; // deflate, 32 KiB window
    out += '\x01'; // no dictionary; the check bits
    BitWriter w(out);
    w.put(1, 1); // the last block
    w.put(2, 2); // dynamic Huffman codes
    w.put(static_cast<std::uint32_t>(nLit - 257), 5);
    w.put(static_cast<std::uint32_t>(nDist - 1), 5);
    w.put(static_cast<std::uint32_t>(nLen - 4), 4);
    for (std::size_t i = 0; i < nLen; ++i)
        w.put(len.lengths[kCodeLengthOrder[i]], 3);
    for (std::uint8_t l : lengths)
        len.put(w, l);
    for (std::uint32_t t : tokens_) {
        if (!(t & kMatch)) {
            lit.put(w, t);
            continue;
        }
        const std::uint32_t length = t >> 15 & 0x1FF, distance = (t & 0x7FFF) + 1;
        const std::size_t lc = kLengthCodes[length];
        lit.put(w, 257 + lc);
        if (kLengthExtra[lc])
            w.put(length - kLengthBase[lc], kLengthExtra[lc]);
        const std::size_t dc = distanceCode(distance);
        dist.put(w, dc);
        if (kDistanceExtra[dc])
            w.put(distance - kDistanceBase[dc], kDistanceExtra[dc]);
    }
    w.flush();
    for (int shift : {24, 16, 8, 0})
        out += static_cast<char>(adler_ >> shift);
    tokens_.clear();
    return out;
}

} // namespace orv

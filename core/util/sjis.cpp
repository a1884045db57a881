#include "core/util/sjis.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace orv {
namespace {

// iconv descriptors are not shareable across threads: each thread keeps one descriptor per
// direction for the life of the thread (opening one costs far more than a short conversion),
// and every conversion starts from the initial state.
class Iconv {
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; on an invalid sequence either fails or (lenient) emits the
    // replacement and skips a byte; lenient, an incomplete character at the end is dropped.
    std::optional<std::string> run(std::string_view in, bool lenient, std::string_view replacement)
    {
        if (!valid())
            return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char buf[1024];
        char *src = const_cast<char *>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char *dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, dst - buf);
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                if (!lenient)
                    return std::nullopt;
                // A character cut short by the end of the text: its valid part is the text.
                if (errno == EINVAL)
                    break;
                out.append(replacement);
                ++src;
                --srcLeft;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t m_cd;
};

Iconv &toUtf8()
{
    thread_local Iconv cd("UTF-8", "CP932");
    return cd;
}

Iconv &toSjis()
{
    thread_local Iconv cd("CP932", "UTF-8");
    return cd;
}

} // namespace

std::string sjisToUtf8(std::string_view sjisText)
{
    if (sjisText.empty())
        return {};
    auto r = toUtf8().run(sjisText, true, "\xEF\xBF\xBD");
    return r ? *r : std::string();
}

std::optional<std::string> sjisToUtf8Strict(std::string_view sjisText)
{
    if (sjisText.empty())
        return std::string();
    return toUtf8().run(sjisText, false, {});
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > bytes.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::optional<std::string> utf8ToSjis(std::string_view utf8)
{
    return toSjis().run(utf8, false, {});
}

std::string sjis(std::string_view utf8)
{
    auto r = utf8ToSjis(utf8);
    return r ? *r : std::string();
}

std::string CutBytes(std::string_view text, std::size_t maxBytes)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
}

std::string_view trimView(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::string NoSpaces(std::string_view text)
{
    std::string_view t = trimView(text);
    std::string out;
    for (std::size_t i = 0; i < t.size();) {
        unsigned char b = static_cast<unsigned char>(t[i]);
        if (IsLeadByte(b) && i + 1 < t.size()) {
            // Full-width blank is 0x81 0x40 in CP932.
            if (!(b == 0x81 && static_cast<unsigned char>(t[i + 1]) == 0x40))
                out.append(t.substr(i, 2));
            i += 2;
        } else {
            if (b != ' ')
                out.push_back(t[i]);
            ++i;
        }
    }
    return out;
}

} // namespace orv

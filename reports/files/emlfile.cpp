#include "reports/files/emlfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace orv::reports
{

namespace
{

constexpr const char *kCrlf = "\r\n";

std::size_t charLength(unsigned char lead)
{
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

// Header lines stay within 78 characters (RFC 5322).
constexpr std::size_t kMaxLine = 78;

// "=?UTF-8?B?...?=" words of at most 68 characters, never splitting a character, folded: after
// "Subject: " or ' name="' a word still ends within 78 characters.
std::string encodedWords(const std::string &text)
{
    constexpr std::size_t kMaxBytes = 42; // 56 base64 characters
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size()) {
            const std::size_t len = charLength(static_cast<unsigned char>(text[end]));
            if (end + len - i > kMaxBytes)
                break;
            end += len;
        }
        if (end == i)
            end = std::min(text.size(), i + kMaxBytes);
        if (!out.empty())
            out += std::string(kCrlf) + " ";
        out += "=?UTF-8?B?" + base64(text.substr(i, end - i), 0) + "?=";
        i = end;
    }
    return out;
}

// A character as an RFC 2231 value writes it: letters, digits and a few marks as they are,
// every other byte escaped.
std::string extChar(const std::string &utf8Char)
{
    std::string out;
    for (unsigned char c : utf8Char) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The parameter `name` with an RFC 2231 UTF-8 value, as header continuation lines (each begins
// with a blank; all but the last end in ";"). A value too long for one line is cut into
// numbered sections ("name*0*=UTF-8''…;", "name*1*=…"), never within a character, each line
// within 78 characters.
std::string extParameter(const std::string &name, const std::string &text)
{
    std::vector<std::string> chars; // the value's characters, escaped
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len =
            std::min(charLength(static_cast<unsigned char>(text[i])), text.size() - i);
        chars.push_back(extChar(text.substr(i, len)));
        i += len;
    }
    std::string whole = "UTF-8''";
    for (const std::string &c : chars)
        whole += c;
    if (1 + name.size() + 2 + whole.size() <= kMaxLine)
        return " " + name + "*=" + whole;
    std::string out;
    std::size_t next = 0;
    for (int section = 0; next < chars.size(); ++section) {
        const std::string head = " " + name + "*" + std::to_string(section) + "*=";
        std::string value = section == 0 ? "UTF-8''" : "";
        // Room for the value and the ";" that ends every line but the last.
        while (next < chars.size() && head.size() + value.size() + chars[next].size() + 1 <= kMaxLine)
            value += chars[next++];
        if (!out.empty())
            out += std::string(";") + kCrlf;
        out += head + value;
    }
    return out;
}

std::string crlfLines(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the "\n" that follows makes the line end
        if (text[i] == '\n' || text[i] == '\r')
            out += kCrlf;
        else
            out += text[i];
    }
    return out;
}

// A boundary that base64 text cannot contain ("=_"), the same for the same message.
std::string boundaryOf(const EmlMessage &m)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const std::string *s : {&m.to, &m.subject, &m.body, &m.attachmentName, &m.attachment})
        for (unsigned char c : *s)
            h = (h ^ c) * 1099511628211ull;
    char buf[40];
    std::snprintf(buf, sizeof buf, "=_orvane2_%016llx", static_cast<unsigned long long>(h));
    return buf;
}

} // namespace

std::string base64(const std::string &bytes, std::size_t lineLength)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t col = 0;
    auto put = [&](char c) {
        out += c;
        if (lineLength && ++col == lineLength) {
            out += kCrlf;
            col = 0;
        }
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2)
            v |= static_cast<unsigned char>(bytes[i + 2]);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
        put(n > 2 ? kAlphabet[v & 63] : '=');
    }
    if (lineLength && col != 0)
        out += kCrlf;
    return out;
}

std::string emlText(const EmlMessage &m)
{
    const std::string b = boundaryOf(m);
    std::string t;
    auto line = [&t](const std::string &s) { t += s + kCrlf; };
    line("To: " + m.to);
    line("Subject: " + encodedWords(m.subject));
    line("Date: " + m.date);
    line("MIME-Version: 1.0");
    line("X-Unsent: 1");
    line("Content-Type: multipart/mixed;");
    line(" boundary=\"" + b + "\"");
    line("");
    line("This is a multi-part message in MIME format.");
    line("");
    line("--" + b);
    line("Content-Type: text/plain; charset=UTF-8");
    line("Content-Transfer-Encoding: base64");
    line("");
    t += base64(crlfLines(m.body));
    line("");
    line("--" + b);
    // The name as RFC 2231 says, and as encoded words for mail programs that read only those.
    line("Content-Type: " + m.attachmentType + ";");
    line(" name=\"" + encodedWords(m.attachmentName) + "\"");
    line("Content-Transfer-Encoding: base64");
    line("Content-Disposition: attachment;");
    line(extParameter("filename", m.attachmentName));
    line("");
    t += base64(m.attachment);
    line("");
    line("--" + b + "--");
    return t;
}

std::string rfc5322Date(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long off = tm.tm_gmtoff / 60;
    const long a = off < 0 ? -off : off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, off < 0 ? '-' : '+', a / 60, a % 60);
    return buf;
}

} // namespace orv::reports

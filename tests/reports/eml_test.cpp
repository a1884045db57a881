// Mail messages as files: the bytes of one message (date given), its line structure, and the
// encoded words of a long Japanese subject.

#include "golden.h"
#include "reports/files/emlfile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>

namespace orv::reports
{
namespace
{

EmlMessage sample()
{
    EmlMessage m;
    m.to = "ichiro@example.jp";
    m.subject = "令和8年4月分 給与明細書";
    m.body = "各位\n\n  今月の給与明細書を送ります。\r\n以上";
    m.date = "Sun, 13 Dec 2026 09:30:00 +0900";
    m.attachmentName = "給与08-04[月給　一郎] (2).jpg";
    m.attachmentType = "image/jpeg";
    for (int i = 0; i < 200; ++i)
        m.attachment += static_cast<char>(i * 7);
    return m;
}

std::string fromBase64(const std::string &text)
{
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int n = 0;
    for (char c : text) {
        const std::size_t v = kAlphabet.find(c);
        if (v == std::string::npos)
            break; // padding
        bits = (bits << 6) | static_cast<unsigned>(v);
        n += 6;
        if (n >= 8) {
            n -= 8;
            out += static_cast<char>((bits >> n) & 0xFF);
        }
    }
    return out;
}

// Every line ends in CRLF, no bare CR or LF; header lines stay within 78 characters and body
// lines within 76.
void expectShortLines(const std::string &text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "unterminated line at " << start;
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_LE(line.size(), 78u) << line;
        start = end + 2;
    }
}

TEST(Eml, MessageBytes)
{
    const std::string text = emlText(sample());
    test::expectGolden("slip_mail.eml", text);
    EXPECT_EQ(text, emlText(sample())); // the same bytes every time

    expectShortLines(text);
}

TEST(Eml, LongAttachmentNameInRfc2231SectionsAndEncodedWords)
{
    EmlMessage m = sample();
    m.attachmentName = "令和8年12月分給与[長谷川　左衛門之助丸] (12).jpg"; // 123 escaped
    const std::string text = emlText(m);
    expectShortLines(text);
    const std::size_t at = text.find("Content-Disposition: attachment;\r\n");
    ASSERT_NE(at, std::string::npos);
    const std::string params = text.substr(at, text.find("\r\n\r\n", at) - at);
    // Sections 0, 1, … each line ending in ";" but the last, the charset on the first only;
    // together the escaped name, cut between characters (never inside a %XX triple).
    std::string joined;
    std::istringstream in(params.substr(params.find("\r\n") + 2));
    int section = 0;
    for (std::string line; std::getline(in, line); ++section) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string head = " filename*" + std::to_string(section) + "*=";
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        std::string value = line.substr(head.size());
        if (in.peek() != EOF) {
            ASSERT_EQ(value.back(), ';') << line;
            value.pop_back();
        }
        EXPECT_EQ(value.rfind("UTF-8''", 0) == 0, section == 0) << line;
        // A section starts with a whole character: a plain one or the escape of a lead byte.
        const std::size_t body = section == 0 ? 7 : 0;
        if (value.size() > body + 2 && value[body] == '%') {
            const int lead = std::stoi(value.substr(body + 1, 2), nullptr, 16);
            EXPECT_TRUE(lead < 0x80 || lead >= 0xC0) << line;
        }
        joined += value;
    }
    EXPECT_GE(section, 2);
    std::string escaped = "UTF-8''";
    for (unsigned char c : m.attachmentName) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        escaped += std::isalnum(c) || c == '.' || c == '-' ? std::string(1, static_cast<char>(c))
                                                           : std::string(hex);
    }
    EXPECT_EQ(joined, escaped);
    // And in Content-Type as encoded words, for mail programs that know no RFC 2231.
    const std::size_t type = text.find("Content-Type: image/jpeg;\r\n name=\"=?UTF-8?B?");
    ASSERT_NE(type, std::string::npos) << text;
    std::string words = text.substr(type, text.find("\r\nContent-Transfer", type) - type);
    std::string decoded;
    int count = 0;
    for (std::size_t w = words.find("=?UTF-8?B?"); w != std::string::npos;
         w = words.find("=?UTF-8?B?", w + 1), ++count) {
        const std::size_t end = words.find("?=", w + 10);
        const std::string word = fromBase64(words.substr(w + 10, end - w - 10));
        // Each word holds whole characters: it neither starts nor ends inside one.
        ASSERT_FALSE(word.empty());
        EXPECT_NE(static_cast<unsigned char>(word.front()) & 0xC0, 0x80);
        decoded += word;
    }
    EXPECT_GE(count, 2);
    EXPECT_EQ(decoded, m.attachmentName);
}

TEST(Eml, LongSubjectFoldsWithoutSplittingACharacter)
{
    EmlMessage m = sample();
    m.subject.clear();
    for (int i = 0; i < 40; ++i)
        m.subject += "賞";
    const std::string text = emlText(m);
    const std::size_t s = text.find("Subject: ");
    const std::string header = text.substr(s, text.find("\r\nDate:") - s);
    // 120 bytes in words of at most 42 bytes (14 characters): 3 words, folded, the first line
    // 77 characters.
    EXPECT_EQ(header, "Subject: =?UTF-8?B?" + base64(std::string(m.subject, 0, 42), 0) +
                          "?=\r\n =?UTF-8?B?" + base64(std::string(m.subject, 42, 42), 0) +
                          "?=\r\n =?UTF-8?B?" + base64(std::string(m.subject, 84), 0) + "?=");
    expectShortLines(text);
}

TEST(Eml, Base64)
{
    const struct {
        std::string in, out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(base64(c.in, 0), c.out);
    }
    // 57 bytes make one full line of 76 characters.
    EXPECT_EQ(base64(std::string(58, 'a')).find("\r\n"), 76u);
}

} // namespace
} // namespace orv::reports

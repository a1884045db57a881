#pragma once

// Mail messages as files (.eml, RFC 5322 with MIME): any mail program opens one as a message to
// send. Written by hand because the format is small and its bytes must not depend on a library.

#include <ctime>
#include <string>

namespace orv::reports
{

struct EmlMessage {
    std::string to;             // one address (checked by the caller)
    std::string subject;        // UTF-8
    std::string body;           // UTF-8, "\n" or "\r\n" line breaks
    std::string date;           // an RFC 5322 date-time ("Sun, 13 Dec 2026 09:30:00 +0900")
    std::string attachmentName; // UTF-8 file name
    std::string attachmentType; // "image/jpeg"
    std::string attachment;     // the file's bytes
};

// The message: To, Subject (RFC 2047 encoded words of UTF-8, folded), Date, MIME-Version and
// "X-Unsent: 1" (opened as a draft), then a multipart/mixed body of the text (UTF-8, base64)
// and the attachment (base64): its name in Content-Disposition per RFC 2231, cut into numbered
// sections when long, and in Content-Type as RFC 2047 encoded words for older mail programs.
// No From: the mail program adds the sender's own. CRLF line ends, no header line over 78
// characters and no body line over 76; the same input gives the same bytes.
std::string emlText(const EmlMessage &message);

// `t` as an RFC 5322 date-time in the local time zone.
std::string rfc5322Date(std::time_t t);

// Base64 of `bytes`, in lines of `lineLength` characters (0: one line) ended by CRLF.
std::string base64(const std::string &bytes, std::size_t lineLength = 76);

} // namespace orv::reports

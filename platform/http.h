#pragma once

#include "core/util/status.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orv
{

// Download limits and hooks of one HTTPS request.
struct HttpOptions {
    long connectTimeoutSeconds = 15;
    long totalTimeoutSeconds = 300;
    std::uint64_t maxBytes = 16u << 20; // a larger answer is refused, not cut
    // A site that accepts the connection and then sends less than lowSpeedBytes a second for
    // lowSpeedSeconds is given up (a server that never answers would else hold the request
    // for the whole total time).
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    // Called as data arrives: bytes received and the expected total (0 unknown). Returning
    // false cancels the transfer.
    std::function<bool(std::uint64_t received, std::uint64_t total)> progress;
};

// The outcome of a request: the body on success, else a status naming the address and what
// failed (the connection, the certificate, the answer's code or size, a cancel).
struct HttpResult {
    Status status;
    std::string body;
    bool cancelled = false;
};

// GET over HTTPS only: an http:// address, and a redirect to anything but https://, is refused.
// Certificates and host names are checked against the system's CA store; the file named by the
// environment variable ORVANE2_CA_FILE (for tests) is trusted in addition. An answer other than
// 200 is an error.
HttpResult httpsGet(const std::string &url, const HttpOptions &options = {});

// Percent-encodes every byte but the unreserved ones (RFC 3986: ALPHA DIGIT - . _ ~).
std::string percentEncode(const std::string &text);

} // namespace orv

#include "platform/http.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace orv
{
namespace
{

struct Transfer {
    const HttpOptions *options;
    std::string body;
    bool tooLarge = false;
    bool cancelled = false;
};

std::size_t onData(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->options->maxBytes) {
        t->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if (total > 0 && static_cast<std::uint64_t>(total) > t->options->maxBytes) {
        t->tooLarge = true;
        return 1;
    }
    if (t->options->progress &&
        !t->options->progress(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total))) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

bool isHttps(const std::string &url)
{
    return url.size() > 8 && (url.compare(0, 8, "https://") == 0 || url.compare(0, 8, "HTTPS://") == 0);
}

} // namespace

std::string percentEncode(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

HttpResult httpsGet(const std::string &url, const HttpOptions &options)
{
    HttpResult r;
    if (!isHttps(url)) {
        r.status = Status::error(url + ": only https:// addresses are fetched");
        return r;
    }
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        r.status = Status::error(url + ": the HTTP library could not start");
        return r;
    }
    Transfer t{&options, {}, false, false};
    char errbuf[CURL_ERROR_SIZE] = {};
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // HTTPS for the first request and every redirect: nothing is ever fetched in the clear.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char *ca = std::getenv("ORVANE2_CA_FILE"); ca && *ca) {
        // The test CA is trusted in addition to the system's store, never instead of checks.
        curl_easy_setopt(c, CURLOPT_CAINFO, ca);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "orvane2");

    const CURLcode code = curl_easy_perform(c);
    long httpCode = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &httpCode);
    if (t.cancelled) {
        r.cancelled = true;
        r.status = Status::error(url + ": cancelled");
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.status = Status::error(url + ": the answer is larger than " +
                                 std::to_string(options.maxBytes) + " bytes");
    } else if (code != CURLE_OK) {
        r.status = Status::error(url + ": " + (errbuf[0] ? errbuf : curl_easy_strerror(code)));
    } else if (httpCode != 200) {
        r.status = Status::error(url + ": the server answered " + std::to_string(httpCode));
    } else {
        r.body = std::move(t.body);
    }
    return r;
}

} // namespace orv

// One HTTP or HTTPS GET whose body is read as a stream: the connection lives as long as the object and is
// driven only while the caller reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

struct HttpGetOptions {
    std::string userAgent;
    long connectTimeoutSeconds = 15;
    // The transfer fails when it moves fewer than lowSpeedBytes a second for lowSpeedSeconds; time the
    // caller spends between reads does not count.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    long maxRedirects = 5;
    // Asks every cache on the way for a fresh copy.
    bool noCache = true;
};

class HttpGet {
public:
    HttpGet(std::string url, HttpGetOptions options);
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // Refuses every scheme but http and https before anything is sent, then sends the request and waits until
    // the final response's headers have come. False, with the reason in error, when no such headers came, for
    // an HTTP error status (400 and above), a redirect without a Location, a 304 (no request is conditional)
    // and on a second call. A failure after the headers shows in read().
    bool open();
    // Up to count bytes of the body, waiting for some when none are buffered; 0 at its end; -1 when the
    // transfer failed, also after part of the body was read, so a cut-off body never passes for a whole one.
    std::int64_t read(void* buffer, std::size_t count);

    // The final response's status, 0 before one came.
    long status() const;
    const std::string& error() const;
    // libcurl's code for a transfer that failed (CURLcode), 0 while none has.
    int errorCode() const;

    // True for a URL this class will fetch: the scheme http or https (any case) and no control characters.
    static bool isAllowedUrl(std::string_view url);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat

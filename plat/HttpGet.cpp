// HTTP GET over the libcurl multi interface, pumped from read() so that the caller's thread does the work.
#include "plat/HttpGet.h"

#include "plat/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

// Body bytes buffered before the transfer is paused until the caller has read them.
constexpr std::size_t kBufferLimit = std::size_t{64} * 1024;
constexpr int kPollMs = 1000;

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct HttpGet::Impl {
    std::string url;
    HttpGetOptions options;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::vector<char> body;
    std::size_t bodyRead = 0;
    bool paused = false;
    bool opened = false;
    // open() succeeded: the body may be read.
    bool readable = false;
    bool headersDone = false;
    bool sawLocation = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    long status = 0;
    std::string error;

    ~Impl() {
        if (easy != nullptr) {
            if (multi != nullptr) {
                curl_multi_remove_handle(multi, easy);
            }
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
        curl_slist_free_all(headers);
    }

    std::size_t buffered() const { return body.size() - bodyRead; }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        Impl& impl = *static_cast<Impl*>(self);
        // The caller reads slower than the network delivers: hold the data in curl until it catches up.
        if (impl.buffered() >= kBufferLimit) {
            impl.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (impl.bodyRead == impl.body.size()) {
            impl.body.clear();
            impl.bodyRead = 0;
        }
        impl.body.insert(impl.body.end(), data, data + size * count);
        return size * count;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        Impl& impl = *static_cast<Impl*>(self);
        const std::string_view line(data, size * count);
        if (line.substr(0, 5) == "HTTP/") {
            impl.sawLocation = false;
        } else if (fs::equalsIgnoringAsciiCase(line.substr(0, 9), "location:")) {
            // curl follows no blank Location, so such a redirect is the final response.
            impl.sawLocation = line.find_first_not_of(" \t\r\n", 9) != std::string_view::npos;
        } else if (line == "\r\n" || line == "\n") {
            // The end of one response's headers; after an informational response or a redirect that is
            // followed, another response comes.
            long code = 0;
            curl_easy_getinfo(impl.easy, CURLINFO_RESPONSE_CODE, &code);
            const bool followed = code >= 300 && code < 400 && impl.sawLocation;
            if (code >= 200 && !followed) {
                impl.status = code;
                impl.headersDone = true;
            }
        }
        return size * count;
    }

    bool fail(std::string text) {
        error = std::move(text);
        return false;
    }

    bool setUp() {
        initialiseCurl();
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (multi == nullptr || easy == nullptr) {
            return fail("cannot start an HTTP transfer");
        }
        if (options.noCache) {
            for (const char* header : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
                curl_slist* more = curl_slist_append(headers, header);
                if (more == nullptr) {
                    return fail("out of memory");
                }
                headers = more;
            }
        }
        CURLcode set = CURLE_OK;
        const auto option = [&](CURLoption name, auto value) {
            if (set == CURLE_OK) {
                set = curl_easy_setopt(easy, name, value);
            }
        };
        option(CURLOPT_URL, url.c_str());
        option(CURLOPT_PROTOCOLS_STR, "http,https");
        option(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        option(CURLOPT_FOLLOWLOCATION, 1L);
        option(CURLOPT_MAXREDIRS, options.maxRedirects);
        option(CURLOPT_SSL_VERIFYPEER, 1L);
        option(CURLOPT_SSL_VERIFYHOST, 2L);
        option(CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        option(CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
        option(CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
        option(CURLOPT_USERAGENT, options.userAgent.c_str());
        option(CURLOPT_HTTPHEADER, headers);
        option(CURLOPT_FAILONERROR, 1L);
        // Time-outs by signal would hit whatever thread is running; the game reads URLs off the main thread.
        option(CURLOPT_NOSIGNAL, 1L);
        option(CURLOPT_ERRORBUFFER, errorBuffer);
        option(CURLOPT_WRITEFUNCTION, &Impl::onBody);
        option(CURLOPT_WRITEDATA, this);
        option(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        option(CURLOPT_HEADERDATA, this);
        if (set != CURLE_OK) {
            return fail(std::string("cannot set up the HTTP transfer: ") + curl_easy_strerror(set));
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            return fail("cannot start an HTTP transfer");
        }
        return true;
    }

    // Moves the transfer on once, waiting up to kPollMs for the network when it has nothing to do. curl's
    // connect and low-speed time-outs end a transfer that stalls, so loops over this end too.
    void pump() {
        int running = 0;
        CURLMcode code = curl_multi_perform(multi, &running);
        if (code == CURLM_OK && running > 0 && !paused) {
            code = curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
            if (code == CURLM_OK) {
                code = curl_multi_perform(multi, &running);
            }
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                done = true;
                result = message->data.result;
            }
        }
        if (code != CURLM_OK && !done) {
            done = true;
            result = CURLE_FAILED_INIT;
            error = curl_multi_strerror(code);
        }
        if (done && result != CURLE_OK && error.empty()) {
            error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        }
    }

    void resume() {
        if (paused) {
            paused = false;
            // The held data arrives through onBody before this returns, and may pause again.
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
    }
};

HttpGet::HttpGet(std::string url, HttpGetOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->url = std::move(url);
    m_impl->options = std::move(options);
}

HttpGet::~HttpGet() = default;

bool HttpGet::isAllowedUrl(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view scheme = url.substr(0, schemeEnd);
    if (!fs::equalsIgnoringAsciiCase(scheme, "http") && !fs::equalsIgnoringAsciiCase(scheme, "https")) {
        return false;
    }
    // Control characters have no place in a URL; CR and LF would let it write request headers.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool HttpGet::open() {
    Impl& impl = *m_impl;
    if (impl.opened) {
        return impl.fail("the request was opened before");
    }
    impl.opened = true;
    if (!isAllowedUrl(impl.url)) {
        return impl.fail("only http and https URLs are fetched");
    }
    if (!impl.setUp()) {
        impl.done = true;
        return false;
    }
    while (!impl.done && !impl.headersDone) {
        impl.pump();
    }
    if (!impl.headersDone) {
        return impl.fail(impl.error.empty() ? "no response came" : impl.error);
    }
    // Good headers open the stream even when the transfer has failed since (a short body can arrive with
    // the close that cuts it): the body read so far is handed out, then read() reports the failure.
    if (impl.status >= 400) {
        return impl.fail("HTTP status " + std::to_string(impl.status));
    }
    // A redirect that reaches here was not followed, so it had no Location to follow; and no request asks
    // for a conditional answer, so a 304 has no copy of ours to stand for. Neither carries the resource.
    if (impl.status == 304) {
        return impl.fail("HTTP status 304 (not modified) to a request that was not conditional");
    }
    if (impl.status >= 300) {
        return impl.fail("HTTP status " + std::to_string(impl.status) + " without a Location to follow");
    }
    impl.readable = true;
    return true;
}

std::int64_t HttpGet::read(void* buffer, std::size_t count) {
    Impl& impl = *m_impl;
    if (!impl.readable) {
        if (impl.error.empty()) {
            impl.error = "the request is not open";
        }
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    while (impl.buffered() == 0) {
        if (impl.done) {
            return impl.result == CURLE_OK ? 0 : -1;
        }
        impl.resume();
        if (impl.buffered() == 0) {
            impl.pump();
        }
    }
    const std::size_t taken = std::min(count, impl.buffered());
    std::memcpy(buffer, impl.body.data() + impl.bodyRead, taken);
    impl.bodyRead += taken;
    return static_cast<std::int64_t>(taken);
}

long HttpGet::status() const {
    return m_impl->status;
}

const std::string& HttpGet::error() const {
    return m_impl->error;
}

int HttpGet::errorCode() const {
    return static_cast<int>(m_impl->result);
}

} // namespace plat

// URL connections over plat::HttpGet: only http and https, TLS verified, redirects and waits bounded.
#include "dxdriver/InetUrlConnection.h"

#include "engine/Engine.h"

#include <memory>
#include <utility>

namespace dxdriver {

InetUrlConnection::InetUrlConnection(engine::Engine* host, std::string url) : m_host(host), m_url(std::move(url)) {}

bool InetUrlConnection::connect() {
    // A stored stream means a request is already open; it is kept, not replaced.
    if (m_stream) {
        return false;
    }
    plat::HttpGetOptions options;
    options.userAgent = kUserAgent;
    options.noCache = !getUseCaches();
    auto request = std::make_unique<plat::HttpGet>(m_url, options);
    // On failure the request is destroyed here and nothing is stored, so a later call tries again.
    if (!request->open()) {
        m_host->logPrintf("Failed to open URL [%s] : %s\n", m_url.c_str(), request->error().c_str());
        return false;
    }
    // The stream takes ownership of the request, so the connection lives as long as the stream
    // does.
    m_stream = new InetInputStream(m_url, std::move(request));
    return true;
}

engine::InputStream* InetUrlConnection::getInputStream() {
    // The result is ignored: a failed or repeated connect leaves m_stream as it was, null or the
    // earlier stream.
    connect();
    return m_stream.get();
}

} // namespace dxdriver

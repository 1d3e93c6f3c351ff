// URL response bodies over plat::HttpGet.
#include "dxdriver/InetInputStream.h"

#include "engine/IOException.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace dxdriver {

InetInputStream::InetInputStream(std::string url, std::unique_ptr<plat::HttpGet> request)
    : m_url(std::move(url)), m_request(std::move(request)) {}

int InetInputStream::read(void* buffer, unsigned count) {
    if (!m_request || count == 0) {
        return 0;
    }
    // The request is asked for at most INT_MAX bytes, so a non-negative result always fits the int
    // returned; a negative result means the transfer failed.
    const std::int64_t got = m_request->read(buffer, std::min<unsigned>(count, INT_MAX));
    if (got < 0) {
        throw engine::IOException(m_request->errorCode(), "URL [" + m_url + "] : " + m_request->error());
    }
    return static_cast<int>(got);
}

void InetInputStream::close() {
    // Dropping the request ends the transfer; later reads see a null request and return 0.
    m_request.reset();
}

} // namespace dxdriver

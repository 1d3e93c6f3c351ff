// dxdriver::InetUrlConnection: a connection to an http or https address whose response body is read as a stream.
#pragma once

#include "dxdriver/InetInputStream.h"
#include "engine/Ref.h"
#include "engine/UrlConnection.h"

#include <string>

namespace engine {
class Engine;
}

namespace dxdriver {

class InetUrlConnection : public engine::UrlConnection {
public:
    // The agent name the requests carry.
    static constexpr const char* kUserAgent = "Valtey Game";

    // host logs the failures.
    InetUrlConnection(engine::Engine* host, std::string url);

    // Sends the request and waits for the response's headers. False when a request is open already (it stays
    // usable), and, with a log line, when the URL is not http or https, the server cannot be reached or
    // answers with an error. With use caches off, every cache on the way is asked for a fresh copy.
    bool connect() override;
    // Connects when not connected; the same stream on every call, null without a connection.
    engine::InputStream* getInputStream() override;

private:
    engine::Engine* m_host;
    std::string m_url;
    engine::Ref<InetInputStream> m_stream;
};

} // namespace dxdriver

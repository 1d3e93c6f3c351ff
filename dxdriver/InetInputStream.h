// dxdriver::InetInputStream: the body of a URL's response, read as the network delivers it.
#pragma once

#include "engine/InputStream.h"
#include "plat/HttpGet.h"

#include <memory>
#include <string>

namespace dxdriver {

class InetInputStream : public engine::InputStream {
public:
    // Takes an opened request for url; the stream holds it, so the connection lives as long as the stream is
    // read, whatever becomes of the URL connection that made it.
    InetInputStream(std::string url, std::unique_ptr<plat::HttpGet> request);

    // Bytes of the body; 0 at its end and after close. Throws engine::IOException, "URL [url] : " and the
    // reason, when the transfer failed, also after part of the body came, so a cut-off body never passes for
    // a whole one.
    int read(void* buffer, unsigned count) override;
    // Ends the transfer at once; the rest of the body is not read.
    void close() override;

private:
    std::string m_url;
    std::unique_ptr<plat::HttpGet> m_request;
};

} // namespace dxdriver

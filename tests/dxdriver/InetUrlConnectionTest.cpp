// Tests of URL connections against a server the test runs on 127.0.0.1: the body, the request's headers, a
// stream that outlives its connection, bodies cut short and closed early, and addresses that are refused.
#include "dxdriver/InetUrlConnection.h"

#include "engine/IOException.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "engine/UrlConnection.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using testsupport::LocalHttpServer;
using testsupport::ScopedEnv;

// Nothing may send the tests' requests anywhere but to their own server.
class UrlTest : public dxdrivertest::EngineImplFixture {
protected:
    // Upper- and lower-case names of the three proxy variables are each given std::nullopt. As
    // members, they hold for the whole of every test.
    ScopedEnv m_proxies[6] = {{"http_proxy", std::nullopt},  {"HTTP_PROXY", std::nullopt},
                              {"https_proxy", std::nullopt}, {"HTTPS_PROXY", std::nullopt},
                              {"all_proxy", std::nullopt},   {"ALL_PROXY", std::nullopt}};

    // Reads until read returns 0 or less. The 100000-read cap ends a stream that never stops; for
    // "<news/>" with chunk 3 the data comes in 3 + 3 + 1 bytes.
    static std::string readAll(engine::InputStream& stream, unsigned chunk = 4096) {
        std::string body;
        std::string buffer(chunk, '\0');
        for (int reads = 0; reads < 100000; ++reads) {
            const int got = stream.read(buffer.data(), chunk);
            if (got <= 0) {
                break;
            }
            body.append(buffer.data(), static_cast<size_t>(got));
        }
        return body;
    }
};

TEST_F(UrlTest, ReadsTheBodyWithTheGamesAgentAndCachesAsAsked) {
    LocalHttpServer server(
        [](const std::string&) { return LocalHttpServer::Reply{LocalHttpServer::response("200 OK", "<news/>")}; });
    for (bool useCaches : {true, false}) {
        const engine::Ref<engine::UrlConnection> connection(engine.openUrl(server.url("/news.xml")));
        connection->setUseCaches(useCaches);
        ASSERT_TRUE(connection->connect()) << logText();
        // A second connect on a connection that is already open returns false, and the two
        // getInputStream calls must return the same stream.
        EXPECT_FALSE(connection->connect());
        engine::InputStream* stream = connection->getInputStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(connection->getInputStream(), stream);
        EXPECT_EQ(readAll(*stream, 3), "<news/>");
    }
    const std::vector<std::string> requests = server.requests();
    // Exactly two requests, one per loop pass, so neither the second connect nor the repeated
    // getInputStream sends another.
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].rfind("GET /news.xml HTTP/1.1\r\n", 0), 0u) << requests[i];
        EXPECT_NE(requests[i].find("User-Agent: Valtey Game\r\n"), std::string::npos) << requests[i];
        // The second pass set useCaches to false, so only its request must carry both no-cache
        // headers.
        const bool fresh = i == 1;
        for (const char* header : {"Cache-Control: no-cache\r\n", "Pragma: no-cache\r\n"}) {
            EXPECT_EQ(requests[i].find(header) != std::string::npos, fresh) << header << " in " << requests[i];
        }
    }
}

TEST_F(UrlTest, AStreamOutlivesItsConnection) {
    std::string body;
    for (int i = 0; body.size() < 300000; ++i) {
        body += std::to_string(i) + ',';
    }
    LocalHttpServer server(
        [&](const std::string&) { return LocalHttpServer::Reply{LocalHttpServer::response("200 OK", body)}; });
    engine::Ref<engine::InputStream> stream;
    {
        const engine::Ref<engine::UrlConnection> connection(engine.openUrl(server.url("/big")));
        // getInputStream is called with no connect before it and must open the connection itself.
        // The Ref keeps the stream after the connection's Ref goes out of scope.
        stream = connection->getInputStream();
        ASSERT_TRUE(stream) << logText();
    }
    // The body is over 300000 bytes, so it is read in many 1000-byte chunks after the connection
    // is gone.
    EXPECT_EQ(readAll(*stream, 1000), body);
}

TEST_F(UrlTest, ABodyCutShortIsAnErrorAndAClosedStreamEnds) {
    LocalHttpServer server([](const std::string& path) {
        if (path == "/cut") {
            // The reply promises 100 bytes, sends 10 and closes, so the stream must throw rather
            // than report a normal end.
            return LocalHttpServer::Reply{
                "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789"};
        }
        return LocalHttpServer::Reply{LocalHttpServer::response("200 OK", std::string(200000, 'x'))};
    });
    {
        const engine::Ref<engine::UrlConnection> connection(engine.openUrl(server.url("/cut")));
        engine::InputStream* stream = connection->getInputStream();
        ASSERT_NE(stream, nullptr);
        char buffer[200];
        std::string got;
        try {
            for (int n; (n = stream->read(buffer, sizeof buffer)) > 0;) {
                got.append(buffer, static_cast<size_t>(n));
            }
            ADD_FAILURE() << "a cut-off body read as complete";
        } catch (const engine::IOException& e) {
            EXPECT_NE(e.getErrorCode(), 0);
            // The message must begin with the URL in brackets.
            EXPECT_EQ(std::string(e.what()).rfind("URL [" + server.url("/cut") + "] : ", 0), 0u) << e.what();
        }
        EXPECT_EQ(got, "0123456789");
    }
    {
        const engine::Ref<engine::UrlConnection> connection(engine.openUrl(server.url("/long")));
        engine::InputStream* stream = connection->getInputStream();
        ASSERT_NE(stream, nullptr);
        char buffer[100];
        EXPECT_EQ(stream->read(buffer, sizeof buffer), 100);
        stream->close();
        // After close, read returns 0 though most of the 200000 bytes were never read, and the
        // connection still hands back the same closed stream.
        EXPECT_EQ(stream->read(buffer, sizeof buffer), 0);
        EXPECT_EQ(connection->getInputStream(), stream);
    }
}

TEST_F(UrlTest, RefusesOtherSchemesAndReportsServerErrors) {
    LocalHttpServer server([](const std::string& path) {
        if (path == "/to-file") {
            return LocalHttpServer::Reply{
                LocalHttpServer::response("302 Found", "", "Location: file:///etc/passwd\r\n")};
        }
        return LocalHttpServer::Reply{LocalHttpServer::response("404 Not Found", "no")};
    });
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    // The ftp URL points at the test server's own port, so a connection attempt would show up in
    // connections() below.
    for (const std::string& url : {std::string("file:///etc/passwd"), "ftp://" + hostPort + "/x"}) {
        const engine::Ref<engine::UrlConnection> connection(engine.openUrl(url));
        EXPECT_FALSE(connection->connect()) << url;
        EXPECT_EQ(connection->getInputStream(), nullptr) << url;
        EXPECT_NE(logText().find("Failed to open URL [" + url + "] : "), std::string::npos) << logText();
    }
    EXPECT_EQ(server.connections(), 0);

    for (const char* path : {"/to-file", "/missing"}) {
        const engine::Ref<engine::UrlConnection> connection(engine.openUrl(server.url(path)));
        EXPECT_FALSE(connection->connect()) << path;
        EXPECT_EQ(connection->getInputStream(), nullptr) << path;
    }
    EXPECT_NE(logText().find("Failed to open URL [" + server.url("/missing") + "] : HTTP status 404"),
              std::string::npos)
        << logText();
}

} // namespace

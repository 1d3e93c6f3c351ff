// Tests of HTTP GET against a server the test runs on 127.0.0.1: bodies, headers, errors, redirects, early
// ends and stalls, and the schemes refused before any request.
#include "plat/HttpGet.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScopedEnv.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

using testsupport::LocalHttpServer;
using testsupport::ScopedEnv;

// Nothing may send the tests' requests anywhere but to their own server.
class HttpGetTest : public testing::Test {
protected:
    // Each of the six proxy variables, in both its lower- and upper-case spelling, is held with no
    // value for as long as the fixture lives.
    ScopedEnv m_proxies[6] = {{"http_proxy", std::nullopt},  {"HTTP_PROXY", std::nullopt},
                              {"https_proxy", std::nullopt}, {"HTTPS_PROXY", std::nullopt},
                              {"all_proxy", std::nullopt},   {"ALL_PROXY", std::nullopt}};

    static plat::HttpGetOptions options() {
        plat::HttpGetOptions options;
        options.userAgent = "Quillamoor Test";
        options.connectTimeoutSeconds = 10;
        options.lowSpeedSeconds = 10;
        options.maxRedirects = 3;
        return options;
    }

    // The whole body, or nothing when a read failed.
    static std::optional<std::string> readAll(plat::HttpGet& get, std::size_t chunk = 4096) {
        std::string body;
        std::string buffer(chunk, '\0');
        // The cap turns a reader that never reports the end into a failure instead of an endless
        // loop. The 1.5 MB body read 1000 bytes at a time needs about 1500 reads, well under the
        // limit.
        for (int reads = 0; reads < 100000; ++reads) {
            // As these tests use it, read returns a negative value on failure, zero at the end,
            // and otherwise the count of bytes it copied into the buffer.
            const std::int64_t got = get.read(buffer.data(), buffer.size());
            if (got < 0) {
                return std::nullopt;
            }
            if (got == 0) {
                return body;
            }
            body.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return std::nullopt;
    }
};

TEST_F(HttpGetTest, ReadsTheBodyAndAsksForAFreshCopy) {
    LocalHttpServer server(
        [](const std::string&) { return LocalHttpServer::Reply{LocalHttpServer::response("200 OK", "hello, world")}; });
    plat::HttpGet get(server.url("/news.xml"), options());
    ASSERT_TRUE(get.open()) << get.error();
    EXPECT_EQ(get.status(), 200);
    // With a chunk of 5, the 12-byte body comes back in reads of 5, 5 and 2 bytes, then one read
    // of 0.
    EXPECT_EQ(readAll(get, 5), "hello, world");
    char byte;
    // Once the end has been reported, a further read keeps returning 0 rather than an error.
    EXPECT_EQ(get.read(&byte, 1), 0);

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // An rfind from position 0 can only match at 0, so this checks that the request starts with
    // the request line.
    EXPECT_EQ(requests[0].rfind("GET /news.xml HTTP/1.1\r\n", 0), 0u) << requests[0];
    for (const char* header :
         {"User-Agent: Quillamoor Test\r\n", "Cache-Control: no-cache\r\n", "Pragma: no-cache\r\n"}) {
        EXPECT_NE(requests[0].find(header), std::string::npos) << header << " in " << requests[0];
    }
    // The same object cannot be opened a second time.
    EXPECT_FALSE(get.open());
}

TEST_F(HttpGetTest, StreamsALargeBodyInOrder) {
    std::string body;
    // The body is decimal numbers separated by commas, built until it reaches at least 1,500,000
    // bytes, so any lost, repeated or reordered chunk changes the text.
    for (int i = 0; body.size() < 1500000; ++i) {
        body += std::to_string(i) + ',';
    }
    LocalHttpServer server(
        [&](const std::string&) { return LocalHttpServer::Reply{LocalHttpServer::response("200 OK", body)}; });
    plat::HttpGet get(server.url("/big"), options());
    ASSERT_TRUE(get.open()) << get.error();
    // Small reads keep the transfer paused and resumed many times over.
    EXPECT_EQ(readAll(get, 1000), body);
}

TEST_F(HttpGetTest, ACutOffBodyIsAnErrorNotAShortFile) {
    LocalHttpServer server([](const std::string&) {
        // The header promises 100 bytes, but only 10 are sent before the connection closes.
        return LocalHttpServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789"};
    });
    plat::HttpGet get(server.url("/cut"), options());
    ASSERT_TRUE(get.open()) << get.error();
    char buffer[200];
    std::string got;
    std::int64_t result;
    while ((result = get.read(buffer, sizeof buffer)) > 0) {
        got.append(buffer, static_cast<std::size_t>(result));
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got, "0123456789");
    EXPECT_FALSE(get.error().empty());
    EXPECT_NE(get.errorCode(), 0);
    EXPECT_EQ(get.read(buffer, sizeof buffer), -1);
}

TEST_F(HttpGetTest, FollowsRedirectsWithinLimitsAndReportsHttpErrors) {
    LocalHttpServer server([](const std::string& path) {
        const auto redirect = [](const std::string& to) {
            return LocalHttpServer::Reply{LocalHttpServer::response("302 Found", "", "Location: " + to + "\r\n")};
        };
        if (path == "/moved") {
            return redirect("/final");
        }
        if (path == "/final") {
            return LocalHttpServer::Reply{LocalHttpServer::response("200 OK", "arrived")};
        }
        if (path == "/loop") {
            return redirect("/loop");
        }
        if (path == "/to-file") {
            // Redirects to other schemes must not be followed, even when the server sends them.
            return redirect("file:///etc/passwd");
        }
        if (path == "/to-ftp") {
            return redirect("ftp://127.0.0.1/x");
        }
        // Statuses that carry no resource and give nothing to follow.
        if (path == "/nowhere") {
            return LocalHttpServer::Reply{LocalHttpServer::response("302 Found", "not the page")};
        }
        if (path == "/blank-location") {
            return LocalHttpServer::Reply{LocalHttpServer::response("301 Moved Permanently", "", "Location: \r\n")};
        }
        if (path == "/not-modified") {
            return LocalHttpServer::Reply{LocalHttpServer::response("304 Not Modified", "")};
        }
        return LocalHttpServer::Reply{LocalHttpServer::response("404 Not Found", "no such page")};
    });
    {
        plat::HttpGet get(server.url("/moved"), options());
        ASSERT_TRUE(get.open()) << get.error();
        EXPECT_EQ(get.status(), 200);
        EXPECT_EQ(readAll(get), "arrived");
    }
    for (const char* path :
         {"/loop", "/to-file", "/to-ftp", "/missing", "/nowhere", "/blank-location", "/not-modified"}) {
        plat::HttpGet get(server.url(path), options());
        EXPECT_FALSE(get.open()) << path;
        EXPECT_FALSE(get.error().empty()) << path;
        char byte;
        EXPECT_EQ(get.read(&byte, 1), -1) << path;
    }
    // Each ends at its own status, not at the connection.
    for (const auto& [path, reason] : {std::pair{"/nowhere", "302 without a Location"},
                                       {"/blank-location", "301 without a Location"},
                                       {"/not-modified", "304"}}) {
        plat::HttpGet get(server.url(path), options());
        EXPECT_FALSE(get.open());
        EXPECT_NE(get.error().find(reason), std::string::npos) << path << ": " << get.error();
        // The status is taken from the reason's first three characters: "302 without a Location"
        // gives 302, and "304" gives 304.
        EXPECT_EQ(get.status(), std::stoi(std::string(reason).substr(0, 3))) << path;
    }
}

TEST_F(HttpGetTest, GivesUpOnAServerThatStallsOrIsNotThere) {
    LocalHttpServer server([](const std::string&) { return LocalHttpServer::Reply{"", true}; });
    plat::HttpGetOptions impatient = options();
    // Dropping lowSpeedSeconds to 1 keeps the stalled case short.
    impatient.lowSpeedSeconds = 1;
    plat::HttpGet stalled(server.url("/slow"), impatient);
    EXPECT_FALSE(stalled.open());
    EXPECT_FALSE(stalled.error().empty());

    // A port that was free a moment ago: nothing listens there.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address has port 0, so bind lets the system choose a free port, and getsockname
    // reads it back. Closing the socket leaves that port with no listener, so a connection to it
    // is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    // sin_port is in network byte order, so ntohs converts it before it goes into the URL.
    plat::HttpGet refused("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", options());
    EXPECT_FALSE(refused.open());
    EXPECT_FALSE(refused.error().empty());
}

TEST_F(HttpGetTest, RefusesOtherSchemesBeforeAnyRequest) {
    LocalHttpServer server(
        [](const std::string&) { return LocalHttpServer::Reply{LocalHttpServer::response("200 OK", "x")}; });
    // Every refused URL points at the live server, so a URL accepted by mistake would show up in
    // server.connections().
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    // The list covers other schemes, an upper-case FILE, no scheme at all, a scheme-relative URL,
    // an empty string, a CR LF pair that would add a header, and a NUL kept inside the string by
    // passing its length of 2.
    const std::string refused[] = {
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        "ftp://" + hostPort + "/",
        "gopher://" + hostPort + "/",
        "dict://" + hostPort + "/",
        "telnet://" + hostPort + "/",
        hostPort + "/",
        "//" + hostPort + "/",
        "",
        "http://" + hostPort + "/\r\nX-Injected: 1",
        "http://" + hostPort + std::string("/\0", 2),
    };
    for (const std::string& url : refused) {
        EXPECT_FALSE(plat::HttpGet::isAllowedUrl(url)) << url;
        plat::HttpGet get(url, options());
        EXPECT_FALSE(get.open()) << url;
        EXPECT_FALSE(get.error().empty());
    }
    // No connection at all shows that each refusal came before any request was made.
    EXPECT_EQ(server.connections(), 0);

    // The scheme's case does not matter.
    plat::HttpGet upper("HTTP://" + hostPort + "/", options());
    // The upper-case scheme is accepted and actually served by the local server.
    EXPECT_TRUE(upper.open()) << upper.error();
    // Only isAllowedUrl is called here, so the .invalid host is never looked up.
    EXPECT_TRUE(plat::HttpGet::isAllowedUrl("https://example.invalid/"));
}

} // namespace

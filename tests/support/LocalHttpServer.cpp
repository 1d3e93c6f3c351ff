// The test server: poll-driven, every wait bounded, and only ever bound to the loopback address.
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Each poll waits at most kStepMs so loops re-check m_stop often; kIoTimeoutMs bounds how long a
// connection may go without progress.
constexpr int kStepMs = 50;
constexpr int kIoTimeoutMs = 10000;

} // namespace

// Port 0 lets the system choose a free port, read back with getsockname; the thread starts only
// after m_port is set.
LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

// The thread notices m_stop within about one step, and it is joined before the listener closes so
// it never polls a closed descriptor.
LocalHttpServer::~LocalHttpServer() {
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Returned as a copy under the lock, because the server thread appends concurrently.
std::vector<std::string> LocalHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// headers must end each line with CRLF since the blank line follows directly; response("200 OK",
// "hi") gives "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi".
std::string LocalHttpServer::response(const std::string& status, const std::string& body, const std::string& headers) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           headers + "\r\n" + body;
}

// Connections are served one after another on this thread, so a slow or stalled one delays the
// next accept.
void LocalHttpServer::run() {
    while (!m_stop) {
        pollfd fd{m_listener, POLLIN, 0};
        if (poll(&fd, 1, kStepMs) != 1) {
            continue;
        }
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            ++m_connections;
            serve(connection);
            close(connection);
        }
    }
}

void LocalHttpServer::serve(int connection) {
    std::string request;
    // waited grows by one step per loop whether or not data came, bounding the whole header read
    // at about 10 s; over 64 KiB, a peer close or an error drops the connection unrecorded and
    // unanswered.
    for (int waited = 0; request.find("\r\n\r\n") == std::string::npos; waited += kStepMs) {
        pollfd fd{connection, POLLIN, 0};
        if (m_stop || waited > kIoTimeoutMs || request.size() > 65536) {
            return;
        }
        if (poll(&fd, 1, kStepMs) != 1) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<size_t>(got));
    }
    // Anything after the blank line, such as a body, is discarded.
    request.resize(request.find("\r\n\r\n") + 4);
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    // The path lies between the first two spaces of the request line: "GET /a/b HTTP/1.1" gives
    // "/a/b".
    const size_t pathStart = request.find(' ') + 1;
    const Reply reply = m_handler(request.substr(pathStart, request.find(' ', pathStart) - pathStart));

    // A stall reads and discards until the peer closes, 60 s pass or the server stops.
    if (reply.stall) {
        // Until the client gives up and closes, or the test ends.
        for (int waited = 0; !m_stop && waited <= 60000; waited += kStepMs) {
            pollfd fd{connection, POLLIN, 0};
            char buffer[256];
            if (poll(&fd, 1, kStepMs) == 1 && recv(connection, buffer, sizeof buffer, 0) <= 0) {
                return;
            }
        }
        return;
    }
    size_t sent = 0;
    // waited resets on each successful send, so the limit applies to time without progress; EAGAIN
    // retries without counting, and MSG_NOSIGNAL stops a closed peer from raising SIGPIPE.
    for (int waited = 0; sent < reply.bytes.size() && !m_stop && waited <= kIoTimeoutMs;) {
        pollfd fd{connection, POLLOUT, 0};
        if (poll(&fd, 1, kStepMs) != 1) {
            waited += kStepMs;
            continue;
        }
        const ssize_t put =
            send(connection, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && errno == EAGAIN) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        sent += static_cast<size_t>(put);
        waited = 0;
    }
    // Closing the write half tells the client the response is complete; run closes the socket
    // afterwards.
    shutdown(connection, SHUT_WR);
}

} // namespace testsupport

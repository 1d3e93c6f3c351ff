// A tiny HTTP server on 127.0.0.1 for the tests: one thread, one connection at a time, canned answers.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LocalHttpServer {
public:
    struct Reply {
        std::string bytes;  // sent as they are, then the connection is closed
        bool stall = false; // send nothing and keep the connection open until the client leaves
    };
    // Called with the request's path for each request.
    using Handler = std::function<Reply(const std::string& path)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    // The requests received so far, each up to and including its blank line.
    std::vector<std::string> requests() const;
    // Connections accepted so far, requests or not.
    int connections() const { return m_connections; }

    // A complete response with the given status line, extra headers and body.
    static std::string response(const std::string& status, const std::string& body, const std::string& headers = "");

private:
    void run();
    void serve(int connection);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace testsupport

// A forked child that runs one function and ends with its result, for tests of what a process does as a
// whole: holding a lock, crashing. Its output descriptor and its standard error are collected.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace testsupport {

class ChildProcess {
public:
    struct Result {
        bool exited = false; // false: killed by a signal (or by the time-out)
        int exitCode = -1;
        int signal = 0;
        std::string output; // what the child wrote to the descriptor it was given
        std::string errors; // what it wrote to standard error
    };

    // The child runs body(output descriptor) and ends with _exit(its result), never returning into the test
    // runner; an exception ends it with 100.
    explicit ChildProcess(const std::function<int(int output)>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Collects output until it holds text; false when the child ended or timeoutMs passed first. The default
    // limits only end a child that hangs: a busy machine may hold a healthy one back for long.
    bool waitForOutput(std::string_view text, int timeoutMs = 120000);
    // Collects everything until the child ends; a child still running after timeoutMs is killed.
    Result finish(int timeoutMs = 300000);

private:
    // Reads what is ready from the pipes, waiting at most timeoutMs; false when both are closed.
    bool collect(int timeoutMs);

    pid_t m_pid = -1;
    int m_output = -1;
    int m_errors = -1;
    Result m_result;
};

} // namespace testsupport

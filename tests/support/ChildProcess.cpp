// fork, pipes and waitpid with bounded waits.
#include "tests/support/ChildProcess.h"

#include "tests/support/TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, floored at 0 so poll is never handed a negative (endless)
// wait; 250 ms ahead gives 250, 1.5 s past gives 0.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

// Both pipes exist before fork so each process holds both ends; each side then closes the ends it
// does not use, so the parent reads end-of-file once the child's write ends go away.
ChildProcess::ChildProcess(const std::function<int(int output)>& body) {
    int output[2];
    int errors[2];
    if (pipe(output) != 0 || pipe(errors) != 0) {
        throw std::runtime_error("pipe failed");
    }
    m_pid = fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        close(output[0]);
        close(errors[0]);
        // Standard error in the child now feeds the errors pipe, which is how anything body prints
        // there reaches Result::errors.
        dup2(errors[1], STDERR_FILENO);
        close(errors[1]);
        // Stays 100 when body throws, because the empty catch leaves it untouched.
        int result = 100;
        try {
            result = body(output[1]);
        } catch (...) {
        }
        // Cleanup runs here because _exit skips atexit handlers and static destructors.
        testsupport::removeOwnTempFolders();
        _exit(result);
    }
    // Without closing its write ends the parent would never see end-of-file, and collect would
    // keep both pipes open.
    close(output[1]);
    close(errors[1]);
    m_output = output[0];
    m_errors = errors[0];
}

// A child that finish has not reaped (m_pid still positive) is killed and waited for, so none
// outlives the object.
ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    for (int fd : {m_output, m_errors}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool ChildProcess::collect(int timeoutMs) {
    // Closed pipes stay in the array as -1; poll ignores negative descriptors and leaves their
    // revents 0, which the loop below skips.
    pollfd fds[2] = {{m_output, POLLIN, 0}, {m_errors, POLLIN, 0}};
    if (m_output < 0 && m_errors < 0) {
        return false;
    }
    // An interrupted poll reads nothing but reports true so callers retry; any other failure
    // reports false and ends their loops.
    if (poll(fds, 2, timeoutMs) < 0) {
        return errno == EINTR;
    }
    std::string* targets[2] = {&m_result.output, &m_result.errors};
    int* descriptors[2] = {&m_output, &m_errors};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) {
            continue;
        }
        char buffer[4096];
        // At most one 4096-byte read per ready pipe per call; callers call collect repeatedly to
        // drain more.
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            targets[i]->append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            close(*descriptors[i]);
            *descriptors[i] = -1;
        }
    }
    return m_output >= 0 || m_errors >= 0;
}

// The text is checked before each collect, so output already gathered, even from earlier calls,
// returns true at once.
bool ChildProcess::waitForOutput(std::string_view text, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_result.output.find(text) == std::string::npos) {
        if (remainingMs(deadline) == 0 || !collect(remainingMs(deadline))) {
            return false;
        }
    }
    return true;
}

// Drains until both pipes close or the deadline passes; a pipe still open then means a live child,
// which is killed so the blocking waitpid below returns.
ChildProcess::Result ChildProcess::finish(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (remainingMs(deadline) > 0 && collect(remainingMs(deadline))) {
    }
    if (m_output >= 0 || m_errors >= 0) {
        kill(m_pid, SIGKILL);
    }
    int status = 0;
    // Only EINTR retries the wait.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // -1 keeps the destructor from killing or waiting for the reaped child.
    m_pid = -1;
    m_result.exited = WIFEXITED(status);
    // A normal exit with code 3 gives exited true, exitCode 3, signal 0; a kill gives exited
    // false, exitCode -1 and the signal number.
    m_result.exitCode = m_result.exited ? WEXITSTATUS(status) : -1;
    m_result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return m_result;
}

} // namespace testsupport

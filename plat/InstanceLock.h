// One running instance per user: a lock that the first start holds for its whole life, and the "Notify"
// message with which a second start asks the first to come forward.
#pragma once

#include <string>
#include <string_view>

namespace plat {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool isHeld() const { return m_lockFd >= 0; }
    // Becomes readable (poll) when a notify waits; -1 when notifications cannot be received.
    int notifyDescriptor() const { return m_socketFd; }
    // Takes every waiting message without blocking; true when a "Notify" was among them.
    bool takeNotify();

private:
    friend struct InstanceLockAccess;

    void release();

    int m_lockFd = -1;
    // The lock in the data home, where the key store lives; -1 when it could not be taken.
    int m_dataLockFd = -1;
    int m_socketFd = -1;
    std::string m_socketPath;
};

enum class InstanceState {
    Acquired,      // this process is the instance
    HeldElsewhere, // another process is; send it a notify and end
    Failed,        // the lock could not be tried; error says why
};

struct InstanceResult {
    InstanceState state = InstanceState::Failed;
    InstanceLock lock;
    // Why the state is Failed; with Acquired, why notifications cannot be received (the lock still holds).
    std::string error;
};

// Takes the lock <product>.lock in $XDG_RUNTIME_DIR, or in /tmp/<product>-<uid>/ (mode 0700, checked to be
// ours) when that is unset or not private, and opens the notify socket <product>.notify beside it. A second
// lock of that name beside the key store in the data home is taken too, so that starts with different runtime
// folders and one data home are one instance. The locks are flocks, so they end with the process however the
// process ends.
InstanceResult acquireInstance(std::string_view product);

// Sends "Notify" to the instance that holds the lock. False, with the reason in error, when there is none
// or it cannot be reached.
bool sendNotify(std::string_view product, std::string* error = nullptr);

} // namespace plat

// The single-instance lock with flock and the notify message over an AF_UNIX datagram socket.
#include "plat/InstanceLock.h"

#include "plat/FileSystem.h"
#include "plat/store/KeyStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace plat {

namespace {

constexpr std::string_view kNotify = "Notify";

// A folder only this user can enter: others could otherwise plant the lock, a link or the socket there.
bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

PathResult runtimeFolder(std::string_view product) {
    if (!fs::isSingleName(product)) {
        return {{}, "product name \"" + std::string(product) + "\" is not a single plain file name"};
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && isPrivateFolder(runtime)) {
        return {runtime, {}};
    }
    const std::string folder = "/tmp/" + std::string(product) + "-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {{}, "cannot create \"" + folder + "\": " + fs::errorText(errno)};
    }
    if (!isPrivateFolder(folder)) {
        return {{}, "\"" + folder + "\" is not a private folder of this user"};
    }
    return {folder, {}};
}

bool socketAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path \"" + path + "\" is too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Takes the flock on the file at path into fd.
InstanceState lockFile(const std::string& path, int& fd, std::string& error) {
    // Close-on-exec: a browser started by the game must not go on holding the lock after the game ends.
    const int lockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        error = "cannot open \"" + path + "\": " + fs::errorText(errno);
        return InstanceState::Failed;
    }
    int locked;
    while ((locked = flock(lockFd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int code = errno;
        close(lockFd);
        if (code == EWOULDBLOCK) {
            return InstanceState::HeldElsewhere;
        }
        error = "cannot lock \"" + path + "\": " + fs::errorText(code);
        return InstanceState::Failed;
    }
    fd = lockFd;
    return InstanceState::Acquired;
}

// The lock beside the key store: two starts with different runtime folders share the user's data all the same,
// and the one that ended last would write back what it read before the other's changes.
InstanceState lockDataHome(std::string_view product, int& fd, std::string& error) {
    const PathResult store = KeyStore::defaultPath();
    if (!store.ok()) {
        error = store.error;
        return InstanceState::Failed;
    }
    const std::string folder = store.path.substr(0, store.path.rfind('/'));
    if (!fs::createFolders(folder, &error)) {
        return InstanceState::Failed;
    }
    return lockFile(folder + "/" + std::string(product) + ".lock", fd, error);
}

} // namespace

struct InstanceLockAccess {
    static InstanceResult acquire(std::string_view product) {
        InstanceResult result;
        const PathResult folder = runtimeFolder(product);
        if (!folder.ok()) {
            result.error = folder.error;
            return result;
        }
        const std::string base = folder.path + "/" + std::string(product);
        int lockFd = -1;
        result.state = lockFile(base + ".lock", lockFd, result.error);
        if (result.state != InstanceState::Acquired) {
            return result;
        }
        int dataFd = -1;
        std::string dataError;
        const InstanceState data = lockDataHome(product, dataFd, dataError);
        if (data == InstanceState::HeldElsewhere) {
            close(lockFd);
            result.state = InstanceState::HeldElsewhere;
            return result;
        }
        result.lock.m_lockFd = lockFd;
        result.lock.m_dataLockFd = dataFd;
        if (data == InstanceState::Failed) {
            // The runtime lock still holds; only a start with another runtime folder goes unseen.
            result.error = "the data home is not locked: " + dataError;
        }

        // Only the holder of the lock binds the socket, so a file left by a holder that crashed is stale.
        const std::string socketPath = base + ".notify";
        sockaddr_un address{};
        const auto failed = [&](const std::string& why) {
            result.error += (result.error.empty() ? "" : "; ") + why;
            return std::move(result);
        };
        std::string socketError;
        if (!socketAddress(socketPath, address, socketError)) {
            return failed(socketError);
        }
        unlink(socketPath.c_str());
        const int socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socketFd < 0) {
            return failed("cannot create the notify socket: " + fs::errorText(errno));
        }
        if (bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const std::string why = "cannot bind \"" + socketPath + "\": " + fs::errorText(errno);
            close(socketFd);
            return failed(why);
        }
        result.lock.m_socketFd = socketFd;
        result.lock.m_socketPath = socketPath;
        return result;
    }
};

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_lockFd(std::exchange(other.m_lockFd, -1)), m_dataLockFd(std::exchange(other.m_dataLockFd, -1)),
      m_socketFd(std::exchange(other.m_socketFd, -1)), m_socketPath(std::move(other.m_socketPath)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        release();
        m_lockFd = std::exchange(other.m_lockFd, -1);
        m_dataLockFd = std::exchange(other.m_dataLockFd, -1);
        m_socketFd = std::exchange(other.m_socketFd, -1);
        m_socketPath = std::move(other.m_socketPath);
    }
    return *this;
}

void InstanceLock::release() {
    // The socket goes while the lock still holds, so a new holder never finds our file after binding its own.
    // The lock file stays: removing it would let two processes lock two different files of the same name.
    if (m_socketFd >= 0) {
        unlink(m_socketPath.c_str());
        close(std::exchange(m_socketFd, -1));
    }
    if (m_dataLockFd >= 0) {
        close(std::exchange(m_dataLockFd, -1));
    }
    if (m_lockFd >= 0) {
        close(std::exchange(m_lockFd, -1));
    }
}

bool InstanceLock::takeNotify() {
    bool notified = false;
    char buffer[64];
    for (;;) {
        const ssize_t got = recv(m_socketFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return notified;
        }
        notified = notified || std::string_view(buffer, static_cast<size_t>(got)) == kNotify;
    }
}

InstanceResult acquireInstance(std::string_view product) {
    return InstanceLockAccess::acquire(product);
}

bool sendNotify(std::string_view product, std::string* error) {
    std::string reason;
    const auto fail = [&](std::string text) {
        if (error != nullptr) {
            *error = std::move(text);
        }
        return false;
    };
    const PathResult folder = runtimeFolder(product);
    if (!folder.ok()) {
        return fail(folder.error);
    }
    const std::string socketPath = folder.path + "/" + std::string(product) + ".notify";
    sockaddr_un address{};
    if (!socketAddress(socketPath, address, reason)) {
        return fail(reason);
    }
    const int socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) {
        return fail("cannot create a socket: " + fs::errorText(errno));
    }
    ssize_t sent;
    while ((sent = sendto(socketFd, kNotify.data(), kNotify.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&address), sizeof address)) < 0 &&
           errno == EINTR) {
    }
    const int code = errno;
    close(socketFd);
    // A full queue means notifies are already waiting for the instance: this one would add nothing.
    if (sent < 0 && code != EAGAIN) {
        return fail("cannot notify \"" + socketPath + "\": " + fs::errorText(code));
    }
    return true;
}

} // namespace plat

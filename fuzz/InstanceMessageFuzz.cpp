// Fuzz target for the single-instance message: the input is up to eight datagrams (each a length byte and its
// bytes) sent to the running instance's notify socket, as any program of the user could send them. The
// instance comes forward exactly when one of them is "Notify", and every datagram is taken.
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "plat/InstanceLock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* kTarget = "fuzz_instancemsg";

// The lock of one product for the whole run, in a private runtime folder of its own.
plat::InstanceLock& runLock() {
    static plat::InstanceLock lock = [] {
        ::setenv("XDG_RUNTIME_DIR", fuzzRunFolder(kTarget).c_str(), 1);
        plat::InstanceResult result = plat::acquireInstance("FuzzInstance");
        fuzzCheck(result.state == plat::InstanceState::Acquired && result.lock.notifyDescriptor() >= 0, kTarget,
                  "the instance lock or its socket could not be had");
        return std::move(result.lock);
    }();
    return lock;
}

// The socket's own address, whatever folder and name the lock chose for it.
sockaddr_un addressOf(int socketFd) {
    sockaddr_un address{};
    socklen_t length = sizeof address;
    fuzzCheck(::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0, kTarget,
              "the notify socket has no address");
    return address;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::InstanceLock& lock = runLock();
    const sockaddr_un address = addressOf(lock.notifyDescriptor());
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    fuzzCheck(sender >= 0, kTarget, "no socket to send with");
    FuzzInput input(data, size);
    bool notify = false;
    for (int count = 0; count < 8 && !input.empty(); ++count) {
        const std::string message = input.takeBytes(input.takeByte());
        const ssize_t sent = ::sendto(sender, message.data(), message.size(), 0,
                                      reinterpret_cast<const sockaddr*>(&address), sizeof address);
        fuzzCheck(sent == static_cast<ssize_t>(message.size()), kTarget, "a datagram could not be sent");
        notify = notify || message == "Notify";
    }
    ::close(sender);
    fuzzCheck(lock.takeNotify() == notify, kTarget, "the notify was missed or made up");
    fuzzCheck(!lock.takeNotify(), kTarget, "a datagram was left waiting");
    return 0;
}

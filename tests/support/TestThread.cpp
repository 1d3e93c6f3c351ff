// Threads of the test engine.
#include "tests/support/TestThread.h"

#include <system_error>

namespace testsupport {

TestThread::~TestThread() {
    if (!m_thread.joinable()) {
        return;
    }
    // The thread releases the last reference from inside itself, and joining itself would fail, so
    // it detaches instead.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

bool TestThread::start() {
    std::unique_lock gate(m_startGate);
    if (m_started) {
        return false;
    }
    m_started = true;
    // The thread's own reference, released when its runnable returns.
    addRef();
    try {
        m_thread = std::thread([this] {
            { const std::lock_guard wait(m_startGate); }
            run();
            release();
        });
    } catch (const std::system_error&) {
        m_started = false;
        gate.unlock();
        // The gate is unlocked before release because release may destroy this object and its
        // mutex.
        release();
        return false;
    }
    return true;
}

int TestThread::run() {
    engine::Runnable* const target = getTarget();
    // With no target the thread returns 0.
    return target ? target->run() : 0;
}

} // namespace testsupport

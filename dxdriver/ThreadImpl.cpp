// Engine threads: started suspended in effect, run with a crash stack of their own, released on return.
#include "dxdriver/ThreadImpl.h"

#include "plat/CrashHandler.h"
#include "plat/Process.h"

#include <system_error>

namespace dxdriver {

ThreadImpl::ThreadImpl(engine::Runnable* target) : engine::Thread(target) {}

ThreadImpl::~ThreadImpl() {
    if (!m_thread.joinable()) {
        return;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

bool ThreadImpl::start() {
    std::unique_lock gate(m_startGate);
    if (m_started) {
        return false;
    }
    m_started = true;
    m_holdsSelf = true;
    addRef();
    try {
        m_thread = std::thread(&ThreadImpl::threadMain, this);
    } catch (const std::system_error&) {
        m_started = false;
        m_holdsSelf = false;
        gate.unlock();
        // Destroys the object when the caller held no reference of its own.
        release();
        return false;
    }
    return true;
}

void ThreadImpl::threadMain(ThreadImpl* self) {
    // A stack overflow on this thread is then reported like any other fault.
    plat::installThreadCrashStack();
    { std::lock_guard gate(self->m_startGate); }
    if (self->m_priority < 0) {
        // A refusal leaves the thread at normal priority, which only costs the frame loop some time.
        plat::lowerCurrentThreadPriority(kLowNiceSteps);
    }
    self->run();
}

int ThreadImpl::run() {
    engine::Runnable* target = getTarget();
    const int result = target != nullptr ? target->run() : 0;
    m_result = result;
    if (m_holdsSelf.exchange(false)) {
        // Nothing of this object may be touched after this.
        release();
    }
    return result;
}

int ThreadImpl::join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
    return m_result;
}

} // namespace dxdriver

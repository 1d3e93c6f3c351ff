// dxdriver::ThreadImpl: an engine thread on std::thread. While it runs, the thread holds a reference to its
// object, so the object lives until the runnable has returned even when nobody else keeps it.
#pragma once

#include "engine/Thread.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace dxdriver {

class ThreadImpl : public engine::Thread {
public:
    explicit ThreadImpl(engine::Runnable* target);
    // Waits for a thread that has returned from its runnable but not yet ended; detaches when the thread
    // itself releases the last reference.
    ~ThreadImpl() override;

    // False when the thread was started before, or when the system cannot make one (the object can then be
    // started again).
    bool start() override;
    // Before start: +1 and 0 run at the process's priority; below 0 the thread runs kLowNiceSteps nicer, so
    // background work yields to the frame loop.
    void setPriority(int priority) override { m_priority = priority; }
    static constexpr int kLowNiceSteps = 5;
    // The target's result (0 without a target). Called on the thread, it also releases the reference that
    // start took, which may destroy this object.
    int run() override;

    // Waits until a started thread has ended and returns its result; at once for a thread never started.
    // Not from the thread itself.
    int join();

private:
    static void threadMain(ThreadImpl* self);

    std::thread m_thread;
    // Held by start until m_thread is set, so the thread cannot end and destroy this object before.
    std::mutex m_startGate;
    bool m_started = false;
    std::atomic<bool> m_holdsSelf{false};
    std::atomic<int> m_result{0};
    std::atomic<int> m_priority{0};
};

} // namespace dxdriver

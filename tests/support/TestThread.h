// An engine thread on std::thread for tests. While it runs, the thread holds a reference to its
// object, so the object lives until the runnable has returned even when nobody else keeps it.
#pragma once

#include "engine/Thread.h"

#include <mutex>
#include <thread>

namespace testsupport {

class TestThread : public engine::Thread {
public:
    explicit TestThread(engine::Runnable* target) : engine::Thread(target) {}
    // Joins a thread that has returned but not yet ended; detaches when the thread itself releases
    // the last reference.
    ~TestThread() override;

    // False when started before or when no thread can be made.
    bool start() override;
    void setPriority(int priority) override { this->priority = priority; }
    int run() override;

    int priority = 0;

private:
    std::thread m_thread;
    // Held by start until m_thread is set, so the thread cannot end and destroy this object first.
    std::mutex m_startGate;
    bool m_started = false;
};

} // namespace testsupport

// VelmarisLoader: the loading thread's work, a queue of jobs that each read one file into a
// resource, and what the main thread may ask of it while it runs.
#pragma once

#include "data/IVelmarisXMLResource.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Runnable.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace engine {
class Thread;
}

// All state is kept under one lock with one condition variable, which both the held worker and a
// waiting owner sleep on. Jobs are queued before the worker starts; the worker then runs them in
// order until the queue is empty, a stop is requested or a job fails. It holds before a job flagged
// "wait" until resumed or stopped. Once the worker has left, nothing of it runs any more but the
// return to its thread, which keeps this object alive through its reference.
class VelmarisLoader : public engine::Object, public engine::Runnable {
public:
    struct LoadingJob {
        std::string name;
        int flags = 0;
        std::string file;
        // Null for a theme file of a set without a theme; the job then fails.
        engine::Ref<IVelmarisXMLResource> resource;
    };

    // Refused (false) once the worker has started.
    bool queueJob(const std::string& name, const std::string& file, IVelmarisXMLResource* resource, int flags);
    // Creates and starts the worker through the engine, at priority +1, 0 or -1 (the engine's scale).
    // A second start is refused (null); a worker that cannot be made is a fatal error.
    engine::Ref<engine::Thread> start(int priority);
    // Releases a worker held before a "wait" job; nothing otherwise.
    void resume();
    // No further job starts; a held worker is released and leaves without running its job.
    void requestStop();
    // Blocks until the worker has left (at once when it never started).
    void waitForExit();

    // The worker has left after its queue ran out or a stop ended it. A failed job leaves the loader unfinished for
    // good: its error is the answer.
    bool isFinished() const;
    // Blocks until the worker has left or timeoutMs milliseconds have passed; true when it has finished (at once
    // when it never started: false then). A failed job ends the wait at once, with false.
    bool waitUntilFinished(int timeoutMs) const;
    bool isWaiting() const;
    // 0 to 1 by jobs completed; a failed load counts as complete.
    float getProgress() const;
    std::string getError() const;
    std::string getCurrentJobName() const;
    // True while a job flagged "noupdate" runs with further jobs queued and nothing has failed.
    bool holdsUpdates() const;

    int run() override;

    // Whether the calling thread is a loading thread.
    static bool isLoadingThread();

private:
    // Takes the next job into job; false when the worker is to leave.
    bool takeNextJob(LoadingJob& job);
    // The main thread looks at the loader once a frame, and frames come slowly while loading: it is woken
    // when there is something to see (a hold before a "wait" job, the end). It may run under m_lock: the
    // engine's wake takes only its own lock, which is never held while the loader is asked anything.
    static void wakeMainThread();
    void runJob(const LoadingJob& job);
    void fail(const std::string& error);
    static double seconds();

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    int32_t m_stopRequests = 0;
    bool m_started = false;
    bool m_threadStarted = false;
    bool m_exited = false;
    int32_t m_waitCount = 0;
    int32_t m_running = 0;
    int32_t m_totalJobs = 0;
    int32_t m_jobsLeft = 0;
    std::string m_currentJobName;
    int m_currentJobFlags = 0;
    std::deque<LoadingJob> m_jobs;
    std::string m_error;
};

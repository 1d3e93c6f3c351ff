// The loading thread: its job loop, the hold before "wait" jobs, stopping, and the error that ends it.
#include "data/VelmarisLoader.h"

#include "data/DataSetLoaderClass.h"
#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Thread.h"

#include <chrono>

namespace {

// Each thread has its own flag: run sets it on the worker, so isLoadingThread is true only there.
thread_local bool tLoadingThread = false;

} // namespace

bool VelmarisLoader::isLoadingThread() {
    return tLoadingThread;
}

bool VelmarisLoader::queueJob(const std::string& name, const std::string& file, IVelmarisXMLResource* resource,
                              int flags) {
    const std::lock_guard guard(m_lock);
    // Refused once started, so m_totalJobs no longer changes and getProgress has a fixed base.
    if (m_started) {
        return false;
    }
    m_jobs.push_back(LoadingJob{name, flags, file, engine::Ref<IVelmarisXMLResource>(resource)});
    ++m_totalJobs;
    ++m_jobsLeft;
    return true;
}

engine::Ref<engine::Thread> VelmarisLoader::start(int priority) {
    {
        const std::lock_guard guard(m_lock);
        if (m_started) {
            return nullptr;
        }
    }
    printLog("Attempting to CreateThread\n");
    // Without an engine there is no thread, which the start check below reports as a fatal error.
    engine::Ref<engine::Thread> thread(engine::gEngine ? engine::gEngine->createThread(this) : nullptr);
    printLog("got %p\n", static_cast<void*>(thread.get()));
    if (thread) {
        thread->setPriority(priority);
    }
    {
        // Marked before the start, so a worker that begins at once never finds itself unstarted.
        const std::lock_guard guard(m_lock);
        m_started = thread != nullptr;
    }
    if (!thread || !thread->start()) {
        {
            const std::lock_guard guard(m_lock);
            // Cleared so waitForExit does not wait on a worker that never ran.
            m_started = false;
        }
        const std::string job = getCurrentJobName();
        fatalErrorf("COULD NOT SPAWN LOADER THREAD FOR JOB \"%s\",error: 0x%x(\"%s\")", job.c_str(), 0u,
                    engine::gEngine ? engine::gEngine->getErrorText(0).c_str() : "");
    }
    return thread;
}

void VelmarisLoader::resume() {
    const std::lock_guard guard(m_lock);
    // Zeroing m_waitCount is what the held worker's wait in takeNextJob looks for.
    if (m_waitCount > 0) {
        m_waitCount = 0;
        m_changed.notify_all();
    }
}

void VelmarisLoader::requestStop() {
    const std::lock_guard guard(m_lock);
    // Any count above zero stops: takeNextJob checks it before every job and while held, and a
    // running job still finishes.
    ++m_stopRequests;
    m_changed.notify_all();
}

void VelmarisLoader::waitForExit() {
    std::unique_lock lock(m_lock);
    // A loader never started returns at once.
    m_changed.wait(lock, [this] { return !m_started || m_exited; });
}

bool VelmarisLoader::isFinished() const {
    const std::lock_guard guard(m_lock);
    return m_exited && m_error.empty();
}

bool VelmarisLoader::waitUntilFinished(int timeoutMs) const {
    std::unique_lock lock(m_lock);
    if (m_started) {
        // A negative or zero timeout checks once without sleeping; the answer is read under the
        // lock either way.
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0), [this] { return m_exited; });
    }
    return m_exited && m_error.empty();
}

void VelmarisLoader::wakeMainThread() {
    if (engine::gEngine) {
        engine::gEngine->wakeForFrame();
    }
}

bool VelmarisLoader::isWaiting() const {
    const std::lock_guard guard(m_lock);
    return m_threadStarted && m_waitCount > 0;
}

float VelmarisLoader::getProgress() const {
    const std::lock_guard guard(m_lock);
    // With 4 jobs and 1 left this is 0.75; run zeroes m_jobsLeft after an engine::Exception,
    // giving 1.
    return m_totalJobs > 0 ? static_cast<float>(m_totalJobs - m_jobsLeft) / static_cast<float>(m_totalJobs) : 0.0f;
}

std::string VelmarisLoader::getError() const {
    const std::lock_guard guard(m_lock);
    return m_error;
}

std::string VelmarisLoader::getCurrentJobName() const {
    const std::lock_guard guard(m_lock);
    return m_currentJobName;
}

bool VelmarisLoader::holdsUpdates() const {
    const std::lock_guard guard(m_lock);
    // m_running is 1 only from the end of takeNextJob to the end of runJob, so a job held before
    // its start does not count; !m_jobs.empty() asks for a further job queued behind it.
    return !m_exited && m_error.empty() && m_running > 0 && !m_jobs.empty() &&
           (m_currentJobFlags & DataSetLoaderClass::kNoUpdate) != 0;
}

double VelmarisLoader::seconds() {
    engine::Engine* const engine = engine::gEngine;
    const int64_t rate = engine ? engine->getTicksPerSecond() : 0;
    // No engine or a zero rate gives 0, so timings read as zero rather than dividing by zero.
    return rate > 0 ? static_cast<double>(engine->getTicks()) / static_cast<double>(rate) : 0.0;
}

bool VelmarisLoader::takeNextJob(LoadingJob& job) {
    std::unique_lock lock(m_lock);
    // Checked before each job only, so a stop never cuts into a running load.
    if (m_jobs.empty() || m_stopRequests > 0) {
        return false;
    }
    job = std::move(m_jobs.front());
    m_jobs.pop_front();
    // Set before the hold, so getCurrentJobName names the job being held.
    m_currentJobName = job.name;
    m_currentJobFlags = job.flags;
    if (job.flags & DataSetLoaderClass::kWait) {
        // Woken under the lock, as at the end: no owner sees the hold, and goes away, before the wake is done.
        ++m_waitCount;
        m_changed.notify_all();
        wakeMainThread();
        // The wait gives up m_lock while held, so resume and requestStop can take it.
        m_changed.wait(lock, [this] { return m_waitCount == 0 || m_stopRequests > 0; });
        if (m_stopRequests > 0) {
            // Reset so isWaiting stops reporting a hold that has ended.
            m_waitCount = 0;
            return false;
        }
    }
    m_running = 1;
    return true;
}

void VelmarisLoader::runJob(const LoadingJob& job) {
    printLog("Starting Loading Job %s ...\n", job.name.c_str());
    const double start = seconds();
    if (!job.resource) {
        throw engine::Exception("NO THEME TO READ \"" + job.file + "\" INTO: no theme maker is registered");
    }
    job.resource->load(job.file);
    const double elapsed = seconds() - start;
    // Memory is not measured; the figures keep the line's layout.
    printLog("Job %s took %d milliseconds and allocated %2.2fKbytes of memory (%2.2fMB => %2.2fMB)\n\n",
             job.name.c_str(), static_cast<int>(elapsed * 1000.0), 0.0, 0.0, 0.0);
    // Skipped when load throws: the counters are then left to run's handlers.
    const std::lock_guard guard(m_lock);
    --m_jobsLeft;
    m_running = 0;
}

void VelmarisLoader::fail(const std::string& error) {
    const std::lock_guard guard(m_lock);
    m_error = error;
    m_running = 0;
}

int VelmarisLoader::run() {
    tLoadingThread = true;
    if (engine::gEngine) {
        engine::gEngine->installExceptionTranslator(false);
    }
    const double start = seconds();
    {
        const std::lock_guard guard(m_lock);
        m_threadStarted = true;
    }
    try {
        LoadingJob job;
        while (takeNextJob(job)) {
            runJob(job);
        }
    } catch (const engine::Exception& e) {
        {
            const std::lock_guard guard(m_lock);
            m_jobsLeft = 0;
        }
        // getCurrentJobName takes m_lock itself, so it is called with the lock released, and fail
        // takes it again.
        fail("ERROR DURING LOADING JOB!\nJOB: " + getCurrentJobName() + "\nERROR:\n" + e.getMessage());
    } catch (...) {
        fail("UNSPECIFIED ERROR DURING LOADING JOB!\nJOB: " + getCurrentJobName());
    }
    printLog("--------------\nLoad finished\nLoad took %g seconds and allocated %2.2fKbytes of memory (%2.2fMB => "
             "%2.2fMB)\n--------------\n",
             seconds() - start, 0.0, 0.0, 0.0);
    // An owner that sees the end may go away at once, and the engine with it: the jobs that never ran are
    // released first, and the main thread is woken under the lock, so no owner sees the end before the
    // worker's last touch of anything shared.
    std::deque<LoadingJob> unrun;
    {
        const std::lock_guard guard(m_lock);
        // Swapped out under the lock and cleared outside it, so releasing the unrun jobs'
        // resources runs without m_lock held.
        unrun.swap(m_jobs);
    }
    unrun.clear();
    {
        const std::lock_guard guard(m_lock);
        // The last write a waiting owner can see; notifying under the lock keeps the worker from
        // touching the condition variable after the owner has gone.
        m_exited = true;
        m_changed.notify_all();
        wakeMainThread();
    }
    tLoadingThread = false;
    return 1;
}

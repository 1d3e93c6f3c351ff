// ILoadingThread: what the main thread asks of a data set that loads in the background.
#pragma once

#include "engine/Interface.h"

#include <string>

class IVelmarisDataSet;

class ILoadingThread : public virtual engine::Interface {
public:
    // False while a "noupdate" job runs with further jobs queued and nothing has failed.
    virtual bool allowsUpdate() = 0;
    // priority 0 above normal, 1 normal, 2 below normal. Once only: a second start is refused.
    virtual void start(int priority) = 0;
    // Releases the worker when it holds before a "wait" job.
    virtual void resume() = 0;
    // The worker has left after all jobs ran or a stop ended it. A failed job leaves it unfinished for good, with
    // its error (getError) set: a caller that waits for the end reads the error too, or it would wait for ever.
    virtual bool isFinished() = 0;
    // Blocks until the worker has left, or timeoutMs milliseconds at most; true when it has finished. The wait
    // ends the moment the worker leaves, so a caller that must have the set wastes no time on polls; a failed job
    // ends it too, with false.
    virtual bool waitUntilFinished(int timeoutMs) = 0;
    virtual bool isWaiting() = 0;
    virtual float getProgress() = 0;
    // Empty while nothing failed.
    virtual std::string getError() = 0;
    virtual std::string getCurrentJobName() = 0;
    // The filled set once finished without an error; null before.
    virtual IVelmarisDataSet* takeDataSet() = 0;
    // No further job starts; also ends a hold before a "wait" job.
    virtual void requestStop() = 0;
    // requestStop, then waits for the worker to leave; an error it left is fatal. Always true.
    virtual bool stopAndWait() = 0;

protected:
    ILoadingThread() = default;
    ILoadingThread(const ILoadingThread&) = default;
    ILoadingThread& operator=(const ILoadingThread&) = default;
    ~ILoadingThread() = default;
};

// engine::Thread: a thread that runs a runnable; made by the engine's thread factory, not started.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Runnable.h"

namespace engine {

class Thread : public Object, public Runnable {
public:
    explicit Thread(Runnable* target) : m_target(target) {}

    // Starts the thread; the thread holds a reference to this object while it runs.
    virtual bool start() = 0;
    virtual void setPriority(int priority) = 0;

protected:
    Runnable* getTarget() const { return m_target.get(); }

private:
    Ref<Runnable> m_target;
};

} // namespace engine

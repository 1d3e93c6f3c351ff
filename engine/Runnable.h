// engine::Runnable: work that a thread runs.
#pragma once

#include "engine/Interface.h"

namespace engine {

class Runnable : public virtual Interface {
public:
    // The thread's result.
    virtual int run() = 0;
};

} // namespace engine

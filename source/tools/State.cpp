// StateMgr: the change sequences of the counted-state manager.
#include "tools/State.h"

StateMgr::~StateMgr() = default;

void StateMgr::swapState(State* state, bool suspendOld, bool resumeNew) {
    // Held while the old state leaves, so an exit that drops the last other reference is safe.
    const engine::Ref<State> next(state);
    const engine::Ref<State> old = current;
    if (old) {
        if (suspendOld) {
            old->suspend();
        } else {
            old->exit();
        }
    }
    current = next;
    if (next) {
        if (resumeNew) {
            next->resume();
        } else {
            next->enter();
        }
    }
}

bool StateMgr::changeState(State* state) {
    swapState(state, false, false);
    return true;
}

void StateMgr::update(engine::UpdateContext* ctx) {
    if (current) {
        current->update(ctx);
    }
}

void StateMgr::step(float value) {
    if (current) {
        current->step(value);
    }
}

void StateMgr::changeStateSuspending(State* state) {
    swapState(state, true, false);
}

void StateMgr::changeStateResuming(State* state) {
    swapState(state, false, true);
}

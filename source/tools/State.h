// Counted states: heap objects handed to a manager that holds the current one. The typed manager
// accepts only its own kind of state.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
struct UpdateContext;
}

class State : public engine::Object {
public:
    ~State() override = default;
    virtual void enter() {}
    virtual void exit() {}
    virtual void update(engine::UpdateContext* /*ctx*/) {}
    virtual void step(float /*value*/) {}
    virtual void suspend() {}
    virtual void resume() {}
};

template <typename T>
class AbstractState : public State {
public:
    explicit AbstractState(T* stateOwner) : owner(stateOwner) {}

    T* owner;
};

class StateMgr : public engine::Object {
public:
    // Releases the current state.
    ~StateMgr() override;

    // The current state exits, the new one (when not null) enters; true.
    virtual bool changeState(State* state);
    virtual bool requestState(State* state) { return changeState(state); }
    virtual void update(engine::UpdateContext* ctx);
    virtual void step(float value);
    // The old state is suspended instead of exited.
    virtual void changeStateSuspending(State* state);
    // The new state resumes instead of entering.
    virtual void changeStateResuming(State* state);

    State* getCurrent() const { return current.get(); }

protected:
    // exit or suspend on the old state, enter or resume on the new one.
    void swapState(State* state, bool suspendOld, bool resumeNew);

    engine::Ref<State> current;
};

template <typename T>
class AbstractStateMgr : public StateMgr {
public:
    // Only states of the manager's own kind: every untyped change is refused.
    bool changeState(State*) override { return false; }
    virtual bool changeState(T* state) {
        swapState(state, false, false);
        return true;
    }
    virtual T* getCurrentState() { return static_cast<T*>(current.get()); }
};

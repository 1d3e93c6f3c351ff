// Static states: plain member objects of their owner, switched by a StaticStateMachine kept inside
// the owner. A sub-state runs over a suspended state and returns to it.
#pragma once

template <typename T>
class StaticState {
public:
    using Owner = T;

    StaticState() = default;
    virtual ~StaticState() = default;
    StaticState(const StaticState&) = delete;
    StaticState& operator=(const StaticState&) = delete;

    virtual void enter() {}
    virtual void exit() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void update(float /*dt*/) {}
    // For owners that want to know whether the state has finished.
    virtual bool tick(float /*dt*/) { return false; }

    // Null until the state first becomes current.
    T* owner = nullptr;
};

template <typename S>
class StaticSubState;

// S is the owner's state base, derived from StaticState<Owner>. The machine never owns its states.
template <typename S>
class StaticStateMachine {
public:
    using Owner = typename S::Owner;

    explicit StaticStateMachine(Owner* machineOwner) : owner(machineOwner) {}
    StaticStateMachine(const StaticStateMachine&) = delete;
    StaticStateMachine& operator=(const StaticStateMachine&) = delete;

    // The current state exits and the new one (when not null) enters; the same state again exits
    // and enters again.
    void setState(S* state) {
        if (current) {
            current->exit();
        }
        current = state;
        if (current) {
            current->owner = owner;
            current->enter();
        }
    }

    // The current state is suspended, not exited, until the sub-state returns to it.
    void pushSubState(StaticSubState<S>* sub) {
        sub->setParentState(current);
        sub->machine = this;
        if (current) {
            current->suspend();
        }
        current = sub;
        current->owner = owner;
        current->enter();
    }

    S* getState() const { return current; }

    Owner* owner;
    S* current = nullptr;
};

template <typename S>
class StaticSubState : public S {
public:
    using S::S;

    virtual void setParentState(S* parentState) { parent = parentState; }

    // The sub-state exits and its parent resumes (it does not enter again). Nothing for a
    // sub-state that was never pushed.
    void returnToParent() {
        if (!machine) {
            return;
        }
        StaticStateMachine<S>* const pushedBy = machine;
        machine = nullptr;
        if (pushedBy->current) {
            pushedBy->current->exit();
        }
        pushedBy->current = parent;
        if (parent) {
            parent->owner = pushedBy->owner;
            parent->resume();
        }
    }

    S* parent = nullptr;

private:
    friend class StaticStateMachine<S>;
    StaticStateMachine<S>* machine = nullptr;
};

// Transition: a modifier that runs a progress between 0 and 1 over a duration and applies it to
// a target; the fades apply it as the target's opacity. Screens show and hide with them.
#pragma once

#include "engine/Modifier.h"
#include "engine/Object.h"

namespace engine {
class Component;
}

class Transition : public engine::Modifier, public engine::Object {
public:
    static constexpr int kForward = 0;
    static constexpr int kBackward = 1;

    // A duration of 0 or less finishes every run at once, at its end progress.
    explicit Transition(float duration);
    ~Transition() override;

    // Advances the running progress by the frame's time and applies it to the target (the
    // component argument is not used).
    void apply(engine::UpdateContext* ctx, engine::Component* component) override;
    virtual void attach(engine::Component* target) { m_target = target; }
    // Clamped to 0..1 and applied at once; the remaining time follows it in the current direction.
    virtual void setProgress(float progress);
    // From the beginning when finished; continues from where it stands when reversed mid-run.
    virtual void start(int direction);
    virtual bool isFinished() { return m_finished; }
    virtual void applyProgress() = 0;

    engine::Component* getTarget() const { return m_target; }
    int getDirection() const { return m_direction; }
    float getProgress() const { return m_progress; }
    float getDuration() const { return m_duration; }
    float getRemaining() const { return m_remaining; }

protected:
    engine::Component* m_target = nullptr;
    int m_direction = kForward;
    float m_progress = 0.0f;
    float m_duration;
    float m_remaining = 0.0f;
    bool m_finished = true;

private:
    void computeProgress();
    void remainingFromProgress();
    void testEnd();
};

// Sets the target's opacity to the progress.
class FadeTransition : public Transition {
public:
    explicit FadeTransition(float duration) : Transition(duration) {}
    void applyProgress() override;
};

// Only raises the target's opacity; 0.3 seconds.
class FadeInTransition : public Transition {
public:
    FadeInTransition() : Transition(0.3f) {}
    void applyProgress() override;
};

// Only lowers the target's opacity.
class FadeOutTransition : public Transition {
public:
    explicit FadeOutTransition(float duration) : Transition(duration) {}
    void applyProgress() override;
};

// UnlockSparkle: the light that runs along one path of a locked network, from segment centre to segment centre,
// telling its processor where it enters, crosses and leaves each segment; those notices light and pay the cells.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "tools/SceneObjectMixin.h"

#include <string>

class ICellPathSegment;
class UnlockProcessor;

namespace engine {
class Container;
}

class UnlockSparkle : public engine::Object, public SceneObjectMixin {
public:
    // What the processor draws for a sparkle from its description.
    struct Motion {
        float speed = 100.0f;
        float delay = 0.0f;
        float accel = 0.0f;
        float accelDelay = 0.0f;
        float maxSpeed = 100.0f;
    };

    // The slowest a sparkle may run: a speed from data of 0 or less would leave it standing on its path for ever.
    static constexpr float kMinSpeed = 1.0f;
    // A frame leaves the movement loop once less than this much of it is left; the rest waits for the next frame.
    static constexpr float kMinStep = 0.001f;
    // Cells that do not advance the path meter are passed at once.
    static constexpr float kPassFactor = 100000000.0f;

    UnlockSparkle(UnlockProcessor* processor, const std::string& image, const std::string& effect, const Motion& motion,
                  const std::string& fireSound);
    ~UnlockSparkle() override;

    // True once the sparkle has reached the end of its path and left the scene.
    bool update(float dt);

    float getSpeed() const { return m_speed; }
    float getSpeedFactor() const { return m_speedFactor; }
    bool isShown() const { return m_shown; }

private:
    bool advance();
    void checkMidpoint();
    void enterSegment(ICellPathSegment* segment);
    void exitSegment(ICellPathSegment* segment);
    void reparent(bool atOrigin);
    bool midpointPending() const;
    static engine::Vector2<float> positionOf(ICellPathSegment* segment);
    void finish();

    UnlockProcessor* m_processor;
    float m_maxSpeed;
    float m_accelDelay;
    float m_speed;
    float m_delay;
    float m_accel;
    // Frame time not yet spent on movement: short frames add up instead of being lost.
    float m_pending = 0.0f;
    bool m_shown = false;
    bool m_finished = false;
    engine::Ref<ICellPathSegment> m_previous;
    engine::Ref<ICellPathSegment> m_target;
    engine::Ref<ICellPathSegment> m_lastEntered;
    engine::Ref<ICellPathSegment> m_lastExited;
    float m_speedFactor = 1.0f;
    engine::Ref<engine::Container> m_parent;
    engine::Vector2<float> m_from;
    engine::Vector2<float> m_to;
    std::string m_fireSound;
};

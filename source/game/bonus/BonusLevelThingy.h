// BonusLevelThingy: one clickable item of a bonus level. It shows its images and effects, spins, and flies along its
// path or, when parabolic, in an arc into the level's pot; a click turns it into its follow-up thingy. It is done
// when its lifetime is over, when it has landed, or when it has changed.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/SceneObjectMixin.h"

class BonusLevelThingyClass;
class BonusLevelThingySequence;
class CoinFlip;

namespace engine {
class Component;
class Path;
} // namespace engine

class BonusLevelThingy : public engine::Object, public SceneObjectMixin, public sigslot::HasSlots {
public:
    // A thingy's lifetime when the player's bonus and its own lifetime add up to nothing.
    static constexpr float kFallbackLifetime = 3.0f;

    // Builds the thingy's picture (under-effects, image, looping animation, over-effects) and plays its sound; its
    // spin speed is drawn once.
    BonusLevelThingy(BonusLevelThingyClass* thingyClass, BonusLevelThingySequence* sequence);
    ~BonusLevelThingy() override;

    // One frame; true when the thingy is done.
    bool update(float dt);
    // Whether the screen point hits the thingy: a hit marks it clicked for good. The answer is true only for a hit
    // thingy that changes on a click and is not nasty; nothing hits while the game is paused.
    bool hitTest(const engine::Vector2<float>& point);

    // Flies the thingy from its start offset into the target (the level's pot) along an arc that lasts as many
    // seconds as one over the velocity multiplier drawn. Without a target, speed or distance it lands at once.
    void startArc(engine::Component* target);
    // The landing in the pot counts the thingy: one up, or one down for a nasty one.
    void onLanded(int kind);

    void setPath(engine::Path* path);
    // Added to the path's points; where a thingy without a path or flight stays.
    void setOffset(const engine::Vector2<float>& offset) { m_offset = offset; }
    const engine::Vector2<float>& getOffset() const { return m_offset; }
    void setSecondary(bool secondary) { m_secondary = secondary; }
    void setOtherHitCount(int count) { m_otherHits = count; }

    BonusLevelThingyClass* getThingyClass() const { return m_class; }
    // The thingy's place on the screen.
    engine::Vector2<float> getScreenPosition();
    float getLifetime() const { return m_lifetime; }
    float getSpinSpeed() const { return m_spinSpeed; }
    bool isClicked() const { return m_clicked; }
    bool hasLanded() const { return m_landed; }
    bool isSecondary() const { return m_secondary; }
    int getOtherHitCount() const { return m_otherHits; }
    CoinFlip* getFlight() const { return m_flight.get(); }

private:
    // The thingy changes into its follow-up: the click's scoring events, the follow-up thingy and the statistic.
    void changeOnClick();

    BonusLevelThingyClass* m_class;
    BonusLevelThingySequence* m_sequence;
    engine::Ref<engine::Path> m_path;
    engine::Ref<CoinFlip> m_flight;
    float m_timeAlive = 0.0f;
    float m_lifetime = 0.0f;
    float m_spinSpeed = 0.0f;
    engine::Vector2<float> m_offset{0.0f, 0.0f};
    float m_tooltipCountdown = 0.0f;
    bool m_clicked = false;
    bool m_landed = false;
    bool m_secondary = false;
    int m_otherHits = 0;
};

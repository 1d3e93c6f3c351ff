// engine::AnimatedImage: a component that plays one animation of an engine::AnimationData once,
// back and forth, or in a loop, at an adjustable speed, and signals when it stops.
#pragma once

#include "engine/AnimationData.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

namespace engine {

class AnimatedImage : public Component {
public:
    // What happens at the end of the animation.
    static constexpr int kEndOnce = 0;
    static constexpr int kEndShuttle = 1;
    static constexpr int kEndLoop = 2;
    // One update steps at most this many frames; time owed beyond them is dropped, so a huge
    // frame rate or speed cannot stall the frame.
    static constexpr int kMaxStepsPerAdvance = 1000;

    AnimatedImage();
    ~AnimatedImage() override;

    // Plays forwards.
    void play() override;
    // Stops and goes back to frame 0 of the frame list.
    void reset() override;
    // Emits the stopped signal with the animation index.
    void stop() override;
    bool isStopped() override { return !isPlaying(); }
    // Stopped after playing began (or after a direction was set).
    bool isFinished() override { return !isPlaying() && m_started; }
    bool isPlaying() override { return m_direction != 0; }
    // Runs the frame clock; each frame's duration passed steps one frame.
    void advance(float seconds) override;
    void draw(DrawContext* ctx) override;
    // Only the frame clock runs: no effects, modifiers or removal for an animated image.
    void update(UpdateContext* ctx) override;
    // The first frame's extent around the position; the scale is not applied.
    void updateBounds() override;

    void setAnimationData(AnimationData* data);
    AnimationData* getAnimationData() const { return m_data.get(); }
    // 1 forwards, -1 backwards, 0 stopped; marks the image started either way.
    void setDirection(int direction);
    int getDirection() const { return m_direction; }
    // Without a record for the index only the index changes.
    void setAnimation(int index, int frameOffset);
    int getAnimationIndex() const { return m_animationIndex; }
    // The shown frame relative to the animation's first; 0 without data, frames or record.
    int getAnimationFrame() const;
    // The animation's frame count; 0 without data, frames or record.
    int getAnimationLength() const;
    // The shown frame's index in the data's frame list.
    int getFrame() const { return m_frame; }
    float getFrameTimer() const { return m_frameTimer; }

    sigslot::signal1<unsigned int> stoppedSignal;
    // Written directly by the creators (screen layouts).
    int endMode = kEndOnce;
    float speed = 1.0f;

private:
    const AnimationData::Animation* currentAnimation() const;
    void step();

    Ref<AnimationData> m_data;
    int m_animationIndex = 0;
    int m_frame = 0;
    int m_direction = 0;
    float m_frameTimer = 0.0f;
    bool m_started = false;
};

} // namespace engine

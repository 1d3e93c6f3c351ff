// engine::AnimatedImage: the frame clock with its three end modes, drawing the shown frame and the
// bounds of the first.
#include "engine/AnimatedImage.h"

#include "engine/DrawContext.h"
#include "engine/UpdateContext.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace engine {

namespace {

// Fits 64-bit frame arithmetic back into an int; for example, INT_MAX + 1 stays INT_MAX.
int clampFrame(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

AnimatedImage::AnimatedImage() {
    setName("AnimatedImage");
}

AnimatedImage::~AnimatedImage() = default;

// Only the direction changes, so play resumes from the current frame and the time left on it.
void AnimatedImage::play() {
    m_direction = 1;
    setFlags(kFlagNeedsUpdate);
    m_started = true;
}

void AnimatedImage::reset() {
    stop();
    m_frame = 0;
}

void AnimatedImage::stop() {
    m_frameTimer = 0.0f;
    m_ownFlags &= ~kFlagNeedsUpdate;
    refreshFlags(kFlagNeedsUpdate);
    m_direction = 0;
    // The signal goes out on every stop, including from reset and from a step with nothing to
    // play.
    stoppedSignal.emit(static_cast<unsigned int>(m_animationIndex));
}

void AnimatedImage::advance(float seconds) {
    // The timer holds the time left on the shown frame. Example: duration 1/30 s, speed 2 and 0.05
    // s elapsed take 0.1 s off, which is about three steps.
    m_frameTimer -= speed * seconds;
    for (int steps = 0; m_frameTimer < 0.0f; ++steps) {
        if (steps == kMaxStepsPerAdvance) {
            m_frameTimer = 0.0f;
            break;
        }
        step();
    }
    // A value unequal to itself is NaN.
    if (m_frameTimer != m_frameTimer) {
        // An infinite frame duration met an infinite elapsed time: start the frame afresh.
        m_frameTimer = 0.0f;
    }
}

void AnimatedImage::step() {
    const AnimationData::Animation* animation = currentAnimation();
    if (!animation || m_data->getFrameCount() == 0) {
        // Also for an index without a record: nothing to step through.
        stop();
        return;
    }
    // In 64 bits: records made through the API may hold any int.
    const int64_t first = animation->startFrame;
    // endFrame is exclusive, so this is the animation's last frame shown.
    const int64_t last = int64_t{animation->endFrame} - 1;
    // Frames past either end (a large offset given to setAnimation) count as at that end.
    if (m_direction == 1 && m_frame >= last) {
        if (endMode == kEndLoop) {
            m_frame = clampFrame(first);
        } else if (endMode == kEndShuttle) {
            m_direction = -1;
            // Example: range 3..7, moving forwards at 7: the direction turns and frame 6 follows.
            // With a one-frame range the frame stays at 3.
            m_frame = clampFrame(std::max(first, last - 1));
        } else {
            stop();
            return;
        }
    } else if (m_direction == -1 && m_frame <= first) {
        if (endMode == kEndLoop) {
            m_frame = clampFrame(last);
        } else if (endMode == kEndShuttle) {
            m_direction = 1;
            m_frame = clampFrame(std::min(last, first + 1));
        } else {
            stop();
            return;
        }
    } else {
        // Inside the range, the frame moves by the direction's value.
        m_frame += m_direction;
    }
    // A step that stops returns before this line, so a stopped image gets no more frame time.
    m_frameTimer += animation->frameDuration;
}

void AnimatedImage::draw(DrawContext* ctx) {
    if (m_data && m_data->getFrameCount() > 0 && (m_subtreeFlags & ~suppressedFlags & kFlagVisible)) {
        // A frame index outside the list gets a null surface and draws nothing.
        if (Surface* frame = m_data->getFrame(m_frame)) {
            ctx->drawImage(frame);
        }
    }
    refreshHeld(kFlagVisible);
}

void AnimatedImage::update(UpdateContext* ctx) {
    advance(ctx->dt);
}

void AnimatedImage::updateBounds() {
    const Vector2<float>& p = getPosition();
    if (!m_data || m_data->getFrameCount() == 0) {
        m_bounds = Rect<float>();
    } else if (Surface* first = m_data->getFrame(0)) {
        // The origin offsets the box from the position. Example: position (100, 50), origin (16,
        // 16) and a 32x32 frame give the box 84,34 to 116,66.
        const float* o = first->getOrigin();
        const float w = static_cast<float>(first->getWidth());
        const float h = static_cast<float>(first->getHeight());
        m_bounds = Rect<float>(p.x - o[0], p.y - o[1], p.x + w - o[0], p.y + h - o[1]);
    } else {
        m_bounds = Rect<float>(p.x, p.y, p.x, p.y);
    }
    refreshFlags(kFlagBoundsDirty);
}

void AnimatedImage::setAnimationData(AnimationData* data) {
    m_data = data;
    // New data may have a different first frame, so the bounds are recomputed later.
    markBoundsDirty();
    setFlags(kFlagVisible);
}

void AnimatedImage::setDirection(int direction) {
    m_direction = direction;
    setFlags(kFlagNeedsUpdate);
    m_started = true;
}

void AnimatedImage::setAnimation(int index, int frameOffset) {
    // Without data or frames, or with a negative index, nothing changes, including the index.
    if (!m_data || m_data->getFrameCount() == 0 || index < 0) {
        return;
    }
    m_animationIndex = index;
    if (const AnimationData::Animation* animation = m_data->getAnimation(index)) {
        // The shown frame restarts from the record's start plus the offset, with a full frame's
        // time on the clock.
        m_frame = clampFrame(int64_t{animation->startFrame} + frameOffset);
        m_frameTimer = animation->frameDuration;
    }
}

int AnimatedImage::getAnimationFrame() const {
    const AnimationData::Animation* animation = currentAnimation();
    return animation && m_data->getFrameCount() > 0 ? m_frame - animation->startFrame : 0;
}

int AnimatedImage::getAnimationLength() const {
    const AnimationData::Animation* animation = currentAnimation();
    return animation && m_data->getFrameCount() > 0 ? animation->endFrame - animation->startFrame : 0;
}

const AnimationData::Animation* AnimatedImage::currentAnimation() const {
    return m_data ? m_data->getAnimation(m_animationIndex) : nullptr;
}

} // namespace engine

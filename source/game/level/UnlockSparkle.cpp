// The unlock sparkle: its wait, its first show on the path's first segment, its speed and its run from centre to
// centre with the notices at every halfway point and every arrival.
#include "game/level/UnlockSparkle.h"

#include "engine/Container.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/level/UnlockProcessor.h"
#include "game/shell/ShellFunctions.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"
#include "tools/ThemedImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Euclidean length, used both for the distance left to the target centre and for the halfway test.
float length(const engine::Vector2<float>& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Turns a non-finite speed, or one below kMinSpeed, into kMinSpeed, so neither the start speed nor
// the cap is ever under that floor.
float sanitizedSpeed(float speed) {
    return std::isfinite(speed) ? std::max(speed, UnlockSparkle::kMinSpeed) : UnlockSparkle::kMinSpeed;
}

float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// The sparkle starts hidden and stays so until its delay runs out; non-finite delays and
// acceleration fall back to zero.
UnlockSparkle::UnlockSparkle(UnlockProcessor* processor, const std::string& image, const std::string& effect,
                             const Motion& motion, const std::string& fireSound)
    : m_processor(processor), m_maxSpeed(sanitizedSpeed(motion.maxSpeed)),
      m_accelDelay(finiteOr(motion.accelDelay, 0.0f)), m_speed(sanitizedSpeed(motion.speed)),
      m_delay(finiteOr(motion.delay, 0.0f)), m_accel(finiteOr(motion.accel, 0.0f)), m_fireSound(fireSound) {
    setVisible(false);
    if (!effect.empty()) {
        if (IGameAppServices* const services = IGameAppServices::getInstance()) {
            showFxScreenAt(*services, container.get(), effect, engine::Vector2<float>(0.0f, 0.0f));
        }
    }
    if (!image.empty()) {
        container->addChild(new ThemedImage(image, true));
    }
}

UnlockSparkle::~UnlockSparkle() = default;

// Scene position of the segment's object, or the zero vector for a null segment or one with no
// object.
engine::Vector2<float> UnlockSparkle::positionOf(ICellPathSegment* segment) {
    ISceneObject* const object = segment ? segment->asObject() : nullptr;
    return object ? object->getScenePosition() : engine::Vector2<float>();
}

// Returns true once the sparkle has finished and false while it still runs.
bool UnlockSparkle::update(float dt) {
    if (m_finished) {
        return true;
    }
    m_delay -= dt;
    if (m_delay > 0.0f) {
        return false;
    }
    // First show: the sparkle is placed at the origin of the first segment's parent, enters that
    // segment, then advance() crosses it at once. If the path holds just that segment, the sparkle
    // finishes without ever becoming visible.
    if (!m_shown) {
        m_shown = true;
        m_target = m_processor->nextSegment(this);
        reparent(true);
        enterSegment(m_target.get());
        if (!advance()) {
            finish();
            return true;
        }
        setVisible(true);
        if (!m_fireSound.empty()) {
            if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
                // Randomises the pitch between about 0.9 and 1.1 so repeated launches do not sound
                // identical.
                const float pitch = 0.9f + static_cast<float>(engine::rand()) / engine::kRandMax * 0.2f;
                app->playSound(m_fireSound, 1.0f, pitch);
            }
        }
    }
    // Acceleration starts only after accelDelay; the speed then stays between kMinSpeed and
    // maxSpeed.
    if (m_accelDelay > 0.0f) {
        m_accelDelay -= dt;
    } else {
        m_speed = std::min(m_speed + m_accel * dt, m_maxSpeed);
        m_speed = std::max(m_speed, kMinSpeed);
    }
    m_pending += dt;
    float remaining = m_pending;
    // Frame time up to kMinStep is carried over in m_pending rather than spent on a tiny move.
    if (remaining <= kMinStep) {
        return false;
    }
    // Example: speed 100, factor 1, 0.05 s left gives 5 units of travel; a centre 3 units away is
    // reached, and the remaining 0.02 s is spent on the next segment.
    while (remaining > kMinStep) {
        const float stepSpeed = m_speedFactor * m_speed;
        float travel = remaining * stepSpeed;
        const engine::Vector2<float> here = getScenePosition();
        const engine::Vector2<float> d = m_target ? positionOf(m_target.get()) - here : engine::Vector2<float>();
        const float h = length(d);
        engine::Vector2<float> move;
        if (travel > h) {
            travel = h;
            if (!advance()) {
                finish();
                return true;
            }
            move = d;
        } else {
            // With h zero, travel is at most zero here, so the move is zero.
            const float scale = h > 0.0f ? travel / h : travel;
            move = engine::Vector2<float>(d.x * scale, d.y * scale);
        }
        setScenePosition(here + move);
        checkMidpoint();
        // Each pass either reaches a segment (the path is finite) or spends what is left of the frame.
        remaining -= travel / stepSpeed;
    }
    // Any unspent time carries into the next frame.
    m_pending = std::max(remaining, 0.0f);
    return false;
}

// True while the sparkle has not yet exited its previous segment or entered its target, i.e.
// before the halfway point.
bool UnlockSparkle::midpointPending() const {
    return m_lastExited != m_previous || m_lastEntered != m_target;
}

// If a long step jumped past the halfway point, the missed exit and enter notices are sent first,
// so each segment is entered before it is crossed. Returns false at the path's end, after the
// final exit and leave.
bool UnlockSparkle::advance() {
    if (midpointPending()) {
        exitSegment(m_previous.get());
        enterSegment(m_target.get());
    }
    m_processor->onSparkleCrossed(m_target.get(), this, true);
    const engine::Ref<ICellPathSegment> oldPrevious = m_previous;
    m_previous = m_target;
    m_target = m_processor->nextSegment(this);
    reparent(false);
    // A segment is left only on arrival at the following centre, after its exit at the halfway
    // point.
    if (oldPrevious) {
        m_processor->onSparkleLeft(oldPrevious.get(), this);
    }
    if (!m_target) {
        exitSegment(m_previous.get());
        m_processor->onSparkleLeft(m_previous.get(), this);
        return false;
    }
    m_from = positionOf(m_previous.get());
    m_to = positionOf(m_target.get());
    return true;
}

// The halfway point counts once the sparkle is at least as close to the target centre as to the
// one it came from.
void UnlockSparkle::checkMidpoint() {
    const engine::Vector2<float> p = getScenePosition();
    if (length(p - m_from) >= length(p - m_to) && midpointPending()) {
        exitSegment(m_previous.get());
        enterSegment(m_target.get());
    }
}

void UnlockSparkle::enterSegment(ICellPathSegment* segment) {
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    IGameCell* const cell = host ? host->asGameCell() : nullptr;
    // Cells that do not count for the goal are run through at kPassFactor times the speed.
    m_speedFactor = !cell || cell->countsForGoal() ? 1.0f : kPassFactor;
    m_lastEntered = segment;
    m_processor->onSparkleEntered(segment, this);
}

void UnlockSparkle::exitSegment(ICellPathSegment* segment) {
    m_processor->onSparkleExited(segment, this);
    m_lastExited = segment;
}

// Moves the container under the target host's scene parent while keeping its scene position, or
// puts it at the new parent's origin on first show; with no such parent it stays detached at its
// old scene position.
void UnlockSparkle::reparent(bool atOrigin) {
    const engine::Vector2<float> scene = getScenePosition();
    if (engine::Container* const parent = container->getParent()) {
        parent->removeChild(container.get());
    }
    m_parent = nullptr;
    IPathHost* const host = m_target ? m_target->getHost() : nullptr;
    engine::Container* const parent = host ? host->getSceneParent() : nullptr;
    if (!parent) {
        setPosition(scene);
        return;
    }
    m_parent = parent;
    parent->addChild(container.get());
    if (atOrigin) {
        setPosition(engine::Vector2<float>(0.0f, 0.0f));
    } else {
        setScenePosition(scene);
    }
}

void UnlockSparkle::finish() {
    m_finished = true;
    removeFromScene();
    m_parent = nullptr;
}

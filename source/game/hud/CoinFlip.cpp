// Coin flights. Every flight ends: one without a horizontal distance or a positive speed lands at once on its
// target, steps never overshoot the flight time, and nothing from data can put a coin at a place that is not a
// number.
#include "game/hud/CoinFlip.h"

#include "data/PrintLog.h"
#include "engine/AnimatedImage.h"
#include "engine/Container.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/hud/CoinArt.h"
#include "tools/IVelmarisApp.h"
#include "tools/ScenePlaces.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>

namespace {

// A bounce longer than this in one update is cut short: the frame it belongs to has stalled.
constexpr int kMaxBounceSteps = 900;

// A flight with no parent flies in the scene layer "coins"; if that lookup also gives null, setUp
// adds the component to nothing.
engine::Container* flightParent(engine::Container* parent) {
    return parent ? parent : sceneLayer("coins");
}

// Keeps NaN and infinite positions away from setPosition: a non-finite start or target leaves the
// component where it was.
bool isFinite(const engine::Vector2<float>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Frame times that are not a positive number advance nothing.
float usableDt(float dt) {
    // NaN fails the comparison too and becomes 0.
    return dt > 0.0f ? dt : 0.0f;
}

} // namespace

CoinFlip::CoinFlip(const std::string& animation, const std::string& trailEffect, int kind, engine::Container* parent,
                   float speed, const engine::Vector2<float>& start, const engine::Vector2<float>& target,
                   float startScale)
    : m_kind(kind), m_startScale(startScale), m_endScale(1.0f) {
    // Kinds 0 to 3 are expected; any other kind is only logged, and the flight still runs and
    // emits it on landing.
    if (kind >= 4 || kind < 0) {
        printLog("WARNING VALUE OUTSIDE OF EXPECTED RANGE! %s: %d\n", animation.c_str(), kind);
    }
    // flyer holds the new container only inside the constructor; m_component, also a Ref, keeps it
    // afterwards.
    const engine::Ref<engine::Container> flyer(new engine::Container("CoinFlip: " + animation + "/" + trailEffect));
    m_component = flyer.get();
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (!trailEffect.empty() && services) {
        // The trail is a child of the flying container, so it moves with the coin until land()
        // moves it to the fx layer.
        m_trail = services->showFxScreen(trailEffect, flyer.get());
    }
    if (!animation.empty()) {
        CoinAnimation art;
        if (findCoinAnimation(currentTheme(), animation, art)) {
            const engine::Ref<engine::AnimatedImage> image(new engine::AnimatedImage());
            image->setAnimationData(art.data);
            image->endMode = engine::AnimatedImage::kEndLoop;
            const int length = art.animation->endFrame - art.animation->startFrame;
            // The start frame is 2, 3 or 4, capped at length - 1. An animation of 3 frames always
            // starts on frame 2, and one of 1 frame on frame 0; findCoinAnimation guarantees a
            // length of at least 1.
            image->setAnimation(art.index, std::min(2 + engine::rand() % 3, length - 1));
            image->play();
            flyer->addChild(image.get());
        } else {
            printLog("COIN FLIGHT: NO ANIMATION \"%s\" IN THE THEME; THE COIN FLIES WITHOUT A PICTURE\n",
                     animation.c_str());
        }
    }
    // Both constructors end here, after the scales are set, because setUp applies m_startScale.
    setUp(parent, speed, start, target);
}

CoinFlip::CoinFlip(engine::Component* component, int kind, engine::Container* parent, float speed,
                   const engine::Vector2<float>& start, const engine::Vector2<float>& target, float endScale)
    : m_kind(kind), m_startScale(1.0f), m_endScale(endScale), m_component(component) {
    if (kind > 3 || kind < 0) {
        printLog("WARNING VALUE OUTSIDE OF EXPECTED RANGE! %d\n", kind);
    }
    setUp(parent, speed, start, target);
}

CoinFlip::~CoinFlip() {
    // An owner that has moved the picture on after the landing keeps it where it put it.
    if (m_component && m_parent && m_component->getParent() == m_parent.get()) {
        m_parent->removeChild(m_component.get());
    }
}

void CoinFlip::setUp(engine::Container* parent, float speed, const engine::Vector2<float>& start,
                     const engine::Vector2<float>& target) {
    m_parent = flightParent(parent);
    // start comes in screen coordinates; subtracting the parent's screen position puts it in the
    // parent's space, the same space as target. For example, (400, 300) in a parent at (100, 50)
    // gives (300, 250).
    m_start = start - screenPositionOf(m_parent.get());
    m_target = target;
    if (m_component) {
        m_component->setScale(m_startScale);
        if (m_parent) {
            m_parent->addChild(m_component.get());
        }
        if (isFinite(m_start)) {
            m_component->setPosition(m_start);
        }
    }
    const float dx = m_target.x - m_start.x;
    const float dy = m_target.y - m_start.y;
    m_flightTime = 0.0f;
    m_velocity = engine::Vector2<float>(0.0f, 0.0f);
    // A speed that is zero, negative or NaN, a horizontal distance under kMinDistance, or a
    // non-finite dy all leave m_flightTime at 0, so the first update lands the coin.
    if (!(speed > 0.0f) || !(std::fabs(dx) >= kMinDistance) || !std::isfinite(dy)) {
        return;
    }
    // The horizontal speed is constant, and vy is chosen so the arc reaches dy exactly at
    // flightTime. For example, dx 300 at speed 600 gives 0.5 s; with dy 0, vy =
    // -(0.5*1500*0.25)/0.5 = -375, an upward throw.
    const float flightTime = std::fabs(dx) / speed;
    const float vx = dx > 0.0f ? speed : -speed;
    const float vy = (dy - 0.5f * kGravity * flightTime * flightTime) / flightTime;
    // Extreme inputs can still overflow; the flight then lands at once instead.
    if (std::isfinite(flightTime) && flightTime > 0.0f && std::isfinite(vx) && std::isfinite(vy)) {
        m_flightTime = flightTime;
        m_velocity = engine::Vector2<float>(vx, vy);
    }
}

bool CoinFlip::update(float dt) {
    if (m_landed) {
        return true;
    }
    if (m_time < m_flightTime) {
        const float remaining = m_flightTime - m_time;
        const float step = std::min(usableDt(dt), remaining);
        if (m_component) {
            // The scale uses the progress before this step and is clamped at 0, so an endScale
            // below 0 never gives a negative scale.
            const float progress = m_time / m_flightTime;
            m_component->setScale(std::max(0.0f, m_startScale + progress * (m_endScale - m_startScale)));
            // Retarget drift is spread over the remaining steps in proportion to their length, and
            // the target shifts by the same amount, so land() snaps to the moved target.
            const float share = step / m_flightTime;
            const engine::Vector2<float> drift(m_drift.x * share, m_drift.y * share);
            // This is the exact displacement under constant gravity over one step, v*h +
            // 0.5*g*h^2, so the path does not depend on how the frames split the time.
            const engine::Vector2<float> move(step * m_velocity.x + drift.x,
                                              step * m_velocity.y + 0.5f * kGravity * step * step + drift.y);
            m_component->setPosition(m_component->getPosition() + move);
            m_target += drift;
        }
        m_velocity.y += kGravity * step;
        // The last step lands exactly on the flight time, so a long frame ends the flight in that frame.
        m_time = step >= remaining ? m_flightTime : m_time + step;
        if (m_time < m_flightTime) {
            return false;
        }
    }
    land();
    return true;
}

void CoinFlip::land() {
    if (m_component) {
        // Steps add up in floats; the landing is on the target itself.
        if (isFinite(m_target)) {
            m_component->setPosition(m_target);
        }
        // Timed flights set their scale in update; a flight with no flight time never ran that
        // code, so its end scale is set here.
        if (m_flightTime == 0.0f) {
            m_component->setScale(std::max(0.0f, m_endScale));
        }
    }
    // The local Ref keeps the trail alive after m_trail is cleared and while it changes parent.
    if (const engine::Ref<engine::Component> trail = m_trail) {
        m_trail = nullptr;
        // The trail's particles fade out where the coin landed, not inside the picture that stays.
        if (engine::Container* const fx = sceneLayer("fx")) {
            // The screen position is read before reparenting and then converted into fx-layer
            // coordinates, so the trail stays put on screen.
            const engine::Vector2<float> place = screenPositionOf(trail.get()) - screenPositionOf(fx);
            fx->addChild(trail.get());
            trail->setPosition(place);
        }
        trail->stop();
        trail->setFlags(engine::kFlagRemoveWhenFinished);
    }
    m_landed = true;
    landed.emit(m_kind);
}

void CoinFlip::retarget(const engine::Vector2<float>& target) {
    if (!m_component || m_landed || !isFinite(target)) {
        return;
    }
    const engine::Vector2<float> wanted = target - screenPositionOf(m_parent.get());
    // A flight with no time has no steps to drift over, so the target is simply replaced for
    // land().
    if (m_flightTime == 0.0f) {
        m_target = wanted;
        return;
    }
    // This is the fraction of the flight still to fly, and dividing by it makes the per-step
    // shares add up to the whole offset. For example, halfway through (left 0.5) with a target 20
    // px further right, drift.x is 40, and the remaining half applies 20.
    const float left = 1.0f - m_time / m_flightTime;
    if (left > 0.0f) {
        m_drift = engine::Vector2<float>((wanted.x - m_target.x) / left, (wanted.y - m_target.y) / left);
    }
}

CoinBounce::CoinBounce(engine::Component* component, int hops, float speedFactor, const std::string& bounceSound,
                       int kind, engine::Container* parent, float hopSpeed, const engine::Vector2<float>& start,
                       const engine::Vector2<float>& finalTarget, float endScale)
    : m_component(component), m_parent(flightParent(parent)), m_kind(kind), m_hops(std::max(1, hops)),
      m_remaining(m_hops - 1), m_hopSpeed(hopSpeed), m_speedFactor(speedFactor), m_bounceSound(bounceSound),
      m_endScale(endScale), m_finalTarget(finalTarget) {
    const engine::Vector2<float> parentScreen = parentScreenPosition();
    // This is the horizontal distance per hop, in screen terms. For example, start x 100, parent
    // at 0, target x 500 and 4 hops give 100 px per hop.
    m_stepX = (parentScreen.x + m_finalTarget.x - start.x) / static_cast<float>(m_hops);
    if (m_remaining == 0) {
        // A bounce of one hop has no floor to bounce on: it flies straight to its target.
        m_hop = new CoinFlip(m_component.get(), m_kind, m_parent.get(), m_hopSpeed, start, m_finalTarget, m_endScale);
    } else {
        // The first floor point is one step across from start at kFloorY, converted to parent
        // coordinates; hops before the last end at scale 1.
        const engine::Vector2<float> floor(start.x - parentScreen.x + m_stepX, kFloorY - parentScreen.y);
        m_hop = new CoinFlip(m_component.get(), m_kind, m_parent.get(), m_hopSpeed, start, floor, 1.0f);
    }
    // Applied once, after the first hop is built, so every later hop flies at speedFactor times
    // the first hop's speed.
    m_hopSpeed *= m_speedFactor;
}

CoinBounce::~CoinBounce() = default;

engine::Vector2<float> CoinBounce::parentScreenPosition() const {
    return screenPositionOf(m_parent.get());
}

bool CoinBounce::update(float dt) {
    if (m_remaining < 0) {
        return true;
    }
    // Time is spent in fixed kStep slices, so hops do not depend on the frame rate; any leftover
    // below kStep waits for the next update.
    m_accumulator += usableDt(dt);
    for (int steps = 0; m_accumulator >= kStep; ++steps) {
        // 900 steps is about 10 s of kStep.
        if (steps == kMaxBounceSteps) {
            m_accumulator = 0.0f;
            break;
        }
        m_accumulator -= kStep;
        if (!m_hop->update(kStep)) {
            continue;
        }
        // A zero count means the hop that just landed was the last; -1 then makes later updates
        // and retarget do nothing.
        if (m_remaining == 0) {
            m_remaining = -1;
            landed.emit(m_kind);
            return true;
        }
        // Through the application, so that the user's sound option holds for bounces too.
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        if (app && !m_bounceSound.empty()) {
            app->playSound(m_bounceSound, 1.0f, 1.0f);
        }
        // The next hop starts where this one landed and aims one step further across at the same
        // floor height.
        const engine::Vector2<float> nextStart = screenPositionOf(m_component.get());
        engine::Vector2<float> nextTarget =
            m_component ? m_component->getPosition() : engine::Vector2<float>(0.0f, 0.0f);
        nextTarget.x += m_stepX;
        --m_remaining;
        const bool last = m_remaining == 0;
        // Released first: a flight takes its picture out of the parent when it goes.
        m_hop = nullptr;
        m_hop = new CoinFlip(m_component.get(), m_kind, m_parent.get(), m_hopSpeed, nextStart,
                             last ? m_finalTarget : nextTarget, last ? m_endScale : 1.0f);
    }
    return false;
}

void CoinBounce::retarget(const engine::Vector2<float>& target) {
    // During the last hop, the flight itself drifts to the new target. Before that, only the
    // stored final target changes, and the last hop is built with it.
    if (m_remaining == 0) {
        m_hop->retarget(target);
    } else if (m_remaining > 0) {
        m_finalTarget = target - parentScreenPosition();
    }
}

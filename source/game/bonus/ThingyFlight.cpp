// The ballistic arc of a flying thingy: set up from the distance and the speed, stepped exactly for the constant
// acceleration, ended on the target.
#include "game/bonus/ThingyFlight.h"

#include "data/PrintLog.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>

ThingyFlight::ThingyFlight(engine::Component* component, int kind, engine::Container* parent, float speed,
                           const engine::Vector2<float>& start, const engine::Vector2<float>& target, float endScale)
    : m_kind(kind), m_target(target), m_endScale(endScale), m_component(component) {
    // A kind outside 0 to 3 is only logged and is still used as given.
    if (kind < 0 || kind > 3) {
        printLog("WARNING VALUE OUTSIDE OF EXPECTED RANGE! %d\n", kind);
    }
    if (!parent) {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        VelmarisScene* const scene = app ? app->getScene() : nullptr;
        parent = scene ? scene->getLayer("coins") : nullptr;
    }
    // Only the start is converted into the parent's coordinates; the target must already be in
    // them.
    engine::Vector2<float> from = start;
    if (parent) {
        from -= parent->getOffsetTo(nullptr);
    }
    m_component->setScale(1.0f);
    if (parent) {
        parent->addChild(m_component.get());
    }
    m_component->setPosition(from);
    const float dx = target.x - from.x;
    // Without speed or distance there is no flight time to divide by: the flight lands at once.
    if (!(speed > 0.0f) || dx == 0.0f || !std::isfinite(speed) || !std::isfinite(dx)) {
        return;
    }
    m_velocity.x = dx > 0.0f ? speed : -speed;
    m_flightTime = dx / m_velocity.x;
    // The vertical start velocity is chosen so the arc meets the target at the flight time. For
    // example, from (0,0) to (300,0) at speed 600 gives a time of 0.5 and vy = (0 - 750 × 0.25) /
    // 0.5 = -375.
    m_velocity.y = (target.y - from.y - 0.5f * kGravity * m_flightTime * m_flightTime) / m_flightTime;
}

ThingyFlight::~ThingyFlight() {
    if (engine::Container* const parent = m_component->getParent()) {
        parent->removeChild(m_component.get());
    }
}

bool ThingyFlight::update(float dt) {
    if (m_landed) {
        return true;
    }
    if (m_time < m_flightTime) {
        // The scale runs linearly from 1 to endScale, using the time before this step, and never
        // goes below 0.
        const float scale = std::max(0.0f, 1.0f + m_time * (m_endScale - 1.0f) / m_flightTime);
        m_component->setScale(scale);
        // The last step is cut short so that time ends exactly at the flight time.
        const float d = std::min(dt, m_flightTime - m_time);
        const engine::Vector2<float>& at = m_component->getPosition();
        // Position uses the velocity at the start of the step plus half gravity times d squared,
        // which is exact for constant acceleration whatever the frame length.
        m_component->setPosition(at.x + d * m_velocity.x, at.y + d * m_velocity.y + 0.5f * kGravity * d * d);
        m_velocity.y += kGravity * d;
        m_time += d;
    }
    if (m_time < m_flightTime) {
        return false;
    }
    if (m_flightTime <= 0.0f) {
        // Only a flight without flight time is placed on the target directly; a real flight's
        // steps already end there.
        m_component->setPosition(m_target);
    }
    // The flag is set before the signal is emitted, so any later update returns at its first check
    // and the signal fires only once.
    m_landed = true;
    landed.emit(m_kind);
    return true;
}

// Splats: their step over life, travel to a destination or along a path, and their text.
#include "tools/Splat.h"

#include "engine/Engine.h"
#include "engine/UpdateContext.h"
#include "tools/ScoringText.h"
#include "tools/SplatFactory.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <cmath>

namespace {

float magnitude(const engine::Vector2<float>& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

// Splats are flagged for update from the start. The bounds-dirty flag is suppressed here, as the
// factory's constructor also does.
Splat::Splat() {
    setFlags(engine::kFlagNeedsUpdate);
    suppressedFlags |= engine::kFlagBoundsDirty;
}

// Children are dropped first: at most an image and a text item, since createTextItem clears the
// rest.
Splat::~Splat() {
    removeAllChildren();
}

void Splat::update(engine::UpdateContext* ctx) {
    const float dt = ctx->dt;
    // Life counts down before anything moves. A step that takes it below zero does nothing more,
    // and the factory's next update retires the splat.
    remainingLife -= dt;
    if (remainingLife < 0.0f) {
        return;
    }
    const float elapsed = life - remainingLife;
    // t is the fraction of life used. A life of zero or less jumps straight to the end values.
    const float t = life > 0.0f ? elapsed / life : 1.0f;
    // Example: startOpacity 1, endOpacity 0, life 2 and elapsed 0.5 give t 0.25 and an opacity of
    // 0.75.
    const float opacity = std::clamp(startOpacity + t * (endOpacity - startOpacity), 0.0f, 1.0f);
    float u = 0.0f;
    // The scale change runs over a window of t. Example: a window of 0.2..0.6 at t 0.4 gives u
    // 0.5, halfway from startScale to endScale.
    if (t < scaleStartTime) {
        u = 0.0f;
    } else if (t > scaleEndTime || !(scaleEndTime > scaleStartTime)) {
        // A window of zero width steps at its start.
        u = 1.0f;
    } else {
        u = (t - scaleStartTime) / (scaleEndTime - scaleStartTime);
    }
    float scale = startScale + u * (endScale - startScale);
    // A negative or NaN scale is held at 0.
    if (!(scale > 0.0f)) {
        scale = 0.0f;
    }
    setScale(scale, scale);
    setOpacity(opacity);
    engine::Vector2<float> position = getPosition();
    // Motion follows one of three modes, in this order: the destination curve, driven by seconds
    // elapsed; the path, while its clock is below 1; otherwise velocity and forces.
    if (destinationMode) {
        const float f = destinationCurve.getValue(elapsed);
        position = {startPosition.x + (destination.x - startPosition.x) * f,
                    startPosition.y + (destination.y - startPosition.y) * f};
    } else if (pathMode && path && travelClock.time * travelClock.inverseDuration < 1.0f) {
        travelClock.update(dt);
        const float g = pathCurve.getValue(travelClock.time * travelClock.inverseDuration);
        // Path positions are offsets from startPosition.
        position = startPosition + path->getPosition(g);
    } else {
        // Acceleration acts along the current direction of travel. At rest d is zero, so only
        // externalForce can start the splat moving.
        const float speed = magnitude(velocity);
        const engine::Vector2<float> d =
            speed > 0.0f ? engine::Vector2<float>{velocity.x / speed, velocity.y / speed} : engine::Vector2<float>{};
        engine::Vector2<float> next{velocity.x + d.x * acceleration * dt, velocity.y + d.y * acceleration * dt};
        if (acceleration < 0.0f) {
            // Braking stops at rest and never reverses.
            if ((next.x < 0.0f) != (velocity.x < 0.0f) && next.x != 0.0f) {
                next.x = 0.0f;
            }
            if ((next.y < 0.0f) != (velocity.y < 0.0f) && next.y != 0.0f) {
                next.y = 0.0f;
            }
        }
        // The external force is added after braking, so it can still push a stopped splat. The
        // position then uses the new velocity.
        velocity = {next.x + externalForce.x * dt, next.y + externalForce.y * dt};
        position = {position.x + velocity.x * dt, position.y + velocity.y * dt};
    }
    setPosition(position.x, position.y);
    engine::Container::update(ctx);
}

void Splat::updateBounds() {
    engine::Container::updateBounds();
    // The clamp uses half the width, as for a centred image. Example: screen 800, w 50 and x 780
    // give x 750. Only x is moved.
    const float w = (m_bounds.right - m_bounds.left) / 2.0f;
    float x = getPosition().x;
    const float screen = static_cast<float>(engine::gEngine->getScreenWidth());
    if (x - w < 0.0f) {
        x = w;
    } else if (x + w > screen) {
        x = screen - w;
    }
    setPosition(x, getPosition().y);
}

TextItem* Splat::createTextItem() {
    engine::Ref<TextItem> item(new TextItem());
    item->setFont(getFont());
    item->setXAlign(1);
    item->setYAlign(1);
    if (textShadow) {
        item->style |= TextItem::kShadow;
        item->shadowOffset = textShadowOffset;
        item->shadowOpacity = textShadowOpacity;
    }
    // A colour mode is set only for a colour that is not white; alpha is not compared.
    if (color.r != 1.0f || color.g != 1.0f || color.b != 1.0f) {
        item->setColorMode(3);
        item->setColor(color);
    }
    // Any earlier child, such as an image, is replaced by the text item.
    removeAllChildren();
    addChild(item.get());
    item->updateBounds();
    return item.get();
}

void Splat::setDestination(float x, float y) {
    destination = {x, y};
    destinationMode = true;
    const float speed = magnitude(velocity);
    if (!(speed > 0.0f)) {
        return;
    }
    // Life is the travel time at the current speed. Example: a distance of 300 at speed 150 gives
    // a life of 2 seconds.
    life = magnitude(destination - startPosition) / speed;
    remainingLife = life;
    if (!(life > 0.0f)) {
        // Already there: finished at once.
        remainingLife = -1.0f;
        return;
    }
    destinationCurve.clearKeys();
    // The curve runs from 0 at time 0 to 1 at life. Splat::update scales the start-to-destination
    // vector by it.
    destinationCurve.addKey(0.0f, {0.0f, 0.0f, 1.0f, life, 0.0f});
    destinationCurve.addKey(life, {1.0f, 0.0f, 1.0f, 0.0f, 1.0f});
}

void Splat::setPath(float travelTime, int travelType, engine::Path* newPath) {
    pathMode = true;
    path = newPath;
    travelClock.duration = travelTime;
    // A travel time of 0 gives an inverse of 0, so the normalised time stays 0 and the splat stays
    // at the path's first point.
    travelClock.inverseDuration = travelTime != 0.0f ? 1.0f / travelTime : 0.0f;
    travelClock.time = 0.0f;
    travelClock.direction = 1;
    travelClock.mode = engine::TimeDriver::kModeOnce;
    pathCurve.clearKeys();
    engine::InterpolatorKey<float> first = engine::InterpolatorKey<float>::linear(0.0f);
    engine::InterpolatorKey<float> last = engine::InterpolatorKey<float>::linear(1.0f);
    // The handler maps easeIn to 1, easeOut to 2 and easeInOut to 3. A zero speed on a key's side
    // slows that end of the curve; other values stay linear.
    switch (travelType) {
    case 1:
        first.outSpeed = 0.0f;
        first.outDuration = 1.0f;
        break;
    case 2:
        last.inSpeed = 0.0f;
        last.inDuration = 1.0f;
        break;
    case 3:
        first.outSpeed = 0.0f;
        first.outDuration = 0.5f;
        last.inSpeed = 0.0f;
        last.inDuration = 0.5f;
        break;
    default:
        break;
    }
    pathCurve.addKey(0.0f, first);
    pathCurve.addKey(1.0f, last);
}

std::string Splat::formatValue(int number) const {
    // A checked format is shown by the scoring-text formatter exactly as printf would show it, but for the grouped
    // digits.
    return formatScoringText(SplatFactory::checkFormat(format), number);
}

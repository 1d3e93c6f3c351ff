// A bonus level's thingy: its picture, its flight along a path or an arc, its clicks, its change into its follow-up
// and its landing in the pot.
#include "game/bonus/BonusLevelThingy.h"

#include "data/classes/BonusLevelClasses.h"
#include "engine/AnimatedImage.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Path.h"
#include "engine/Rect.h"
#include "game/IGameAppServices.h"
#include "game/bonus/BonusLevelThingySequence.h"
#include "game/bonus/IBonusGameLevel.h"
#include "game/hud/CoinFlip.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"
#include "tools/ThemedImage.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace {

// Each name in the set is shown on the container through the game services, in the set's sorted
// order; without the services nothing is shown.
void showEffects(const std::set<std::string>& names, engine::Container* container) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (!services) {
        return;
    }
    for (const std::string& name : names) {
        services->showFxScreen(name, container);
    }
}

// Truncated toward zero, kept inside the range of int so that no place far off the screen overflows.
int truncateToInt(float value) {
    constexpr float kLimit = 1.0e9f;
    // The negated test catches NaN as well as values at or below the lower limit. The next line
    // tells them apart with value != value. For example, NaN gives 0, -3.7 gives -3 and 2e9 gives
    // 1000000000.
    if (!(value > -kLimit)) {
        return value != value ? 0 : -static_cast<int>(kLimit);
    }
    return value < kLimit ? static_cast<int>(value) : static_cast<int>(kLimit);
}

} // namespace

BonusLevelThingy::BonusLevelThingy(BonusLevelThingyClass* thingyClass, BonusLevelThingySequence* sequence)
    : m_class(thingyClass), m_sequence(sequence) {
    // The thingy class must not be null: it is read at once and on every later call.
    const BonusLevelThingyClass& kind = *m_class;
    container->setName("BonusLevelThingy: " + kind.name);
    // Under-effects are shown before the image and the animation are added, and over-effects after
    // them, which gives the layering.
    showEffects(kind.underEffects, container.get());
    if (!kind.image.empty()) {
        const engine::Ref<ThemedImage> image(new ThemedImage(kind.image));
        container->addChild(image.get());
    }
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (!kind.animation.empty()) {
        Theme* const theme = app ? app->getTheme() : nullptr;
        const engine::Ref<engine::AnimatedImage> animation(theme ? theme->createAnimatedImage(kind.animation)
                                                                 : nullptr);
        if (animation) {
            // The animation loops forward for as long as the thingy lives.
            animation->endMode = engine::AnimatedImage::kEndLoop;
            animation->setDirection(1);
            container->addChild(animation.get());
        }
    }
    showEffects(kind.overEffects, container.get());
    if (app && !kind.sound.empty()) {
        app->playSound(kind.sound, 1.0f, 1.0f);
    }
    m_spinSpeed = kind.spinSpeed.getRandom();
    // Thingies that fly in an arc take no interaction from the container.
    container->setInteractive(!kind.flips);
    container->rotation = kind.rotation;
    container->setFlags(engine::kFlagRotated);
    IGameAppServices* const services = IGameAppServices::getInstance();
    // The player's bonus lifetime is added to the class's own. For example, 2 plus 1.5 gives 3.5
    // seconds; 0 plus 0, or any negative sum, falls back to kFallbackLifetime.
    m_lifetime = (services ? services->getBonusThingyBonusLifetime() : 0.0f) + kind.lifetime;
    // The negated test also sends a lifetime that is no number to the fallback, so that progress is never NaN.
    if (!(m_lifetime > 0.0f)) {
        m_lifetime = kFallbackLifetime;
    }
    m_tooltipCountdown = kind.tooltipDelay;
}

BonusLevelThingy::~BonusLevelThingy() {
    // Disconnecting keeps the flight from calling onLanded on a thingy that is gone.
    if (m_flight) {
        m_flight->landed.disconnect(this);
    }
}

void BonusLevelThingy::setPath(engine::Path* path) {
    m_path = path;
}

engine::Vector2<float> BonusLevelThingy::getScreenPosition() {
    return container->getOffsetTo(nullptr);
}

bool BonusLevelThingy::update(float dt) {
    const BonusLevelThingyClass& kind = *m_class;
    // The tooltip fires once, in the frame the countdown first reaches zero; a tooltipDelay of
    // zero or less never fires it.
    if (m_tooltipCountdown > 0.0f) {
        m_tooltipCountdown -= dt;
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (m_tooltipCountdown <= 0.0f && !kind.tooltip.empty() && manager) {
            manager->triggerTooltipsAt(kind.tooltip, getScreenPosition());
        }
    }
    container->rotation += dt * m_spinSpeed;
    m_timeAlive += dt;
    // Progress comes from real seconds alive, even for a flying thingy, so a flight still running
    // ends when the lifetime does. For example, 1.5 seconds of a 3-second lifetime gives 0.5.
    const float progress = m_timeAlive / m_lifetime;
    const float low = kind.scaleRange.min;
    const float high = kind.scaleRange.max;
    if (m_path) {
        container->setPosition(m_path->getPosition(progress) + m_offset);
        // Scale goes linearly from scaleRange.min to scaleRange.max over the lifetime. For
        // example, min 0.5, max 1.5 and progress 0.5 give 1.0 times kind.scale; past progress 1 it
        // keeps growing in the last frame.
        const float s = (low + (high - low) * progress) * kind.scale;
        container->setScale(s * kind.scaleX, s * kind.scaleY);
    } else if (m_flight) {
        if (!m_flight->hasLanded()) {
            m_flight->update(dt);
        }
        const float flightTime = m_flight->getFlightTime();
        // A flight with no flight time counts as fully flown, so it takes the end of the scale
        // range.
        const float flown = flightTime > 0.0f ? m_flight->getElapsed() / flightTime : 1.0f;
        const float s = (low + (high - low) * flown) * kind.scale;
        container->setScale(s * kind.scaleX, s * kind.scaleY);
    }
    // The click is marked by hitTest but carried out here. Returning true makes the sequence drop
    // this thingy in the same frame.
    if (m_clicked && !kind.changeOnClick.empty()) {
        changeOnClick();
        return true;
    }
    return m_landed || progress >= 1.0f;
}

void BonusLevelThingy::changeOnClick() {
    IBonusGameLevel* const level = m_sequence->getLevel();
    if (level) {
        level->fireClickScoreEvent(getScreenPosition());
    }
    // The follow-up starts at this thingy's container with no path, and inherits its secondary
    // flag and other-hit count.
    BonusLevelThingyClass* const followUp = m_sequence->findThingyClass(m_class->changeOnClick);
    if (followUp) {
        m_sequence->spawnThingy(container.get(), nullptr, followUp, m_secondary, m_otherHits);
    }
    container->setFlags(engine::kFlagRemovePending);
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // The statistic counts only when a follow-up exists and that class counts.
    if (followUp && followUp->counts && manager) {
        manager->addStat("bonusitemsclicked", 1.0f);
    }
}

void BonusLevelThingy::startArc(engine::Component* target) {
    const engine::Vector2<float> to = target ? m_sequence->placeOf(target) : m_offset;
    const float multiplier = m_class->flipVelocity.getRandom();
    // The speed scales with the horizontal distance, so the arc's duration depends only on the
    // multiplier. For example, multiplier 2 over 300 pixels gives 600.
    const float speed = std::fabs(multiplier * (to.x - m_offset.x));
    // The flight lands at once when it cannot fly: no pot, no distance or a multiplier of 0.
    m_flight = new CoinFlip(container.get(), 0, nullptr, target ? speed : 0.0f, m_offset, to, 1.0f);
    m_flight->landed.connect(this, &BonusLevelThingy::onLanded);
    // A flight that cannot fly is stepped by zero seconds at once, so its landing happens within
    // startArc.
    if (m_flight->getFlightTime() <= 0.0f) {
        m_flight->update(0.0f);
    }
}

void BonusLevelThingy::onLanded(int) {
    const bool nasty = m_class->nasty;
    m_sequence->countLanding(nasty);
    IBonusGameLevel* const level = m_sequence->getLevel();
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (level && services) {
        fireEventAtComponent(container.get(), *services, nasty ? level->getNastyPotFx() : level->getPotFx());
    }
    m_sequence->updateClickedText();
    // Setting the flag makes the next update report the thingy as done.
    m_landed = true;
}

bool BonusLevelThingy::hitTest(const engine::Vector2<float>& point) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (manager && manager->isPaused()) {
        return false;
    }
    const BonusLevelThingyClass& kind = *m_class;
    const engine::Vector2<float> at = getScreenPosition();
    engine::Rect<int> bounds = kind.clickBounds;
    // The area is computed in 64 bits so that extreme rectangle edges cannot overflow. A click
    // rectangle without a positive area falls back to the container's own bounds.
    if ((static_cast<int64_t>(bounds.bottom) - bounds.top) * (static_cast<int64_t>(bounds.right) - bounds.left) < 1) {
        container->updateBounds();
        const engine::Rect<float>& own = container->getBounds();
        // The own bounds are moved by the floored, negated screen position. For example, x 100.4
        // gives a move of -101.
        const int moveX = truncateToInt(std::floor(-at.x));
        const int moveY = truncateToInt(std::floor(-at.y));
        bounds = engine::Rect<int>(truncateToInt(own.left) + moveX, truncateToInt(own.top) + moveY,
                                   truncateToInt(own.right) + moveX, truncateToInt(own.bottom) + moveY);
    }
    // The offsets are the thingy's position minus the point, so the rectangle is tested against
    // the point seen from the thingy, with the sign reversed.
    const float dx = at.x - point.x;
    const float dy = at.y - point.y;
    const bool inRect = static_cast<float>(bounds.left) < dx && dx < static_cast<float>(bounds.right) &&
                        static_cast<float>(bounds.top) < dy && dy < static_cast<float>(bounds.bottom);
    // A point hits inside the click radius or strictly inside the rectangle.
    if (std::sqrt(dx * dx + dy * dy) <= kind.clickRadius || inRect) {
        m_clicked = true;
    }
    // Once set, m_clicked never clears. A nasty thingy is marked clicked but always answers false.
    return m_clicked && !kind.changeOnClick.empty() && !kind.nasty;
}

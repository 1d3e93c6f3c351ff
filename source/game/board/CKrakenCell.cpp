// The kraken: which offered coins it takes, and the flight of each taken coin into its mouth.
#include "game/board/CKrakenCell.h"

#include "data/classes/CellClass.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "game/IGameAppServices.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"
#include "game/shell/ShellFunctions.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>

namespace {

// The start velocity is the pull turned by a quarter turn, so the coin sets off sideways and curls in.
constexpr float kSideways = 1.570795f;

// This is the Euclidean length of a vector.
float lengthOf(const engine::Vector2<float>& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

CKrakenCell::SuckCoin::SuckCoin(engine::Container* container, engine::Component* coin)
    : container(container), coin(coin) {}

// Both the container and the coin are only flagged for removal; the scene removes them.
CKrakenCell::SuckCoin::~SuckCoin() {
    if (container) {
        container->setFlags(engine::kFlagRemovePending);
    }
    if (coin) {
        coin->setFlags(engine::kFlagRemovePending);
    }
}

CKrakenCell::CKrakenCell(CellClass* cellClass)
    : CNormalCell(cellClass), m_countdown(cellClass->classAttributes.getInt("coinspereat", 2)),
      m_coinAccel(cellClass->classAttributes.getFloat("coinaccel", 100.0f)),
      m_chompFx(cellClass->classAttributes.getString("chompfx", "bonusFx")),
      m_startSpeed(cellClass->classAttributes.getFloat("startspeed", 500.0f)),
      m_damping(cellClass->classAttributes.getFloat("velocitydampmult", 0.0f)),
      m_coinFx(cellClass->classAttributes.getString("coinfx", "")),
      m_spawnSickness(cellClass->classAttributes.getInt("spawnsicknessturns", 0)) {
    // The kraken's path is its class's, as an energy cell's is; the level cannot give it another.
    CPathedCell::setPath(PathId::makeInvalid(), "normal");
}

CKrakenCell::~CKrakenCell() = default;

bool CKrakenCell::isLevelDone() {
    INormalGameLevel* const level = getLevel();
    IGameLevel* const game = level ? level->asGameLevel() : nullptr;
    return game && game->isDone();
}

bool CKrakenCell::canEat() {
    if (m_spawnSickness >= 1) {
        return false;
    }
    INormalGameLevel* const level = getLevel();
    if (level && level->isClickFrenzy()) {
        return false;
    }
    // The cooldown is set by eatCoin and counts down in update.
    if (m_retired || isLevelDone() || m_eatCooldown > 0.0f) {
        return false;
    }
    // Only offers the kraken could have taken count down.
    if (m_countdown-- >= 1) {
        return false;
    }
    // The swirly view starts on the first accepted offer and stays until the last coin in flight
    // is chomped.
    if (!m_swirly) {
        setViewMode("swirly", true);
        m_swirly = true;
    }
    return true;
}

void CKrakenCell::eatCoin(engine::Component* coin) {
    if (!coin || m_spawnSickness > 0 || m_retired) {
        return;
    }
    // Eating restarts both the cooldown and the count of offers to skip.
    m_eatCooldown = kEatCooldown;
    m_countdown = getCellClass()->classAttributes.getInt("coinspereat", 2);

    // The absolute position is read before the coin is reparented. The container is placed there
    // at the end, and the coin sits at its origin.
    const engine::Vector2<float> popped = coin->getAbsolutePosition();
    // This reference keeps the coin alive between leaving its parent and joining the container.
    const engine::Ref<engine::Component> held(coin);
    if (engine::Container* const parent = coin->getParent()) {
        parent->removeChild(coin);
    }
    const engine::Ref<engine::Container> container(new engine::Container("Suck Coin Container"));
    const engine::Ref<SuckCoin> record(new SuckCoin(container.get(), coin));
    // The container takes over the coin's scale, so later scaling of the container shrinks the
    // coin from its shown size.
    container->setScale(coin->getScale().x);
    coin->setScale(1.0f);
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (services && !m_coinFx.empty()) {
        services->showFxScreen(m_coinFx, container.get());
    }
    container->addChild(coin);

    const engine::Vector2<float> kraken = getScenePosition();
    const engine::Vector2<float> toKraken = kraken - coin->getPosition();
    const float distance = lengthOf(toKraken);
    if (distance > 0.0f) {
        // The unit pull (x, y) is rotated by the quarter turn to roughly (-y, x). For example,
        // with the kraken straight to the right, the velocity starts at about (0, 500) at the
        // default start speed.
        const float c = std::cos(kSideways);
        const float s = std::sin(kSideways);
        const engine::Vector2<float> unit(toKraken.x / distance, toKraken.y / distance);
        record->velocity =
            engine::Vector2<float>(m_startSpeed * (unit.x * c - unit.y * s), m_startSpeed * (unit.x * s + unit.y * c));
    }
    record->startDistance = distance;
    m_coins.push_back(record);

    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (engine::Container* const layer = scene ? scene->getLayer("underfx") : nullptr) {
        layer->addChild(container.get());
    }
    container->setPosition(popped);
    coin->setPosition(0.0f, 0.0f);
}

bool CKrakenCell::isQuiet(int kind) {
    return CNormalCell::isQuiet(kind) && m_coins.empty() && m_quietTimer <= 0.0f;
}

void CKrakenCell::update(float dt) {
    // A chomp's event or the normal update can take the kraken out of its pot.
    const engine::Ref<CKrakenCell> keep(this);
    // The timer is held at 1 while coins fly and counts down once none are left. isQuiet needs it
    // at or below 0, so the kraken stays busy for about a second after the last chomp.
    m_quietTimer = m_coins.empty() ? m_quietTimer - dt : 1.0f;
    m_eatCooldown -= dt;
    if (m_retired || isLevelDone()) {
        m_swirly = false;
        setViewMode("swirly", false);
    } else {
        // Because of this check, the swirly view ends only in the frame where the last coin is
        // chomped, not on frames where none were flying.
        const bool had = !m_coins.empty();
        for (auto it = m_coins.begin(); it != m_coins.end();) {
            if (updateSuckCoin(**it, dt)) {
                it = m_coins.erase(it);
            } else {
                ++it;
            }
        }
        if (m_coins.empty() && m_swirly && had) {
            setViewMode("swirly", false);
            m_swirly = false;
        }
    }
    CNormalCell::update(dt);
}

bool CKrakenCell::updateSuckCoin(SuckCoin& record, float dt) {
    // After retiring, a record never finishes.
    if (m_retired) {
        return false;
    }
    record.coin->setPosition(0.0f, 0.0f);
    const engine::Vector2<float> at = record.container->getAbsolutePosition();
    const engine::Vector2<float> kraken = getScenePosition();
    const engine::Vector2<float> toKraken = kraken - at;
    const float distance = lengthOf(toKraken);

    float speed = lengthOf(record.velocity);
    const engine::Vector2<float> unit =
        speed > 0.0f ? engine::Vector2<float>(record.velocity.x / speed, record.velocity.y / speed)
                     : engine::Vector2<float>(0.0f, 0.0f);
    // Damping takes a fraction per second off the speed while the direction is kept; a damping of
    // 0, the default, keeps the speed unchanged. The pull then adds coinaccel times dt toward the
    // kraken.
    speed -= speed * m_damping * dt;
    const engine::Vector2<float> pull =
        distance > 0.0f ? engine::Vector2<float>(toKraken.x / distance, toKraken.y / distance) : toKraken;
    record.velocity =
        engine::Vector2<float>(speed * unit.x + dt * m_coinAccel * pull.x, speed * unit.y + dt * m_coinAccel * pull.y);

    // Within the chomp radius the coin is flagged for removal, and returning true makes update
    // erase its record.
    if (distance < kChompRadius) {
        if (IGameAppServices* const services = IGameAppServices::getInstance()) {
            fireEventAtSceneObject(*this, *services, m_chompFx);
        }
        setViewMode("coinchomp", true);
        record.container->setFlags(engine::kFlagRemovePending);
        record.coin->setFlags(engine::kFlagRemovePending);
        return true;
    }
    // The coin only ever shrinks; a flight that began on the kraken keeps its scale.
    if (record.startDistance > 0.0f) {
        // For example, a flight that started 200 away and is now 100 away gives 1.5 × 0.5 = 0.75,
        // capped at the container's current scale.
        const float scale =
            std::clamp(1.5f * distance / record.startDistance, 0.0f, std::max(record.container->getScale().x, 0.0f));
        record.container->setScale(scale);
    }
    engine::Container* const parent = record.container->getParent();
    const engine::Vector2<float> origin = parent ? parent->getAbsolutePosition() : engine::Vector2<float>(0.0f, 0.0f);
    const engine::Vector2<float> next(at.x + record.velocity.x * dt, at.y + record.velocity.y * dt);
    // The new absolute position is turned into one relative to the container's parent.
    record.container->setPosition(next - origin);
    return false;
}

void CKrakenCell::onRewardStart() {
    // The coins in flight vanish with their records.
    m_coins.clear();
    if (INormalGameLevel* const level = getLevel()) {
        // The kraken leaves the level's list, and being retired makes later calls to eatCoin and
        // canEat refuse.
        level->removeKraken(this);
    }
    m_retired = true;
    CNormalCell::onRewardStart();
}

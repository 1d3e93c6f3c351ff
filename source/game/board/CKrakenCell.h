// CKrakenCell: the monster cell that steals every n-th coin popped on the board, pulls it in along a curling,
// shrinking flight and chomps it on arrival. It never turns, waits out its spawn sickness in turns, and retires
// for good when its own reward begins.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/board/CPathedCell.h"
#include "game/board/IKrakenCell.h"

#include <list>
#include <string>

namespace engine {
class Component;
class Container;
} // namespace engine

class CKrakenCell : public CNormalCell, public IKrakenCell {
public:
    // One coin in flight. Its end takes the coin and its container off the screen.
    class SuckCoin : public engine::Object {
    public:
        SuckCoin(engine::Container* container, engine::Component* coin);
        ~SuckCoin() override;
        SuckCoin(const SuckCoin&) = delete;
        SuckCoin& operator=(const SuckCoin&) = delete;

        engine::Ref<engine::Container> container;
        engine::Ref<engine::Component> coin;
        engine::Vector2<float> velocity{0.0f, 0.0f};
        float startDistance = 0.0f;
    };

    // A coin this close to the kraken is chomped.
    static constexpr float kChompRadius = 40.0f;
    static constexpr float kEatCooldown = 0.05f;

    explicit CKrakenCell(CellClass* cellClass);
    ~CKrakenCell() override;

    // IKrakenCell. Asking counts the offer down once the kraken could eat at all.
    bool canEat() override;
    void eatCoin(engine::Component* coin) override;

    // The cell interfaces.
    IKrakenCell* asKrakenCell() override { return this; }
    IDynamicPathHost* asDynamicPathHost() override { return nullptr; }
    bool isSwitchable() override { return false; }
    void onTurn() override { --m_spawnSickness; }
    void onPlacedAtStart() override { m_spawnSickness = 0; }
    bool isQuiet(int kind) override;
    void update(float dt) override;
    void onRewardStart() override;

    // Moves one coin for dt; true when it has arrived and was chomped.
    bool updateSuckCoin(SuckCoin& record, float dt);

    int getSpawnSickness() const { return m_spawnSickness; }
    int getCountdown() const { return m_countdown; }
    bool isRetired() const { return m_retired; }
    bool isSwirlyShown() const { return m_swirly; }
    const std::list<engine::Ref<SuckCoin>>& getSuckedCoins() const { return m_coins; }

private:
    bool isLevelDone();

    int m_countdown;
    std::list<engine::Ref<SuckCoin>> m_coins;
    float m_coinAccel;
    std::string m_chompFx;
    bool m_swirly = false;
    float m_startSpeed;
    float m_damping;
    std::string m_coinFx;
    bool m_retired = false;
    int m_spawnSickness;
    float m_quietTimer = 0.0f;
    float m_eatCooldown = 0.0f;
};

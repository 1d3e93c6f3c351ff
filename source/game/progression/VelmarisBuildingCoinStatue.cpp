// A coin statue's throw: coins at the statue's rate, each at a random point of its rectangle.
#include "game/progression/VelmarisBuildingCoinStatue.h"

#include "engine/Random.h"

namespace {

float statueUnitRandom() {
    return static_cast<float>(engine::rand()) / static_cast<float>(engine::kRandMax);
}

} // namespace

CoinThrow::CoinThrow(VelmarisBuildingCoinStatue* statue) : m_statue(statue), m_coinsLeft(statue->bonusCoins) {
    // A rate of 0 or less is refused when the data loads; a statue made without data has no period and waits.
    if (statue->coinsPerSecond > 0.0f) {
        m_accumulator = statueUnitRandom() * (1.0f / statue->coinsPerSecond);
    }
}

bool CoinThrow::advance(float dt, const Thrower& thrower) {
    const VelmarisBuildingCoinStatue& statue = *m_statue;
    if (m_coinsLeft > 0 && statue.coinsPerSecond > 0.0f) {
        m_accumulator += dt;
        const float period = 1.0f / statue.coinsPerSecond;
        while (period < m_accumulator) {
            const float x = statue.left + statueUnitRandom() * (statue.right - statue.left);
            const float y = statue.top + statueUnitRandom() * (statue.bottom - statue.top);
            thrower(engine::Vector2<float>(x, y));
            --m_coinsLeft;
            m_accumulator -= period;
            if (m_coinsLeft < 1) {
                break;
            }
        }
    }
    return m_coinsLeft < 1;
}

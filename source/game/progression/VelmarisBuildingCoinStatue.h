// VelmarisBuildingCoinStatue: a statue a won bonus level adds to the building, which throws its bonus coins from a
// rectangle of the scene before the next level; and one statue's throw, paced by its coins per second.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <functional>

class VelmarisBuildingCoinStatue : public engine::Object {
public:
    int bonusCoins = 0;
    float coinsPerSecond = 0.0f;
    // Where the coins come from, in scene coordinates.
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// One statue's coins still to throw. Statues start out of step: the first coin comes after a random share of the
// first period.
class CoinThrow {
public:
    using Thrower = std::function<void(const engine::Vector2<float>&)>;

    explicit CoinThrow(VelmarisBuildingCoinStatue* statue);

    // Throws every coin whose time has come within dt at a random point of the statue's rectangle; true once every
    // coin is thrown.
    bool advance(float dt, const Thrower& thrower);
    int getCoinsLeft() const { return m_coinsLeft; }

private:
    engine::Ref<VelmarisBuildingCoinStatue> m_statue;
    int m_coinsLeft = 0;
    float m_accumulator = 0.0f;
};

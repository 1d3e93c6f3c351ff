// CMinotaurCell: the monster cell that, once a turn after its spawn sickness, warns for a second and then charges
// in a straight line, weighted toward long lines of crushable cells: it speeds up pot by pot, crushes each cell it
// enters, leaves a rubble cell in each pot it leaves and lands at the first pot it cannot enter.
#pragma once

#include "data/Direction.h"
#include "engine/RandomRange.h"
#include "game/board/CPathedCell.h"

#include <string>
#include <vector>

class CMinotaurCell : public CNormalCell {
public:
    // The charge, entered by the name "crushz0rz". Paths do not pass through a charging minotaur.
    class CrushingState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool canPreview() override { return false; }
        const char* getDebugName() override { return "Crushing"; }
        // One fixed step; true when the minotaur has landed.
        bool step();
        // Moves the minotaur into the next pot ahead, crushing what it holds and leaving rubble behind.
        bool crushIntoNext();

        static constexpr float kStep = 0.033333335f;
        // The wait at the centre of the last pot before landing.
        static constexpr float kLandPause = 0.1f;

        CMinotaurCell* cell = nullptr;
        float acceleration = 0.0f;
        Direction direction;
        float pause = 0.0f;
        float speed = 0.0f;
        float accumulator = 0.0f;
    };

    // Not armed while the crush timer is at or above this.
    static constexpr float kDisarmed = 1000.0f;
    // The opposite of the last charge keeps this weight, so the minotaur rarely runs straight back.
    static constexpr float kBackWeight = 0.1f;

    // A rubble class that does not exist or cannot host a path is a data error naming both classes.
    explicit CMinotaurCell(CellClass* cellClass);
    ~CMinotaurCell() override;

    // The direction of the next charge; becomes the last charge direction.
    Direction chooseChargeDirection();
    // The weight of a direction in that choice: kBackWeight for the opposite of the last charge, else the number
    // of crushable cells in a line from the minotaur's pot, passing over empty pots.
    float directionWeight(const Direction& direction);

    // The cell interfaces.
    void onTurn() override;
    void onPlacedAtStart() override { m_spawnSickness = 0; }
    void update(float dt) override;
    void onPotClick(int button) override;
    GameCellState* getState(const std::string& name) override;

    float getCrushTimer() const { return m_crushTimer; }
    int getSpawnSickness() const { return m_spawnSickness; }
    const Direction& getChargeDirection() const { return m_chargeDirection; }
    const Direction& getLastChargeDirection() const { return m_lastChargeDirection; }
    bool isCharging() const { return m_current == &m_crushing; }
    CrushingState& crushingState() { return m_crushing; }

private:
    bool isFrenzy();

    float m_crushTimer = kDisarmed;
    std::vector<std::string> m_crushSounds;
    Direction m_chargeDirection = Direction::fromIndex(0);
    std::string m_rubbleClass;
    engine::RandomRange m_chargeSpeed;
    engine::RandomRange m_chargeAccel;
    Direction m_lastChargeDirection = Direction::invalid();
    int m_spawnSickness;
    CrushingState m_crushing;
};

// CMedusaCell: the monster cell that, once a turn after its spawn sickness, glares, shoots eye beams at up to
// "numtozap" cells anywhere on the board and replaces each by a cell of its "spawncell" class with the same path
// shape. It never turns; click frenzy cancels whatever it is doing.
#pragma once

#include "data/PathId.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/board/CPathedCell.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class Component;
}

class IPot;

class CMedusaCell : public CNormalCell {
public:
    // One zapped pot: its beams and the path shape its cell had when the zap began.
    class Target : public engine::Object {
    public:
        engine::Ref<engine::Component> leftBeam;
        engine::Ref<engine::Component> rightBeam;
        PathId pathId;
        IPot* pot = nullptr;
    };

    // An "fxheight" that is not above 0 is a data error naming the class.
    explicit CMedusaCell(CellClass* cellClass);
    ~CMedusaCell() override;

    // The chooser's test: a host pot with a turnable, zappable cell that has an active segment and is not of the
    // spawn class (context: the spawn class name).
    static bool isZapCandidate(IPot* pot, void* context);

    // The cell interfaces.
    IDynamicPathHost* asDynamicPathHost() override { return nullptr; }
    bool isSwitchable() override { return false; }
    void onTurn() override;
    void onPlacedAtStart() override { m_spawnSickness = 0; }
    void condemn() override;
    bool isSettled() override { return m_settled; }
    void update(float dt) override;
    void onPotClick(int button) override;

    // Zapping step by step.
    void zapTarget(IPot* pot);
    void createEyeBeam(bool right, Target& target);
    void finishZap(Target& target);
    // Views off, timers 0, beams gone; every target is given back to play and the medusa is no longer busy.
    void cancelZap();

    int getSpawnSickness() const { return m_spawnSickness; }
    float getGlareTimer() const { return m_glareTimer; }
    float getBeamTimer() const { return m_beamTimer; }
    const std::map<IPot*, engine::Ref<Target>>& getTargets() const { return m_targets; }

private:
    bool isFrenzy();
    bool isCondemnedNow() { return m_current && m_current->isCondemned(); }
    void dropTarget(Target& target);
    // The replacement of the target's cell; false when none could be made and placed.
    bool replaceTarget(Target& target);

    std::string m_leftEyeFx;
    std::string m_rightEyeFx;
    std::string m_destFx;
    engine::Vector2<float> m_rightEyePos;
    engine::Vector2<float> m_leftEyePos;
    int m_numToZap;
    std::vector<std::string> m_zapSounds;
    float m_glareDelay;
    float m_beamDelay;
    float m_beamHeight;
    int m_spawnSickness;
    std::string m_spawnClass;
    bool m_settled = false;
    float m_glareTimer = 0.0f;
    std::map<IPot*, engine::Ref<Target>> m_targets;
    float m_beamTimer = 0.0f;
};

// The medusa: its turn, its glare and beam timers, the choice of targets, the eye beams, and the end or the cancel
// of a zap.
#include "game/board/CMedusaCell.h"

#include "data/DataAccess.h"
#include "data/ElementReaders.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/CellClass.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "game/IGameAppServices.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IPot.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace {

// Comma-separated names in their order, empty entries dropped.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    splitList(false, names, text);
    return names;
}

// Compares two class names letter by letter, ignoring case; the size test comes first so
// std::equal never reads past the end of b, and the unsigned char cast keeps std::tolower defined
// for bytes above 127.
bool sameClassName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A beam shorter than this has no direction of its own.
constexpr float kShortBeam = 1e-4f;

} // namespace

CMedusaCell::CMedusaCell(CellClass* cellClass) : CNormalCell(cellClass) {
    const engine::Params& keys = cellClass->classAttributes;
    m_leftEyeFx = keys.getString("lefteyefx", keys.getString("eyefx", ""));
    // Right-eye fallback: "righteyefx", else the left effect when that is non-empty, else "eyefx".
    // With only "eyefx" set, both eyes show the same effect.
    m_rightEyeFx = keys.getString("righteyefx", m_leftEyeFx.empty() ? keys.getString("eyefx", "") : m_leftEyeFx);
    m_destFx = keys.getString("destfx", "");
    m_rightEyePos = keys.getVector2f("righteyepos", engine::Vector2<float>(0.0f, 0.0f));
    m_leftEyePos = keys.getVector2f("lefteyepos", engine::Vector2<float>(0.0f, 0.0f));
    m_numToZap = keys.getInt("numtozap", 1);
    m_zapSounds = splitNames(keys.getString("zapsounds", ""));
    // "eyebeamdelay" is the glare time, from the turn to the beams firing; "beamzapdelay" is how
    // long the beams stay before the targets are finished.
    m_glareDelay = keys.getFloat("eyebeamdelay", 0.55f);
    m_beamDelay = keys.getFloat("beamzapdelay", 0.3f);
    m_beamHeight = keys.getFloat("fxheight", 100.0f);
    m_spawnSickness = keys.getInt("spawnsicknessturns", 0);
    m_spawnClass = keys.getString("spawncell", "");
    // The beam's length is divided by it.
    if (!(m_beamHeight > 0.0f) || !std::isfinite(m_beamHeight)) {
        // The negated comparison also catches NaN, which compares false against 0; infinity is
        // caught by std::isfinite.
        raiseDataError("MEDUSA CELL CLASS \"%s\": fxheight %g MUST BE A NUMBER ABOVE 0", cellClass->name.c_str(),
                       static_cast<double>(m_beamHeight));
    }
    setViewMode("abouttozap", false);
    setViewMode("zapping", false);
    // The medusa's path is its class's, as an energy cell's is; the level cannot give it another.
    CPathedCell::setPath(PathId::makeInvalid(), "normal");
}

CMedusaCell::~CMedusaCell() = default;

bool CMedusaCell::isFrenzy() {
    // With no level there is no frenzy.
    INormalGameLevel* const level = getLevel();
    return level && level->isClickFrenzy();
}

bool CMedusaCell::isZapCandidate(IPot* pot, void* context) {
    IPotContents* const contents = pot && pot->asHostPot() ? pot->getContents() : nullptr;
    IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
    if (!cell || !cell->isSwitchable() || !cell->isMedusaZappable()) {
        return false;
    }
    IPathHost* const host = cell->asPathHost();
    if (!host || !host->getActiveSegment()) {
        return false;
    }
    const auto* const spawnClass = static_cast<const std::string*>(context);
    // A null context lets any class through. Otherwise, with spawncell "Stone", a cell of class
    // "stone" is skipped, so cells already of the spawn class are never zapped.
    return !spawnClass || !sameClassName(cell->getClassName(), *spawnClass);
}

void CMedusaCell::onTurn() {
    // Post-decrement: with a sickness of 2, the medusa skips two turns (2→1, 1→0) and glares on
    // the third (0→-1). onPlacedAtStart sets 0, so a medusa placed at the start acts on its first
    // turn.
    if (m_spawnSickness-- >= 1) {
        return;
    }
    // Frenzy at turn time clears any running zap instead of starting a glare.
    if (isFrenzy()) {
        cancelZap();
        return;
    }
    m_glareTimer = m_glareDelay;
    setViewMode("abouttozap", true);
    playSoundEvent("medusaabouttozap");
}

// The branches are exclusive. The glare counts down first; when it expires, the beam timer starts,
// and the next frame falls through to the beam branch. The base update runs after every branch,
// the condemned one included.
void CMedusaCell::update(float dt) {
    // Replacing targets and the normal update can both take cells out of their pots, this one included.
    const engine::Ref<CMedusaCell> keep(this);
    INormalGameLevel* const level = getLevel();
    if (isCondemnedNow()) {
        // A condemned medusa has finished its targets; it must not mark itself busy again.
    } else if (isFrenzy()) {
        cancelZap();
    } else if (m_glareTimer > 0.0f) {
        if (level) {
            // The medusa is marked busy on every glare frame and stays busy until the beam timer
            // expires or the zap is cancelled.
            level->setCellBusy(this, true);
        }
        m_glareTimer -= dt;
        if (m_glareTimer <= 0.0f) {
            std::set<IPot*> pots;
            if (level) {
                // The set holds each chosen pot once. If none pass isZapCandidate, the beam timer
                // still runs and the busy mark is still cleared when it ends.
                level->chooseRandomPots(m_numToZap, pots, &CMedusaCell::isZapCandidate, &m_spawnClass);
            }
            for (IPot* pot : pots) {
                zapTarget(pot);
            }
            m_beamTimer = m_beamDelay;
            if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
                for (const std::string& sound : m_zapSounds) {
                    app->playSound(sound, 1.0f, 1.0f);
                }
            }
        }
    } else if (m_beamTimer > 0.0f) {
        m_beamTimer -= dt;
        if (m_beamTimer <= 0.0f) {
            // The loop runs over a copy whose Refs keep every Target alive, so it stays valid even
            // if finishing one target changes m_targets.
            const std::map<IPot*, engine::Ref<Target>> targets = m_targets;
            for (const auto& entry : targets) {
                finishZap(*entry.second);
            }
            m_targets.clear();
            if (level) {
                level->setCellBusy(this, false);
            }
        }
    }
    CNormalCell::update(dt);
}

void CMedusaCell::zapTarget(IPot* pot) {
    if (isFrenzy() || !pot) {
        return;
    }
    // The frenzy and null-pot guards above let nothing start; a pot with no game cell is skipped
    // without a sound or view change.
    IPotContents* const contents = pot->getContents();
    IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
    if (!cell) {
        return;
    }
    playSoundEvent("medusazap");
    setViewMode("zapping", true);
    setViewMode("abouttozap", false);
    const engine::Ref<Target> target(new Target());
    target->pot = pot;
    IPathHost* const host = cell->asPathHost();
    // The path shape is recorded now, while the cell still has it; replaceTarget later gives this
    // shape to the new cell.
    if (ICellPathSegment* const segment = host ? host->getActiveSegment() : nullptr) {
        target->pathId = segment->getPathId();
    }
    createEyeBeam(true, *target);
    createEyeBeam(false, *target);
    IGameAppServices* const services = IGameAppServices::getInstance();
    ILayeredSceneObject* const object = pot->asObject();
    if (services && object && !m_destFx.empty() && !isFrenzy()) {
        fireEventAtSceneObject(*object, *services, m_destFx);
    }
    cell->setViewMode("beingzapped", true);
    cell->playSoundEvent("medusazapped");
    // The cell stays inactive until finishZap sets it idle, replaces it, or dropTarget restores
    // it.
    cell->setInactive();
    // A pot zapped again replaces its earlier Target in the map.
    m_targets[pot] = target;
    logGameEvent("medusa zaps " + cell->getClassName());
}

void CMedusaCell::createEyeBeam(bool right, Target& target) {
    if (isFrenzy()) {
        return;
    }
    const std::string& name = right ? m_rightEyeFx : m_leftEyeFx;
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (name.empty() || !services) {
        return;
    }
    // The beam runs from the eye (the medusa's scene position plus the eye offset) to the target
    // pot. The effect is placed at the target end.
    const engine::Vector2<float> eye = getScenePosition() + (right ? m_rightEyePos : m_leftEyePos);
    ILayeredSceneObject* const object = target.pot ? target.pot->asObject() : nullptr;
    // Without a scene object, the aim equals the eye; the length is then 0, which gives rotation 0
    // and stretch 1.
    const engine::Vector2<float> aim = object ? object->getScenePosition() : eye;
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    engine::Component* const beam = showFxScreenAt(*services, scene ? scene->getLayer("underfx") : nullptr, name, aim);
    (right ? target.rightBeam : target.leftBeam) = beam;
    if (!beam) {
        return;
    }
    const engine::Vector2<float> d = eye - aim;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // The effect is drawn pointing up; the angle turns it from straight up toward +x, as atan2 gives it whole.
    beam->rotation = length > kShortBeam ? std::atan2(d.x, -d.y) : 0.0f;
    beam->setFlags(engine::kFlagRotated);
    const float stretch = length > kShortBeam ? length / m_beamHeight : 1.0f;
    // Height follows the length and width grows half as fast. Length 200 with fxheight 100 gives
    // stretch 2 and scale (1.5, 2); length 50 gives (0.75, 0.5).
    beam->setScale(1.0f + 0.5f * (stretch - 1.0f), stretch);
}

bool CMedusaCell::replaceTarget(Target& target) {
    INormalGameLevel* const level = getLevel();
    IHostPot* const pot = target.pot ? target.pot->asHostPot() : nullptr;
    if (!level || !pot || m_spawnClass.empty()) {
        return false;
    }
    {
        // A replacement must take the zapped cell's shape: a class that is missing or cannot host a path makes none.
        const ErrorSuppressionScope quiet;
        // The class lookup runs inside an error-suppression scope; a missing class only makes this
        // return false.
        CellClass* const record = ::getDataClass<CellClass>(m_spawnClass);
        if (!record || !record->canHostPaths) {
            return false;
        }
    }
    IGameCell* const made = level->createCell(m_spawnClass, "normal", "default", false);
    // The Ref holds the new cell until switchContents has placed it in the pot.
    const engine::Ref<IPotContents> replacement(made ? made->asPotContents() : nullptr);
    IPathHost* const host = made ? made->asPathHost() : nullptr;
    IDynamicPathHost* const dynamic = host ? host->asDynamicPathHost() : nullptr;
    // The made cell's own class is checked again, as well as its ability to take a dynamic path.
    if (!replacement || !dynamic || !made->getCellClass()->canHostPaths) {
        return false;
    }
    dynamic->setPathId(target.pathId);
    pot->switchContents(replacement.get(), 1.0f);
    return true;
}

void CMedusaCell::finishZap(Target& target) {
    IPotContents* const contents = target.pot ? target.pot->getContents() : nullptr;
    IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
    if (!cell) {
        return;
    }
    // Replacement takes the old cell out of its pot; the Ref keeps it alive for the rest of this
    // method.
    const engine::Ref<IPotContents> held(contents);
    if (cell->isMedusaZappable() && !isFrenzy()) {
        setViewMode("zapping", false);
        // After a successful replacement the old cell is gone, so its view and state are not
        // touched. Otherwise, including under frenzy, the cell is handed back to play.
        if (replaceTarget(target)) {
            return;
        }
    }
    cell->setViewMode("beingzapped", false);
    cell->setIdle();
}

void CMedusaCell::dropTarget(Target& target) {
    IPotContents* const contents = target.pot ? target.pot->getContents() : nullptr;
    if (IGameCell* const cell = contents ? contents->asGameCell() : nullptr) {
        const engine::Ref<IPotContents> held(contents);
        cell->setViewMode("beingzapped", false);
        // The zap made the cell inactive; left so, it would never take part in play again.
        auto* const base = dynamic_cast<CBaseCell*>(cell);
        // setIdle is called only when the cell is still in the state named "inactive". A cell that
        // has already moved on keeps its own state.
        if (base && base->getCurrentState() && base->getCurrentState() == base->getState("inactive")) {
            cell->setIdle();
        }
    }
    // Both beams are flagged for removal and released; finishZap leaves them as they are.
    for (engine::Ref<engine::Component>* beam : {&target.leftBeam, &target.rightBeam}) {
        if (*beam) {
            (*beam)->setFlags(engine::kFlagRemovePending);
            *beam = nullptr;
        }
    }
}

void CMedusaCell::cancelZap() {
    setViewMode("zapping", false);
    setViewMode("abouttozap", false);
    m_glareTimer = 0.0f;
    m_beamTimer = 0.0f;
    m_settled = false;
    // The loop runs over a copy for the same reason as in update: dropping targets must not
    // disturb the loop.
    const std::map<IPot*, engine::Ref<Target>> targets = m_targets;
    for (const auto& entry : targets) {
        dropTarget(*entry.second);
    }
    m_targets.clear();
    // The level holds its board unsettled while any cell is busy.
    if (INormalGameLevel* const level = getLevel()) {
        level->setCellBusy(this, false);
    }
}

void CMedusaCell::condemn() {
    // The Ref keeps this medusa alive while its targets are finished and the base condemn runs.
    const engine::Ref<CMedusaCell> keep(this);
    const std::map<IPot*, engine::Ref<Target>> targets = m_targets;
    for (const auto& entry : targets) {
        finishZap(*entry.second);
    }
    // Finished once: a second condemn must not force the replacements, still fading in, back to idle.
    m_targets.clear();
    CNormalCell::condemn();
}

void CMedusaCell::onPotClick(int button) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    // Debug shortcut: Ctrl with button 0, only when neither timer runs. A 0.01 s glare makes the
    // next updates fire a zap without waiting for a turn and without the "abouttozap" view.
    if (button == 0 && services && services->isDebugMode() && services->isCtrlHeld() && m_glareTimer <= 0.0f &&
        m_beamTimer <= 0.0f) {
        m_glareTimer = 0.01f;
        return;
    }
    CNormalCell::onPotClick(button);
}

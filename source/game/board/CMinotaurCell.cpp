// The minotaur: its turn and warning, the weighted choice of a direction, and the charge pot by pot.
#include "game/board/CMinotaurCell.h"

#include "data/DataAccess.h"
#include "data/ElementReaders.h"
#include "data/ErrorSuppressionStack.h"
#include "data/PrintLog.h"
#include "data/classes/CellClass.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IPot.h"
#include "game/level/INormalGameLevel.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"

#include <algorithm>
#include <utility>

namespace {

// Comma-separated names in their order, empty entries dropped.
std::vector<std::string> splitSoundNames(const std::string& text) {
    std::vector<std::string> names;
    splitList(false, names, text);
    return names;
}

// Pot links come from data; a line longer than any board ends the walk rather than loop on a cycle.
constexpr int kMaxLine = 1024;

} // namespace

CMinotaurCell::CMinotaurCell(CellClass* cellClass)
    : CNormalCell(cellClass), m_crushSounds(splitSoundNames(cellClass->classAttributes.getString("crushsounds", ""))),
      m_rubbleClass(cellClass->classAttributes.getString("rubblecellclass", "crumblecell")),
      m_chargeSpeed(cellClass->classAttributes.getRange("chargespeed", engine::RandomRange(200.0f, 300.0f))),
      m_chargeAccel(cellClass->classAttributes.getRange("chargeaccel", engine::RandomRange(200.0f, 300.0f))),
      m_spawnSickness(cellClass->classAttributes.getInt("spawnsicknessturns", 0)) {
    // The crushing state reaches its minotaur through this pointer, so it is set before any state
    // change can enter it.
    m_crushing.cell = this;
    // Every charge leaves rubble with the crushed cells' shapes; a class that cannot take them is bad content.
    CellClass* rubble = nullptr;
    {
        // The lookup runs inside an error-suppression scope; the checks below then report the
        // missing or unsuitable class with the minotaur's name.
        const ErrorSuppressionScope quiet;
        rubble = ::getDataClass<CellClass>(m_rubbleClass);
    }
    if (!rubble) {
        raiseDataError("MINOTAUR CELL CLASS \"%s\": RUBBLE CELL CLASS \"%s\" DOES NOT EXIST", cellClass->name.c_str(),
                       m_rubbleClass.c_str());
    }
    if (!rubble->canHostPaths) {
        raiseDataError("MINOTAUR CELL CLASS \"%s\": RUBBLE CELL CLASS \"%s\" CANNOT HOST PATHS (canhostpaths)",
                       cellClass->name.c_str(), m_rubbleClass.c_str());
    }
}

CMinotaurCell::~CMinotaurCell() = default;

CBaseCell::GameCellState* CMinotaurCell::getState(const std::string& name) {
    // "crushz0rz" maps to the member state that the charge runs in; every other name goes to the
    // base cell.
    return name == "crushz0rz" ? &m_crushing : CNormalCell::getState(name);
}

bool CMinotaurCell::isFrenzy() {
    INormalGameLevel* const level = getLevel();
    return level && level->isClickFrenzy();
}

void CMinotaurCell::onTurn() {
    // The same post-decrement sickness count as the medusa's: a value of n skips n turns.
    if (m_spawnSickness-- >= 1) {
        return;
    }
    // Unlike the medusa, frenzy only skips the warning here; nothing already running is cancelled.
    if (isFrenzy()) {
        return;
    }
    // The charge starts 1 s after the warning, counted down in update.
    m_crushTimer = 1.0f;
    setViewMode("abouttocrush", true);
    playSoundEvent("minotaurabouttocrush");
}

void CMinotaurCell::update(float dt) {
    // The charge moves the minotaur between pots; it must outlive the pots letting it go.
    const engine::Ref<CMinotaurCell> keep(this);
    // The countdown runs only while the timer is below kDisarmed and the minotaur is idle.
    if (m_crushTimer < kDisarmed && m_current == &m_idle) {
        const bool wasRunning = m_crushTimer > 0.0f;
        m_crushTimer -= dt;
        // The charge fires only on the frame the timer crosses from above 0 to at most 0. Timer
        // 0.02 with dt 0.016 gives 0.004 (no charge); the next frame gives -0.012 and the charge
        // starts. After that the timer keeps falling but never fires again.
        if (wasRunning && m_crushTimer <= 0.0f && !isFrenzy()) {
            m_chargeDirection = chooseChargeDirection();
            setState("crushz0rz");
            setViewMode("abouttocrush", false);
        }
    }
    CNormalCell::update(dt);
}

void CMinotaurCell::onPotClick(int button) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (button == 0 && services && services->isDebugMode() && services->isCtrlHeld()) {
        // Debug shortcut: Ctrl with button 0 arms a 0.01 s countdown. update acts on it only while
        // the minotaur is idle.
        m_crushTimer = 0.01f;
        return;
    }
    CNormalCell::onPotClick(button);
}

float CMinotaurCell::directionWeight(const Direction& direction) {
    // The way back from the previous charge always gets the fixed back weight, whatever lies along
    // it.
    if (m_lastChargeDirection.isValid() && direction == m_lastChargeDirection.opposite()) {
        return kBackWeight;
    }
    float weight = 0.0f;
    IPot* pot = m_host ? m_host->getNeighbour2(direction) : nullptr;
    // Walks the line of neighbours in this direction. Empty pots are passed over (the for-step
    // still advances), and the first non-crushable or non-game content stops the count. Crushable,
    // empty, crushable, wall gives weight 2.
    for (int steps = 0; pot && steps < kMaxLine; ++steps, pot = pot->getNeighbour2(direction)) {
        IPotContents* const contents = pot->getContents();
        if (!contents) {
            continue;
        }
        IGameCell* const cell = contents->asGameCell();
        if (!cell || !cell->isMinotaurCrushable()) {
            break;
        }
        weight += 1.0f;
    }
    return weight;
}

Direction CMinotaurCell::chooseChargeDirection() {
    printLog("Minotaur Evaluating directions\n");
    std::vector<std::pair<Direction, float>> entries;
    float total = 0.0f;
    for (int d = 0; d < Direction::kCount; ++d) {
        const Direction direction = Direction::fromIndex(d);
        const float weight = directionWeight(direction);
        if (m_lastChargeDirection.isValid() && direction == m_lastChargeDirection.opposite()) {
            printLog("Found Last Direction %d, relative weight =%f\n", d, static_cast<double>(weight));
        } else {
            printLog("Direction %d, relative weight =%f\n", d, static_cast<double>(weight));
        }
        // Directions of weight 0 are left out. Weights 2, 0, 1, 3 give running totals (d0,2),
        // (d2,3), (d3,6).
        if (weight > 0.0f) {
            total += weight;
            entries.emplace_back(direction, total);
        }
    }
    // With no positive direction, the charge goes toward direction index 0.
    Direction chosen = Direction::fromIndex(0);
    if (entries.size() == 1) {
        chosen = entries.front().first;
    } else if (!entries.empty()) {
        // r is engine::rand() scaled by 1/32767 and then by the total. With the totals above, r =
        // 2.5 picks d2, the first running total at or above r.
        const float r = static_cast<float>(engine::rand()) * (1.0f / 32767.0f) * total;
        // Rounding may leave r above the last running total: the last entry takes it.
        chosen = entries.back().first;
        for (const auto& [direction, running] : entries) {
            if (running >= r) {
                chosen = direction;
                break;
            }
        }
    }
    printLog("Chose Direction %d\n", chosen.index());
    // Stored so the next choice gives its opposite the back weight.
    m_lastChargeDirection = chosen;
    return chosen;
}

// ---- the charge

void CMinotaurCell::CrushingState::enter() {
    if (INormalGameLevel* const level = cell->getLevel()) {
        level->setCellBusy(cell, true);
    }
    // The path is switched off for the whole charge.
    cell->setPathEnabled(false);
    direction = cell->m_chargeDirection;
    pause = 0.0f;
    accumulator = 0.0f;
    // A speed and an acceleration are drawn from the class ranges once per charge.
    speed = cell->m_chargeSpeed.getRandom();
    acceleration = cell->m_chargeAccel.getRandom();
    cell->setViewMode("crushing", true);
    if (INormalGameLevel* const level = cell->getLevel()) {
        level->noteBoardChanged(cell->getDebugName() + " begin crush");
    }
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        for (const std::string& sound : cell->m_crushSounds) {
            app->playSound(sound, 1.0f, 1.0f);
        }
    }
}

void CMinotaurCell::CrushingState::exit() {
    cell->setViewMode("crushing", false);
}

void CMinotaurCell::CrushingState::update(float dt) {
    accumulator += dt;
    // The charge advances in fixed kStep slices, and the remainder carries into the next frame. It
    // returns right after landing, so no further step runs once the state has changed to idle.
    while (accumulator >= kStep) {
        accumulator -= kStep;
        if (step()) {
            CMinotaurCell* const landed = cell;
            landed->playSoundEvent("land");
            landed->setState("idle");
            return;
        }
    }
}

bool CMinotaurCell::CrushingState::step() {
    // The acceleration is applied before the move; a charge whose speed falls to 0 or below stops
    // moving and goes straight to the landing countdown.
    speed += acceleration * kStep;
    const engine::Vector2<float> unit = direction.toVector();
    // A charge that does not move forward would never reach the centre of its pot: it lands instead.
    if (speed > 0.0f) {
        // Position is relative to the host pot's centre.
        const engine::Vector2<float> at = cell->getPosition();
        const engine::Vector2<float> next(at.x + unit.x * speed * kStep, at.y + unit.y * speed * kStep);
        cell->setPosition(next);
        // A negative dot product means the minotaur is still behind the centre along its
        // direction. Just after moving into a new pot it sits about one pot back, so it runs on to
        // that centre before trying to crush the next one.
        if (unit.x * next.x + unit.y * next.y < 0.0f) {
            return false;
        }
        if (crushIntoNext()) {
            // Each crush resets the landing pause, so the pause counts only from the last crush.
            pause = kLandPause;
            return false;
        }
    }
    cell->setPosition(engine::Vector2<float>(0.0f, 0.0f));
    // With the pause at 0 from enter, the first blocked step makes it -kStep and the minotaur
    // lands at once. After a crush it waits at the centre for about kLandPause before landing.
    pause -= kStep;
    return pause < 0.0f;
}

bool CMinotaurCell::CrushingState::crushIntoNext() {
    IPot* const from = cell->getHost();
    IHostPot* const fromHost = from ? from->asHostPot() : nullptr;
    IPot* const next = from ? from->getNeighbour2(direction) : nullptr;
    IHostPot* const nextHost = next ? next->asHostPot() : nullptr;
    // A missing or non-host pot on either side blocks the charge, as does a victim that cannot be
    // crushed.
    if (!fromHost || !nextHost) {
        return false;
    }
    IPotContents* const contents = next->getContents();
    IGameCell* const victim = contents ? contents->asGameCell() : nullptr;
    if (victim && !victim->isMinotaurCrushable()) {
        return false;
    }
    // The scene position is taken before moving between pots, so the minotaur keeps its place on
    // screen after being rehosted.
    const engine::Vector2<float> at = cell->getScenePosition();
    PathId shape;
    if (victim) {
        IPathHost* const host = victim->asPathHost();
        if (ICellPathSegment* const segment = host ? host->getActiveSegment() : nullptr) {
            shape = segment->getPathId();
        }
        victim->markCrushedByMinotaur();
    }
    // An empty pot ahead (a cell falling into it, say) is entered without a crush.
    if (contents) {
        next->crushContents();
    }
    // removeContents lets go of the minotaur from its old pot; this Ref keeps it alive until the
    // new pot holds it.
    const engine::Ref<CMinotaurCell> keep(cell);
    fromHost->removeContents();
    nextHost->setContents(cell);
    ILayeredSceneObject* const nextObject = next->asObject();
    cell->setPosition(at - (nextObject ? nextObject->getScenePosition() : engine::Vector2<float>(0.0f, 0.0f)));

    if (INormalGameLevel* const level = cell->getLevel()) {
        // The victim's path digits are reused only when longer than one character; otherwise, and
        // for an empty pot, the rubble takes "default".
        const std::string pathId = shape.isValid() && shape.getDigits().size() > 1 ? shape.getDigits() : "default";
        IGameCell* const made = level->createCell(cell->m_rubbleClass, "normal", pathId, false);
        const engine::Ref<IPotContents> rubble(made ? made->asPotContents() : nullptr);
        if (rubble) {
            // The rubble fills the pot just left. The crush still counts when no rubble could be
            // made.
            fromHost->switchContentsFade100000(rubble.get());
        }
    }
    return true;
}

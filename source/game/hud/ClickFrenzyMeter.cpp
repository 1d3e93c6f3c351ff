// The click-frenzy meter: building its screen and slots, the frame update, stars and acid in flight, compaction of
// the row, the multiplier of a full row, the tooltip, and the four states from not ready to the running frenzy.
#include "game/hud/ClickFrenzyMeter.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Text.h"
#include "game/IGameAppServices.h"
#include "game/ITooltipFocus.h"
#include "game/board/IGameCell.h"
#include "game/hud/CoinFlightMaker.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "game/shell/ShellFunctions.h"
#include "tools/GenericScreen.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"
#include "tools/ThemedImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Where announcements that belong to no item fire.
const engine::Vector2<float> kScreenCentre{500.0f, 300.0f};
// Fast drain multiplies the meter's time by this.
constexpr float kFastDrainFactor = 10.0f;
// The tooltip that the not-ready state's entry and both frenzy states close.
constexpr const char* kFrenzyTooltip = "clickfrenzytooltip";
// Cursor view mode that the intro turns on for this meter; the active state's exit and the
// destructor turn it off.
constexpr const char* kFrenzyCursorMode = "clickfrenzy";
// A flight takes one step of its bounce per hop at the least, and its slot stays busy until the star lands: more hops
// than this would only hold the meter up.
constexpr float kMaxStarHops = 100.0f;

// The hops of a star's flight for the class's bounce count, which data may give as any float.
int starHops(float bounceCount) {
    // Clamps, then truncates toward zero, so 2.7 gives 2 hops, -3 gives 0 and 250 gives 100. NaN
    // would pass through std::clamp unchanged, hence its own check.
    return std::isnan(bounceCount) ? 0 : static_cast<int>(std::clamp(bounceCount, 0.0f, kMaxStarHops));
}

// Null when there are no app services or no current level; several checks treat that as no level
// being played.
INormalGameLevel* currentNormalLevel() {
    IGameAppServices* const services = IGameAppServices::getInstance();
    return services ? services->getCurrentLevel() : nullptr;
}

void closeTooltip(const char* name) {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->closeTooltip(name);
    }
}

} // namespace

// ---- slots

ClickFrenzyMeter::StarSlot::StarSlot(ClickFrenzyMeter* owner, engine::Container* slotHolder, bool isOverflow,
                                     bool filled)
    : overflow(isOverflow), meter(owner), holder(slotHolder) {
    // Both images are made once per slot and reused; showImage swaps them in and out of the
    // holder.
    const ClickFrenzyMeterClass& meterClass = *meter->getDataClass();
    frenzyImage = new ThemedImage(meterClass.frenzySittingStarImage);
    restingImage = new ThemedImage(meterClass.sittingStarImage);
    // A slot filled from the saved count starts with the resting star; an empty one is cleared,
    // which also empties its holder.
    if (filled) {
        showImage(restingImage.get());
    } else {
        clear();
    }
}

ClickFrenzyMeter::StarSlot::~StarSlot() = default;

bool ClickFrenzyMeter::StarSlot::isFilled() const {
    // A slot under acid still counts until the acid lands, so the drain and the full-row check
    // still see it as filled.
    return holdsStar() || starFlight;
}

bool ClickFrenzyMeter::StarSlot::holdsStar() const {
    // Presence is read from the holder's children, so the resting and the frenzy image both count.
    return holder->getChildCount() > 0;
}

void ClickFrenzyMeter::StarSlot::clear() {
    // Dropping the flight refs means neither flight lands here any more.
    starFlight = nullptr;
    acidFlight = nullptr;
    holder->removeAllChildren();
}

void ClickFrenzyMeter::StarSlot::showImage(ThemedImage* image) {
    holder->removeAllChildren();
    holder->addChild(image);
}

// The offset to the root: the target every flight is aimed at and the point where landing events
// are scored.
engine::Vector2<float> ClickFrenzyMeter::StarSlot::getHolderPosition() const {
    return holder->getOffsetTo(nullptr);
}

// A flight's update returns true once it has arrived. The star lands before the acid, so when both
// arrive in one frame the acid removes the star that just landed.
void ClickFrenzyMeter::StarSlot::update(float dt) {
    if (starFlight && starFlight->update(dt)) {
        starFlight = nullptr;
        landStar();
    }
    if (acidFlight && acidFlight->update(dt)) {
        acidFlight = nullptr;
        landAcid();
    }
    // Every slot's update re-offers the tooltip and re-compacts the row, so a landing can move
    // stars within the same frame.
    meter->showMeterTooltip();
    meter->compactSlots();
}

void ClickFrenzyMeter::StarSlot::landStar() {
    const ClickFrenzyMeterClass& meterClass = *meter->getDataClass();
    const engine::Vector2<float> where = getHolderPosition();
    fireAppEvent(meterClass.starFillEffect, holder.get());
    playSound(meterClass.starFillSound);
    // An overflow star is scored with its own event and then removed, so an overflow slot never
    // keeps a star. A row star stays as the resting image.
    if (overflow) {
        fireScoring(meterClass.overflowStarScoreEvent, where);
        clear();
    } else {
        fireScoring(meterClass.starScoreEvent, where);
        showImage(restingImage.get());
    }
    // Saves the number of filled row slots, stars still in flight included.
    meter->storeStarCount();
}

// The saved count follows the acid too, so a continued game does not bring back a star the acid took.
void ClickFrenzyMeter::StarSlot::landAcid() {
    logGameEvent("acid lands on the meter's star");
    const ClickFrenzyMeterClass& meterClass = *meter->getDataClass();
    fireAppEvent(meterClass.acidFillEffect, holder.get());
    playSound(meterClass.acidFillSound);
    clear();
    meter->storeStarCount();
}

void ClickFrenzyMeter::StarSlot::setFrenzyMode(bool on) {
    // Overflow slots and empty slots keep their look.
    if (overflow || !isFilled()) {
        return;
    }
    showImage(on ? frenzyImage.get() : restingImage.get());
    // Entering the frenzy settles the star. A star in flight is shown sitting at once, and an acid
    // glob on its way is dropped, so the frenzy starts with every filled slot fixed.
    if (on) {
        starFlight = nullptr;
        acidFlight = nullptr;
    }
}

// Scores the countdown event where the star sat and empties the slot; the saved count is not
// touched here.
void ClickFrenzyMeter::StarSlot::drain() {
    fireScoring(meter->getDataClass()->countdownStarEvent, getHolderPosition());
    clear();
}

void ClickFrenzyMeter::StarSlot::launchStar(float scale, float launchSpeed, const engine::Vector2<float>& start) {
    const ClickFrenzyMeterClass& meterClass = *meter->getDataClass();
    const engine::Ref<engine::Container> star(new engine::Container("StarBounce"));
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->showFxScreen(meterClass.starEffect, star.get());
    }
    playSound(meterClass.throwStarSound);
    star->addChild(new ThemedImage(meterClass.throwStarImage));
    star->setPosition(start);
    star->setScale(scale);

    const engine::Vector2<float> target = getHolderPosition();
    // An explicit launch speed wins, and 0 uses the horizontal distance. For example, start x 100,
    // target x 700, launch speed 0 and a multiplier of 1.5 give 600 × 1.5 = 900.
    const float speed =
        (launchSpeed != 0.0f ? launchSpeed : std::fabs(target.x - start.x)) * meterClass.throwStarSpeedMult;
    ICoinFlightMaker* const maker = ICoinFlightMaker::getInstance();
    // The hop count goes through starHops, so data cannot ask for more than 100 hops.
    starFlight = maker ? maker->makeBounce(star.get(), starHops(meterClass.throwStarBounceCount),
                                           meterClass.throwStarBounceFalloff, meterClass.starBounceSound, 0, nullptr,
                                           speed, start, target, holder->getScale().x)
                       : nullptr;
    // Also covers a maker that returns no flight.
    if (!starFlight) {
        // Nothing can fly: the star arrives at once.
        landStar();
    }
}

void ClickFrenzyMeter::StarSlot::launchAcid(const engine::Vector2<float>& start) {
    const ClickFrenzyMeterClass& meterClass = *meter->getDataClass();
    const engine::Ref<engine::Container> acid(new engine::Container("AcidBounce"));
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->showFxScreen(meterClass.acidEffect, acid.get());
    }
    playSound(meterClass.throwAcidSound);
    acid->addChild(new ThemedImage(meterClass.throwAcidImage));
    acid->setPosition(start);
    // Acid always flies at half scale and, unlike a star, always derives its speed from the
    // distance.
    acid->setScale(0.5f);

    const engine::Vector2<float> target = getHolderPosition();
    const float speed = meterClass.throwStarSpeedMult * std::fabs(target.x - start.x);
    ICoinFlightMaker* const maker = ICoinFlightMaker::getInstance();
    // A flip rather than a bounce; without a maker or a flight the acid lands at once and clears
    // the slot.
    acidFlight = maker ? maker->makeFlip(acid.get(), 0, nullptr, speed, start, target, holder->getScale().x) : nullptr;
    if (!acidFlight) {
        landAcid();
    }
}

// A resting star moves down together with an acid glob flying at it, so the glob still takes that star (and only
// it) when it lands.
void ClickFrenzyMeter::StarSlot::takeFrom(StarSlot& other) {
    // Only a settled star is copied as the resting image; a star still flying is handed over below
    // and lands here itself.
    if (other.holdsStar() && !other.starFlight) {
        showImage(restingImage.get());
    }
    const engine::Vector2<float> target = getHolderPosition();
    // Moved flights are retargeted to this holder, so they land here and not at the slot they
    // left.
    if (other.starFlight) {
        starFlight = std::move(other.starFlight);
        starFlight->retarget(target);
    }
    if (other.acidFlight) {
        acidFlight = std::move(other.acidFlight);
        acidFlight->retarget(target);
    }
    other.clear();
}

// ---- the meter

ClickFrenzyMeter::ClickFrenzyMeter(ClickFrenzyMeterClass* dataClass) : VelmarisClassInstance(dataClass) {}

ClickFrenzyMeter::~ClickFrenzyMeter() {
    // Turns the frenzy cursor mode off for this meter even when the meter goes away during the
    // frenzy, before the active state's exit has run.
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->setCursorViewMode(kFrenzyCursorMode, this, false);
    }
}

AbstractClassInstance* ClickFrenzyMeter::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    // Any other data class yields null instead of a meter; the persist key is not used.
    auto* const meterClass = dynamic_cast<ClickFrenzyMeterClass*>(&dataClass);
    return meterClass ? new ClickFrenzyMeter(meterClass) : nullptr;
}

void ClickFrenzyMeter::registerFactory() {
    // Registers create under the data class's name, so instances of ClickFrenzyMeterClass are
    // built as meters.
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<ClickFrenzyMeterClass>(),
                                                        &ClickFrenzyMeter::create);
}

engine::Component* ClickFrenzyMeter::requireComponent(const std::string& name) {
    // An absent item is reported as a data error naming the meter's class and layout; the lookup
    // result is returned as found.
    engine::Component* const component = m_screen->getComponent(name, true);
    if (!component) {
        raiseDataError("CLICK FRENZY METER %s: THE LAYOUT %s HAS NO \"%s\"", getDataClass()->name.c_str(),
                       getDataClass()->layout.c_str(), name.c_str());
    }
    return component;
}

engine::Container* ClickFrenzyMeter::requireGroup(const std::string& name) {
    engine::Container* const group = m_screen->getGroup(name, true);
    if (!group) {
        raiseDataError("CLICK FRENZY METER %s: THE LAYOUT %s HAS NO GROUP \"%s\"", getDataClass()->name.c_str(),
                       getDataClass()->layout.c_str(), name.c_str());
    }
    return group;
}

void ClickFrenzyMeter::buildLayout() {
    const ClickFrenzyMeterClass& meterClass = *getDataClass();
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    // Built with the app's theme when there is an app, otherwise with none.
    const engine::Ref<GenericScreen> screen(new GenericScreen(meterClass.layout, app ? app->getTheme() : nullptr));
    checkLayout(*screen, layouts::kFrenzyMeter.source(meterClass.name), meterClass.layout);
    screen->show();
    // On a rebuild, the old screen is unhooked and removed first. Its actions then no longer reach
    // this meter, and only the new screen sits in the container.
    if (m_screen) {
        m_screen->actionSignal.disconnect(this);
        container->removeChild(m_screen.get());
    }
    m_screen = screen;
    m_screen->setInputFocus(true, false, false, false);
    container->addChild(m_screen.get());
    m_screen->actionSignal.connect(this, &ClickFrenzyMeter::onScreenAction);

    // Index 0, 1 and 2 mean not ready, ready and active: the order that showImageState and the
    // states rely on.
    const char* const barNames[3] = {"bar_notready", "bar_ready", "bar_active"};
    const char* const buttonNames[3] = {"button_notready", "button_ready", "button_active"};
    for (int i = 0; i < 3; ++i) {
        m_bars[i] = requireComponent(barNames[i]);
        m_buttons[i] = requireComponent(buttonNames[i]);
    }
    m_normalSlotsItem = requireComponent("normalslots");
    m_frenzySlotsItem = requireComponent("frenzyslots");
    m_overflowHolder = requireGroup("overflowstars");
    // These three are optional: no data error is raised, and each use checks for null.
    m_scoreMultGroup = m_screen->getComponent("scoremultgroup", true);
    m_scoreMultText = m_screen->getTextItem("scoremult", true);
    m_tooltipFocus = m_screen->getComponent("tooltipfocus", true);

    // The slots are named in decimal; a layout with fewer of them in a row limits the row to those.
    m_normalSlots.clear();
    m_overflowSlots.clear();
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // The first savedStars slots start filled, so a saved count of 3 fills slots 0 to 2. No
    // manager means no saved stars.
    const int savedStars = manager ? manager->getProgressValue(kStarCountValue, 0) : 0;
    for (int i = 0; i < meterClass.starCount; ++i) {
        const std::string name = "starslot" + std::to_string(i);
        // Only starslot0 is required; a later missing group ends the row. With starCount 10 and
        // starslot0 to starslot6 in the layout, the row has 7 slots.
        engine::Container* const holder = i == 0 ? requireGroup(name) : m_screen->getGroup(name, true);
        if (!holder) {
            break;
        }
        m_normalSlots.push_back(std::make_unique<StarSlot>(this, holder, false, i < savedStars));
    }
    // Every build starts not ready; the state's update promotes it when the row qualifies.
    setState(&notReadyState);
}

// Any screen action goes to the current state; of the states here, only the ready state reacts.
void ClickFrenzyMeter::onScreenAction(const std::string&) {
    if (ClickFrenzyMeterState* const state = getState()) {
        state->onActivate();
    }
}

void ClickFrenzyMeter::update(float dt) {
    // Scaling dt here speeds up every flight and the active state's drain alike: 0.016 s becomes
    // 0.16 s.
    if (m_fastDrain) {
        dt *= kFastDrainFactor;
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    const bool paused = manager && manager->isPaused();
    // A pause resets the pending flag, so the tooltip may be offered again once the game runs.
    if (m_tooltipPending && paused) {
        m_tooltipPending = false;
    }
    if (!m_tooltipPending && !paused) {
        showMeterTooltip();
    }
    // While anything is in the air, the row is compacted instead of the full flag being
    // recomputed. The multiplier therefore keeps its last value until every flight has settled.
    if (anyNormalBusy() || anyOverflowBusy()) {
        compactSlots();
    } else {
        // Full means at least one row slot and every row slot filled; with 7 slots and 7 filled,
        // the multiplier becomes 2.
        setMeterFull(!m_normalSlots.empty() && getFilledCount() >= getSlotCount());
    }
    // By index: a slot's events may add overflow slots.
    for (size_t i = 0; i < m_normalSlots.size(); ++i) {
        m_normalSlots[i]->update(dt);
    }
    for (size_t i = 0; i < m_overflowSlots.size(); ++i) {
        m_overflowSlots[i]->update(dt);
    }
    if (ClickFrenzyMeterState* const state = getState()) {
        state->update(dt);
    }
}

// Called on each settled frame, so the multiplier, its text and its group follow the row without
// change tracking.
void ClickFrenzyMeter::setMeterFull(bool full) {
    m_meterFull = full;
    // The text reads "2x" for a full row and "1x" otherwise, and the group is shown only when the
    // row is full.
    const int factor = full ? 2 : 1;
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->setScoreMultiplier(kMultiplierName, static_cast<float>(factor), false);
    }
    if (m_scoreMultText) {
        m_scoreMultText->setString(engine::formatString("%dx", factor));
    }
    if (m_scoreMultGroup) {
        engine::setShown(m_scoreMultGroup.get(), full);
    }
}

void ClickFrenzyMeter::showMeterTooltip() {
    // Offers the tooltip only in the ready state, with a level active, frenzy allowed, a normal
    // level current and no row flight. The pending flag then holds it back until a pause or
    // clearTooltipPending.
    if (m_tooltipPending || getState() != &readyState || !m_levelActive || !m_frenzyAllowed || !currentNormalLevel() ||
        anyNormalBusy()) {
        return;
    }
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        // Aimed at the tooltipfocus item, or at the default position when the layout has none.
        manager->triggerTooltipsAt("clickfrenzymetertooltip", positionOf(m_tooltipFocus.get()));
    }
    m_tooltipPending = true;
}

void ClickFrenzyMeter::setLevelActive(bool active) {
    // Acts only on a change, so repeated writes of the same value do not re-offer the tooltip.
    if (m_levelActive != active) {
        m_levelActive = active;
        showMeterTooltip();
    }
}

void ClickFrenzyMeter::setFrenzyAllowed(bool allowed) {
    if (m_frenzyAllowed != allowed) {
        m_frenzyAllowed = allowed;
        showMeterTooltip();
    }
}

void ClickFrenzyMeter::addStar(float scale, float launchSpeed, const engine::Vector2<float>& position) {
    // A slot under acid whose star still sits is not free; only slots with no star sitting or
    // flying are.
    const auto free = [](const std::unique_ptr<StarSlot>& slot) { return !slot->holdsStar() && !slot->starFlight; };
    StarSlot* target = nullptr;
    // Row slots are searched before overflow slots, each in order, and the first free slot is
    // kept.
    for (std::vector<std::unique_ptr<StarSlot>>* slots : {&m_normalSlots, &m_overflowSlots}) {
        for (const std::unique_ptr<StarSlot>& slot : *slots) {
            if (!target && free(slot)) {
                target = slot.get();
            }
        }
    }
    if (!target) {
        if (!m_overflowHolder) {
            return; // no layout yet: nowhere to fly to
        }
        // Each new overflow slot shares the one overflow holder. Its star is scored as overflow
        // and removed on landing, unless compaction has first moved it into the row.
        m_overflowSlots.push_back(std::make_unique<StarSlot>(this, m_overflowHolder.get(), true, false));
        target = m_overflowSlots.back().get();
    }
    target->launchStar(scale, launchSpeed, position);
}

bool ClickFrenzyMeter::removeStar(const engine::Vector2<float>& position) {
    // Searches from the top of the row down, so acid targets the last filled slot; a slot whose
    // star is still flying counts.
    for (auto slot = m_normalSlots.rbegin(); slot != m_normalSlots.rend(); ++slot) {
        if ((*slot)->isFilled() && !(*slot)->acidFlight) {
            (*slot)->launchAcid(position);
            return true;
        }
    }
    return false;
}

void ClickFrenzyMeter::fireCellClickEvent(IGameCell* cell) {
    INormalGameLevel* const level = currentNormalLevel();
    IPathLengthMeter* const pathMeter = level ? level->getPathLengthMeter() : nullptr;
    const ClickFrenzyMeterClass& meterClass = *getDataClass();
    // A full last tier of the path meter picks the meter-full event; without a level or a path
    // meter, the plain event fires.
    const std::string& event = pathMeter && pathMeter->isLastTierFull() ? meterClass.cellClickScoreEventMeterFull
                                                                        : meterClass.cellClickScoreEvent;
    ISceneObject* const object = cell ? cell->asSceneObject() : nullptr;
    // Without a cell or a scene object, the event fires at the default position.
    fireScoring(event, object ? object->getScenePosition() : engine::Vector2<float>());
}

// Moves each filled row slot down into the remembered gap. For the row F, E, F, F, slot 1 takes
// slot 2 and slot 2 takes slot 3, giving F, F, F, E with slot 3 remembered.
void ClickFrenzyMeter::compactSlots() {
    // Index of the gap to fill, or -1 while none has been seen.
    int remembered = -1;
    for (size_t i = 0; i < m_normalSlots.size(); ++i) {
        StarSlot& slot = *m_normalSlots[i];
        if (!slot.isFilled()) {
            if (remembered < 0) {
                remembered = static_cast<int>(i);
            }
        } else if (remembered >= 0) {
            m_normalSlots[static_cast<size_t>(remembered)]->takeFrom(slot);
            // The slot just emptied becomes the next gap.
            remembered = static_cast<int>(i);
        }
    }
    // Overflow is pulled in only when the row has a gap and some overflow slot is busy.
    if (remembered < 0 || !anyOverflowBusy()) {
        return;
    }
    size_t next = 0;
    for (size_t i = static_cast<size_t>(remembered); i < m_normalSlots.size(); ++i) {
        while (next < m_overflowSlots.size() && !m_overflowSlots[next]->isFilled()) {
            ++next;
        }
        if (next >= m_overflowSlots.size()) {
            return;
        }
        // The taken flight is retargeted and lands as a row star, because the taking slot is not
        // an overflow slot. When the overflow runs out, the remaining gaps stay empty.
        m_normalSlots[i]->takeFrom(*m_overflowSlots[next++]);
    }
}

void ClickFrenzyMeter::showImageState(engine::Ref<engine::Component> (&images)[3], int index) {
    for (int i = 0; i < 3; ++i) {
        // Null entries are skipped.
        if (images[i]) {
            engine::setShown(images[i].get(), i == index);
            images[i]->setInteractive(i == index);
        }
    }
}

// Counts row slots only, with stars in flight and slots under acid included.
int ClickFrenzyMeter::getFilledCount() const {
    int filled = 0;
    for (const std::unique_ptr<StarSlot>& slot : m_normalSlots) {
        filled += slot->isFilled() ? 1 : 0;
    }
    return filled;
}

bool ClickFrenzyMeter::anyNormalBusy() const {
    for (const std::unique_ptr<StarSlot>& slot : m_normalSlots) {
        if (slot->isBusy()) {
            return true;
        }
    }
    return false;
}

bool ClickFrenzyMeter::anyOverflowBusy() const {
    for (const std::unique_ptr<StarSlot>& slot : m_overflowSlots) {
        if (slot->isBusy()) {
            return true;
        }
    }
    return false;
}

bool ClickFrenzyMeter::canGetReady() const {
    // Frenzy permission is not part of readiness; the ready state checks it before starting.
    return m_levelActive && getFilledCount() >= getStarsToActivate() && currentNormalLevel();
}

void ClickFrenzyMeter::switchFrenzyItems(bool frenzy) {
    engine::setShown(m_normalSlotsItem.get(), !frenzy);
    engine::setShown(m_frenzySlotsItem.get(), frenzy);
}

void ClickFrenzyMeter::setAllFrenzyMode(bool on) {
    for (const std::unique_ptr<StarSlot>& slot : m_normalSlots) {
        slot->setFrenzyMode(on);
    }
}

// Counts as getFilledCount does; nothing is saved without a manager.
void ClickFrenzyMeter::storeStarCount() {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        int filled = 0;
        for (const std::unique_ptr<StarSlot>& slot : m_normalSlots) {
            filled += slot->isFilled() ? 1 : 0;
        }
        manager->setProgressValue(kStarCountValue, filled);
    }
}

void ClickFrenzyMeter::fireScoring(const std::string& names, const engine::Vector2<float>& position) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // An empty name fires nothing, so data may leave any event blank; playSound treats an empty
    // sound name the same way.
    if (manager && !names.empty()) {
        manager->fireScoringEvent(names, position, 0, std::string());
    }
}

void ClickFrenzyMeter::fireAppEvent(const std::string& name, engine::Component* at) {
    IShellApp* const app = IShellApp::getInstance();
    if (app && !name.empty()) {
        fireEventAtComponent(at, *app, name);
    }
}

void ClickFrenzyMeter::playSound(const std::string& name) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (app && !name.empty()) {
        app->playSound(name, 1.0f, 1.0f);
    }
}

void ClickFrenzyMeter::playSoundList(const std::set<std::string>& names) {
    // The names play in the set's sorted order, each once.
    for (const std::string& name : names) {
        playSound(name);
    }
}

engine::Vector2<float> ClickFrenzyMeter::positionOf(engine::Component* component) const {
    return component ? component->getOffsetTo(nullptr) : engine::Vector2<float>();
}

// ---- states

void ClickFrenzyMeter::CFMNotReadyState::enter() {
    // Undoes what the active state's exit leaves behind (the frenzy slot item and the fast drain),
    // then shows bars and buttons at index 0.
    owner->switchFrenzyItems(false);
    closeTooltip(kFrenzyTooltip);
    owner->m_fastDrain = false;
    showImageState(owner->m_bars, 0);
    showImageState(owner->m_buttons, 0);
}

void ClickFrenzyMeter::CFMNotReadyState::update(float) {
    // Checked every frame, so the meter moves up as soon as the row holds enough stars.
    if (owner->canGetReady()) {
        owner->setState(&owner->readyState);
    }
}

void ClickFrenzyMeter::CFMReadyState::enter() {
    owner->switchFrenzyItems(false);
    // Fires at the ready button. Activated is reset so that a press from an earlier ready spell
    // cannot start a frenzy.
    fireScoring(owner->getDataClass()->eventOnReady, owner->positionOf(owner->m_buttons[1].get()));
    owner->m_fastDrain = false;
    activated = false;
    showImageState(owner->m_bars, 1);
    showImageState(owner->m_buttons, 1);
    owner->showMeterTooltip();
}

void ClickFrenzyMeter::CFMReadyState::onActivate() {
    // Shows the active button at once; the frenzy itself starts on the next update.
    activated = true;
    showImageState(owner->m_buttons, 2);
}

void ClickFrenzyMeter::CFMReadyState::update(float) {
    // Losing readiness wins over a press. A press made while frenzy is not allowed stays set and
    // starts the frenzy once it is allowed.
    if (!owner->canGetReady()) {
        owner->setState(&owner->notReadyState);
    } else if (owner->m_frenzyAllowed && activated) {
        logGameEvent("click frenzy started by its button");
        owner->setState(&owner->introState);
    }
}

// Music, cursor, midas condition and multipliers set here are restored only by the active state's
// exit, and the intro's update leads only to the active state.
void ClickFrenzyMeter::CFMIntroState::enter() {
    ClickFrenzyMeter& meter = *owner;
    const ClickFrenzyMeterClass& meterClass = *meter.getDataClass();
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    IGameAppServices* const services = IGameAppServices::getInstance();
    introDone = false;
    if (manager) {
        manager->setScoreMultipliersActive(false);
    }
    INormalGameLevel* const level = currentNormalLevel();
    ISceneObject* const midPot = level ? level->getMidPotValue() : nullptr;
    // The mid-pot tooltip shows only when the level's mid-pot value is also a tooltip focus and a
    // manager exists.
    if (auto* const focus = dynamic_cast<ITooltipFocus*>(midPot); focus && manager) {
        manager->triggerTooltipsFor("clickfrenzytooltip/ur", focus);
    }
    if (services) {
        services->pushMusic(meterClass.music);
        services->setCursorViewMode(kFrenzyCursorMode, &meter, true);
    }
    if (manager) {
        manager->setMidasCondition("clickfrenzy", true);
    }
    fireScoring(meterClass.eventOnActive, meter.positionOf(meter.m_buttons[1].get()));
    meter.m_fastDrainCountdown = 0.0f;
    meter.m_fastDrain = false;
    fireScoring(meterClass.frenzyStartSplat, kScreenCentre);
    // Settles every filled row star and drops its flights, so the row is fixed for the drain.
    meter.setAllFrenzyMode(true);
    playSoundList(meterClass.frenzyStartSounds);
    showImageState(meter.m_bars, 2);
    showImageState(meter.m_buttons, 2);
    // Listeners hear of the start before the frenzy slot item is shown.
    meter.frenzyStarted.emit();
    meter.switchFrenzyItems(true);
}

void ClickFrenzyMeter::CFMIntroState::exit() {
    closeTooltip(kFrenzyTooltip);
}

void ClickFrenzyMeter::CFMIntroState::update(float) {
    // Waits for onIntroDone and for row flights to finish, then compacts so that the filled slots
    // run from slot 0 for the drain.
    if (introDone && !owner->anyNormalBusy()) {
        owner->compactSlots();
        owner->setState(&owner->activeState);
    }
}

void ClickFrenzyMeter::CFMActiveState::enter() {
    closeTooltip(kFrenzyTooltip);
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        // The stars are spent: the saved count is zeroed here and drains do not save, so a
        // continued game shows none.
        manager->setProgressValue(kStarCountValue, 0);
    }
    drainTimer = owner->getDataClass()->frenzyTimePerStar;
}

void ClickFrenzyMeter::CFMActiveState::update(float dt) {
    ClickFrenzyMeter& meter = *owner;
    // The countdown runs on dt that is not yet fast. Once it reaches zero, the meter's update
    // multiplies dt by 10 from the next frame.
    if (meter.m_fastDrainCountdown > 0.0f) {
        meter.m_fastDrainCountdown -= dt;
        if (meter.m_fastDrainCountdown <= 0.0f) {
            meter.m_fastDrain = true;
        }
    }
    // At most one star drains per frame. Leftover time is kept by adding rather than setting, so
    // with 1.0 s per star a timer at -0.2 becomes 0.8.
    drainTimer -= dt;
    if (drainTimer > 0.0f) {
        return;
    }
    const int filled = meter.getFilledCount();
    if (filled > 0) {
        // Drains the highest filled slot. With 5 stars and 1.0 s per star, stars drain at 1 to 5 s
        // and the meter is not ready at 6 s.
        meter.getSlot(filled - 1).drain();
        drainTimer += meter.getDataClass()->frenzyTimePerStar;
    } else {
        meter.setState(&meter.notReadyState);
    }
}

void ClickFrenzyMeter::CFMActiveState::exit() {
    ClickFrenzyMeter& meter = *owner;
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    IGameAppServices* const services = IGameAppServices::getInstance();
    // Undoes what the intro turned on; the frenzy slot item is switched back by the not-ready
    // state's entry, the only state the active state moves to.
    closeTooltip(kFrenzyTooltip);
    if (manager) {
        manager->setScoreMultipliersActive(true);
    }
    if (services) {
        services->popMusic();
    }
    if (manager) {
        manager->setMidasCondition("clickfrenzy", false);
    }
    meter.m_fastDrain = false;
    meter.setAllFrenzyMode(false);
    playSoundList(meter.getDataClass()->frenzyEndSounds);
    // frenzyEnded fires before the cursor mode is turned off.
    meter.frenzyEnded.emit();
    if (services) {
        services->setCursorViewMode(kFrenzyCursorMode, &meter, false);
    }
}

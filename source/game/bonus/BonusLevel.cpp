// The bonus level: creation and start, the frame update with its fade and music, the level objects, the chapter's
// and the HUD's questions, the thingy sequence's services and the self-destruction.
#include "game/bonus/BonusLevel.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/Surface.h"
#include "engine/UpdateContext.h"
#include "game/IGameAppServices.h"
#include "game/bonus/BonusLevelThingySequence.h"
#include "game/hud/CoinFlip.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/TextItem.h"
#include "tools/ThemedImage.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Dimmed by setDarkened; the destructor undims it again when a scene exists, so a level destroyed
// mid-play does not leave this scene layer dark.
constexpr const char* kDarkenLayer = "buildingdarken";
// attachHUD and detachHUD switch this cursor mode on and off under the same name with the level as
// its owner, so the two calls must match.
constexpr const char* kCursorMode = "bonuslevel";

} // namespace

BonusLevel::BonusLevel(BonusLevelClass* levelClass) : VelmarisClassInstance<BonusLevelClass>(levelClass) {
    container->setName("BonusLevel");
    // Without an engine every level gets id 0, so ids only tell levels apart when the engine
    // exists.
    m_levelId = engine::gEngine ? engine::gEngine->newUniqueId() : 0;
}

BonusLevel::~BonusLevel() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    // The layer is undimmed only when both the app and its scene still exist.
    if (app && app->getScene()) {
        m_darkened = false;
        app->getScene()->setLayerDarkened(kDarkenLayer, false);
    }
    // The states let go of their screens and flights before the level's members go.
    m_stateMachine.setState(nullptr);
}

AbstractClassInstance* BonusLevel::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    // A data class of any other type yields no instance.
    auto* const levelClass = dynamic_cast<BonusLevelClass*>(&dataClass);
    return levelClass ? new BonusLevel(levelClass) : nullptr;
}

void BonusLevel::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<BonusLevelClass>(), &BonusLevel::create);
}

void BonusLevel::start(ILevelHost* host) {
    const BonusLevelClass& level = *getDataClass();
    m_host = host;
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    m_screen = engine::Ref<GenericScreen>(new GenericScreen(level.levelLayout, app ? app->getTheme() : nullptr));
    // The pot, the counters and the attach points the thingies fly from are the screen's: without it the round
    // cannot be played.
    checkLayout(*m_screen, LayoutSource::key("BONUS LEVEL", level.name, "levellayoutfile"), level.levelLayout);
    container->addChild(m_screen.get());
    // The result items and the thingies-left group start hidden; the states show them later, the
    // group when play starts and the fail or congratulations item with the result.
    for (const std::string* hidden : {&level.congratsAttach, &level.failAttach, &level.readyAttach, &level.setAttach,
                                      &level.goAttach, &level.thingiesLeftGroup}) {
        showItem(*hidden, false);
    }
    for (const std::string* shown : {&level.thingiesLeftImageAttach, &level.titleTextAttach1, &level.titleTextAttach2,
                                     &level.titleImageAttach, &level.clickedTextAttach}) {
        showItem(*shown, true);
    }
    // A name the screen lacks only skips its text or image.
    if (TextItem* const title = m_screen->getTextItem(level.titleTextAttach1, true)) {
        title->setString(level.titleText1);
    }
    if (TextItem* const title = m_screen->getTextItem(level.titleTextAttach2, true)) {
        title->setString(level.titleText2);
    }
    if (engine::Container* const group = m_screen->getGroup(level.titleImageAttach, true);
        group && !level.titleImage.empty()) {
        const engine::Ref<ThemedImage> image(new ThemedImage(level.titleImage));
        group->addChild(image.get());
    }
    if (engine::Container* const group = m_screen->getGroup(level.thingiesLeftImageAttach, true)) {
        // Its own copy of the picture, so that moving the origin to the right edge reaches no other user.
        const engine::Ref<ThemedImage> image(new ThemedImage(level.thingyImage));
        if (engine::Surface* const surface = image->getSurface()) {
            const engine::Ref<engine::Surface> copy(surface->copy());
            // The origin is at full width and half height, so the image is placed by its right
            // edge and centred vertically. For example, a 64x32 picture gets origin (64, 16).
            copy->setOrigin(static_cast<float>(copy->getWidth()), static_cast<float>(copy->getHeight()) * 0.5f);
            image->setSurface(copy.get());
        }
        group->addChild(image.get());
    }
    m_thingiesLeftText = m_screen->getTextItem(level.thingiesLeftTextItem, true);
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->stopGameTimer();
    }
    // The data's music delay starts counting down here and keeps counting through the intro and
    // the fade. The fade starts at 0, so the level stays invisible until the fade-in state raises
    // its target.
    m_musicDelay = level.musicDelay;
    setFadeValue(0.0f);
    setState(&introState);
}

void BonusLevel::update(float dt) {
    // Held: a state may hand the level's last reference on (self-destruction) while it runs.
    const engine::Ref<BonusLevel> hold(getRefCount() > 0 ? this : nullptr);
    m_playTime += dt;
    // A delay at or above 0 counts down and plays m_musicName once as it drops below 0. It then
    // stays negative until startMusicNow or the playing state rearms it. For example, with delay
    // 0.25 and dt 0.1 the third update plays the music.
    if (m_musicDelay >= 0.0f) {
        m_musicDelay -= dt;
        if (m_musicDelay < 0.0f) {
            if (IGameAppServices* const services = IGameAppServices::getInstance()) {
                services->setMusic(m_musicName);
            }
        }
    }
    // The fade is stepped before the state runs, so a state reading getFadeLevel sees this frame's
    // value. setFadeValue also prunes the level objects on every frame.
    stepFade(dt);
    setFadeValue(m_fadeValue);
    if (BonusLevelState* const state = getCurrentState()) {
        state->update(dt);
    }
}

void BonusLevel::stepFade(float dt) {
    // At the target the fade stops; min and max below land exactly on it rather than passing it.
    if (m_fadeValue == m_fadeTarget) {
        return;
    }
    const float fadeTime = getDataClass()->fadeTime;
    // A fade time of 0 or less fades at once rather than dividing by it.
    const float step = fadeTime > 0.0f ? std::fabs(dt / fadeTime) : std::fabs(m_fadeTarget - m_fadeValue);
    if (m_fadeValue < m_fadeTarget) {
        m_fadeValue = std::min(m_fadeTarget, m_fadeValue + step);
    } else {
        m_fadeValue = std::max(m_fadeTarget, m_fadeValue - step);
    }
}

void BonusLevel::setFadeValue(float value) {
    m_fadeValue = value;
    container->setOpacity(value);
    updateLevelObjects();
}

void BonusLevel::updateLevelObjects() {
    std::vector<engine::Ref<engine::Component>> kept;
    kept.reserve(m_levelObjects.size());
    // Objects that another holder keeps are faded with the level. One that only this list still
    // holds is flagged kFlagRemovePending and dropped, so a level object lives only as long as
    // something else shows it.
    for (const engine::Ref<engine::Component>& object : m_levelObjects) {
        // The list's own reference is the one; a second comes from whoever still shows the object.
        if (object->getRefCount() != 1) {
            object->setOpacity(m_fadeValue);
            kept.push_back(object);
        } else {
            object->setFlags(engine::kFlagRemovePending);
        }
    }
    m_levelObjects.swap(kept);
}

void BonusLevel::addLevelObject(engine::Component* object) {
    if (!object) {
        return;
    }
    // A new object takes the current fade at once, or is dropped at once if the caller keeps no
    // reference of its own.
    m_levelObjects.emplace_back(object);
    updateLevelObjects();
}

void BonusLevel::removeLevelObject(engine::Component* object) {
    // Removes every entry for the object, duplicates included, without flagging it for removal.
    m_levelObjects.erase(std::remove(m_levelObjects.begin(), m_levelObjects.end(), object), m_levelObjects.end());
}

void BonusLevel::debugFinish() {
    if (BonusLevelState* const state = getCurrentState()) {
        state->debugFinish();
    }
}

void BonusLevel::attachHUD(VelmarisHUD*) {
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        // The level owns this cursor mode until detachHUD. The jackpot chest is turned off here,
        // and detachHUD does not turn it back on.
        services->setCursorViewMode(kCursorMode, this, true);
    }
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->setJackpotChestEnabled(false);
    }
}

void BonusLevel::detachHUD() {
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->setCursorViewMode(kCursorMode, this, false);
    }
}

IVelmarisGameMgr* BonusLevel::getTooltipHost() {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    return manager ? manager->getTooltipHost() : nullptr;
}

bool BonusLevel::isDone() {
    BonusLevelState* const state = getCurrentState();
    // With no state set the level counts as done; isPlayOver below does the same.
    return !state || state->isDone();
}

bool BonusLevel::isPlayOver() {
    BonusLevelState* const state = getCurrentState();
    return !state || state->isPlayOver();
}

bool BonusLevel::isWon() {
    // m_clickedCount is 0 until the playing state copies the sequence's count. For example, 30
    // needed and 30 clicked wins.
    return static_cast<float>(getDataClass()->thingiesNeeded) <= m_clickedCount;
}

void BonusLevel::updateObjectSet(bool release, const void* object) {
    if (release) {
        m_blockingSet.erase(object);
    } else {
        m_blockingSet.insert(object);
    }
}

void BonusLevel::selfDestruct() {
    if (getCurrentState() == &selfDestructState) {
        return;
    }
    // The level holds itself so it outlives its other holders while fading. From now on the
    // engine's update signal drives it, so it keeps fading even if nobody calls update. The guard
    // above makes the hold and the connection happen once.
    m_selfHold = this;
    if (engine::gEngine) {
        engine::gEngine->updateSignal.connect(this, &BonusLevel::onSelfDestructTick);
    }
    setState(&selfDestructState);
}

void BonusLevel::onSelfDestructTick(engine::UpdateContext* context) {
    // Held: the state lets go of the level's own reference once it has faded out.
    const engine::Ref<BonusLevel> hold(this);
    // The target is forced to 0 on every tick, so nothing can fade the level back in.
    m_fadeTarget = 0.0f;
    if (m_fadeValue != 0.0f) {
        stepFade(context->dt);
        setFadeValue(m_fadeValue);
    }
    if (BonusLevelState* const state = getCurrentState()) {
        state->update(context->dt);
    }
}

std::string BonusLevel::takeResultString() {
    // The count as play ended: a perfect count-out has counted the sequence's own down to 0 since.
    const int clicked = m_sequence ? static_cast<int>(m_clickedCount) : 0;
    const int total = m_sequence ? m_sequence->getTotalCount() : 0;
    char text[32];
    // Clicked and total are joined by a tab, so 37 of 40 gives "37\t40"; two ints fit the buffer.
    // Dropping m_sequence afterwards makes a second call give "0\t0".
    std::snprintf(text, sizeof text, "%d\t%d", clicked, total);
    m_sequence = nullptr;
    return text;
}

void BonusLevel::copyBuildingTierName(std::string& tier, std::string&, std::string&, int&) {
    // Only the tier is filled in; the rank name, string and value are left as the caller passed
    // them.
    tier = getDataClass()->buildingTier;
}

void BonusLevel::fireClickScoreEvent(const engine::Vector2<float>& position) {
    fireScoringEvents(getDataClass()->clickScoreEvent, position);
}

bool BonusLevel::isInClickBounds(const engine::Vector2<float>& point) {
    const engine::Rect<int>& bounds = getDataClass()->clickBounds;
    // A rectangle with no area, with any side of zero length, means no click limit. The 64-bit
    // product keeps large sides from overflowing.
    if ((static_cast<int64_t>(bounds.bottom) - bounds.top) * (static_cast<int64_t>(bounds.right) - bounds.left) == 0) {
        return true;
    }
    // Truncated as the level's rectangle is whole pixels; a point outside int's range is outside any rectangle.
    if (!(std::fabs(point.x) < 2.0e9f) || !(std::fabs(point.y) < 2.0e9f)) {
        // NaN fails the < test as well and lands here.
        return false;
    }
    // For example, with bounds 0..100 by 0..50, (99.7, 10) truncates to 99 and is inside. (100.2,
    // 10) truncates to 100 and is outside, because right and bottom are exclusive.
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    return bounds.left <= x && x < bounds.right && bounds.top <= y && y < bounds.bottom;
}

void BonusLevel::showItem(const std::string& name, bool shown) {
    engine::Component* const item = m_screen && !name.empty() ? m_screen->getComponent(name, true) : nullptr;
    if (!item) {
        return;
    }
    // Setting both bits in suppressedFlags hides the item and stops its input; clearing them lifts
    // only this suppression.
    constexpr uint32_t kHiddenBits = engine::kFlagVisible | engine::kFlagInteractive;
    if (shown) {
        item->suppressedFlags &= ~kHiddenBits;
    } else {
        item->suppressedFlags |= kHiddenBits;
    }
}

engine::Vector2<float> BonusLevel::itemPosition(const std::string& name) {
    engine::Component* const item = m_screen && !name.empty() ? m_screen->getComponent(name, true) : nullptr;
    return item ? item->getOffsetTo(nullptr) : engine::Vector2<float>(0.0f, 0.0f);
}

void BonusLevel::setDarkened(bool darkened) {
    // The flag is kept even when no scene exists, so isDarkened reports the request, not the
    // layer.
    m_darkened = darkened;
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (VelmarisScene* const scene = app ? app->getScene() : nullptr) {
        scene->setLayerDarkened(kDarkenLayer, darkened);
    }
}

void BonusLevel::fireAnnouncement(const std::string& names) {
    fireScoringEvents(names, engine::Vector2<float>(kAnnounceX, kAnnounceY));
}

void BonusLevel::fireScoringEvents(const std::string& names, const engine::Vector2<float>& position) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (manager && !names.empty()) {
        manager->fireScoringEvent(names, position, 0, std::string());
    }
}

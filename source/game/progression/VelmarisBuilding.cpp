// VelmarisBuilding: construction from its layout and key, tiers and ranks, progress, darkness, the statues, the
// pieces it keeps, its sounds and its frame update.
#include "game/progression/VelmarisBuilding.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PrintLog.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Text.h"
#include "game/IGameAppServices.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/progression/VelmarisBuildingComponent.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "simplesound/SoundHandle.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/Theme.h"

#include <cmath>
#include <cstdlib>

namespace {

// Visible, needs update, bounds dirty, children changed: what hiding a layout component suppresses.
constexpr uint32_t kHiddenBits =
    engine::kFlagVisible | engine::kFlagNeedsUpdate | engine::kFlagBoundsDirty | engine::kFlagChildrenChanged;
// Rank used when startTier gets an empty rank, and the rank whose pieces a bonus statue records.
constexpr const char* kDefaultRank = "__default";
// A near-zero fade, set on handles so no audible fade-in or fade-out lingers.
constexpr float kSoundFadeNone = 0.0001f;
// Fade-out given to every playing sound when the game pauses.
constexpr float kPauseFadeOut = 0.25f;

} // namespace

// The handle stays the theme's pool's; holding the theme keeps the pool, and so the handle, alive.
class VelmarisBuilding::PlayingSound : public engine::Object {
public:
    PlayingSound(Theme* theme, simplesound::SoundHandle* handle) : theme(theme), handle(handle) {}
    engine::Ref<Theme> theme;
    simplesound::SoundHandle* handle;
};

VelmarisBuilding::VelmarisBuilding(VelmarisBuildingClass* buildingClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<VelmarisBuildingClass>(buildingClass, key) {
    // The layout is normally the class's own. "__chapter" takes the current chapter's building
    // layout and reports layout problems against the chapter's key; with no chapter the layout is
    // empty.
    container->setName("Building " + buildingClass->name);
    std::string layout = buildingClass->layout;
    LayoutSource source = LayoutSource::key("BUILDING", buildingClass->name, "layout");
    if (layout == "__chapter") {
        IVelmarisChapter* const chapter = currentChapter();
        layout = chapter ? chapter->getBuildingLayout() : std::string();
        source = LayoutSource::key("CHAPTER", chapter ? chapter->getName() : std::string(), "buildinglayout");
    }
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    // Without an application the screen gets a null theme.
    m_screen = new GenericScreen(layout, app ? app->getTheme() : nullptr);
    checkLayout(*m_screen, source, layout);
    container->addChild(m_screen.get());
    // The screen's "ok" action marks the building hurried.
    m_screen->actionSignal.connect(this, &VelmarisBuilding::onScreenAction);

    // Seeding the hide list lets the first reset hide the class's start-hidden names.
    m_hideOnReset = buildingClass->startHiddenNames;
    // Reset runs before restore, so the saved opacities and visibility restore applies win over
    // the reset's defaults.
    resetComponents();

    m_attachGroup = m_screen->getGroup(kAttachGroup, true);
    m_mainGroup = m_screen->getGroup(kMainGroup, true);
    // Both groups are required in every building layout; either missing is fatal.
    if (!m_attachGroup || !m_mainGroup) {
        fatalErrorf("BUILDING LAYOUTS NEED \"compositeattach\" AS WELL AS  \"mainoffset\" (in same group)! "
                    "(building %s, layout %s)",
                    buildingClass->name.c_str(), layout.c_str());
    }
    // The attach group is placed where the main group sits, so anything attached lines up with the
    // drawn building.
    m_attachGroup->setPosition(m_mainGroup->getPosition());

    if (VelmarisGameMgr* game = VelmarisGameMgr::get()) {
        // Listening for pauses lets the building stop the sounds it started.
        game->pausedSignal.connect(this, &VelmarisBuilding::onGamePaused);
    }
    restore();
    // Empty names record no rank pieces; this writes the restored sets back to the key at once.
    persist(std::string(), std::string());
}

VelmarisBuilding::~VelmarisBuilding() {
    // The current state is cleared directly, not through setState.
    m_machine.current = nullptr;
    for (const engine::Ref<PlayingSound>& sound : m_playingSounds) {
        // Fades are cut before the references go, so released handles do not keep fading.
        sound->handle->setFadeOut(kSoundFadeNone);
        sound->handle->setFadeIn(kSoundFadeNone);
    }
    m_playingSounds.clear();
    m_live.clear();
    m_byName.clear();
}

AbstractClassInstance* VelmarisBuilding::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    // Returns null for any data class that is not a building class.
    auto* const buildingClass = dynamic_cast<VelmarisBuildingClass*>(&dataClass);
    return buildingClass ? new VelmarisBuilding(buildingClass, key) : nullptr;
}

void VelmarisBuilding::registerFactory() {
    // Instances are then made by class name through create.
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisBuildingClass>(),
                                                        &VelmarisBuilding::create);
}

IVelmarisChapter* VelmarisBuilding::currentChapter() const {
    IVelmarisGameMgr* const game = IVelmarisGameMgr::getInstance();
    // Null when there is no game manager or it has no chapter.
    return game ? game->getChapter() : nullptr;
}

engine::Component* VelmarisBuilding::findComponent(const std::string& name) const {
    // Empty names are never looked up, so an unset name in the data yields null.
    return name.empty() ? nullptr : m_screen->getComponent(name, true);
}

void VelmarisBuilding::showComponent(engine::Component* component) {
    if (component) {
        // Clears the suppressed bits only; opacity is left as it was, so callers set it
        // themselves.
        component->suppressedFlags &= ~kHiddenBits;
    }
}

void VelmarisBuilding::hideComponent(engine::Component* component) {
    if (component) {
        // Suppresses the visible, update, bounds and child-change bits and zeroes opacity.
        component->suppressedFlags |= kHiddenBits;
        component->setOpacity(0.0f);
    }
}

void VelmarisBuilding::onScreenAction(const std::string& action) {
    if (action == "ok") {
        m_hurried = true;
    }
}

void VelmarisBuilding::hurry() {
    // Delegates to the current state. The idle state overrides hurry with nothing, so hurrying
    // while idle has no effect.
    if (m_machine.current) {
        m_machine.current->hurry();
    }
}

void VelmarisBuilding::BuildingState::hurry() {
    // Default for every state: sets the flag that makes update scale time by hurryMult.
    owner->m_hurried = true;
}

// ---- Tiers and ranks -------------------------------------------------------------------------------------------

const VelmarisBuildingTierClass* VelmarisBuilding::findTier(const std::string& name) const {
    const auto& tiers = getDataClass()->tiers;
    // Exact key lookup; callers pass lower-cased, remapped names.
    const auto found = tiers.find(name);
    return found == tiers.end() ? nullptr : found->second.get();
}

std::string VelmarisBuilding::remapTierName(const std::string& lowerName) {
    const VelmarisBuildingClass& buildingClass = *getDataClass();
    // Names outside the class's bonus tiers pass through unchanged.
    if (!buildingClass.bonusTierNames.count(lowerName)) {
        return lowerName;
    }
    IVelmarisChapter* const chapter = currentChapter();
    // With no chapter the index is -1, which is treated like any negative index: fatal.
    const int index = chapter ? chapter->getCurrentLevelIndex() : -1;
    if (index < 0) {
        fatalErrorf("BAD STATUE ID (%d) when remapping %s!", index, lowerName.c_str());
    }
    return buildingClass.remapTierName(lowerName, index);
}

void VelmarisBuilding::startTier(const std::string& tierName, const std::string& rankName) {
    // The tier is stored under its lower-cased, remapped name, not the caller's spelling.
    const std::string name = remapTierName(engine::toLowerCopy(tierName));
    m_currentTierName.clear();
    m_currentTier = findTier(name);
    if (!m_currentTier) {
        fatalErrorf("tier name \"%s\" not found! (building %s, layout %s)", tierName.c_str(),
                    getDataClass()->name.c_str(), getDataClass()->layout.c_str());
    }
    m_currentTierName = name;
    m_currentRankName = rankName.empty() ? std::string(kDefaultRank) : rankName;
    // Empty names make persist write the current sets without recording any rank pieces.
    persist(std::string(), std::string());
}

void VelmarisBuilding::clearCurrentTier() {
    m_currentTierName.clear();
    // The current rank name is kept.
    m_currentTier = nullptr;
}

void VelmarisBuilding::loadTierRanks(std::set<BuildingTierRank>& ranks, const std::string& tierName) {
    // Cleared first, so an unknown tier leaves an empty set.
    ranks.clear();
    const VelmarisBuildingTierClass* const tier = findTier(tierName);
    if (!tier) {
        return;
    }
    for (const auto& [name, rank] : tier->ranks) {
        BuildingTierRank entry;
        entry.rankName = name;
        // Every rank gets the same value, 10.
        entry.value = 10;
        entry.meterZone = rank->meterZone;
        entry.scoreEvent = rank->scoreEvent;
        entry.worldPoints = rank->worldPoints;
        entry.tierId = tier->key;
        ranks.insert(entry);
    }
}

// ---- Revealing -------------------------------------------------------------------------------------------------

void VelmarisBuilding::reveal(const ComponentSet& set, float duration) {
    for (const engine::Ref<VelmarisBuildingComponentDesc>& description : set) {
        // Each description gets its own new piece with the same duration, appended to the live
        // list.
        m_live.push_back(
            engine::Ref<VelmarisBuildingComponent>(new VelmarisBuildingComponent(description.get(), this, duration)));
    }
}

void VelmarisBuilding::setProgress(float fraction) {
    // Progress is compared in whole percents. From last 0, fraction 0.35 gives 35 and reveals
    // every tier keyed in (0, 35].
    const float pct = fraction * 100.0f;
    if (static_cast<float>(m_lastProgress) > pct) {
        // Going backwards resets the mark to just below the new value. For example, last 50 and
        // new 35 give int(34.9) = 34, so a tier keyed exactly 35 is revealed again.
        m_lastProgress = static_cast<int>(pct - 0.1f);
    }
    for (const auto& [tierPct, set] : getDataClass()->timeTiers) {
        // Tiers at or below the previous mark were already revealed.
        if (tierPct <= static_cast<float>(m_lastProgress)) {
            continue;
        }
        if (tierPct > pct) {
            // Relies on timeTiers iterating in ascending key order; every later tier is also above
            // pct.
            break;
        }
        reveal(set, kForever);
    }
    m_lastProgress = static_cast<int>(pct);
}

void VelmarisBuilding::revealAll(float seconds) {
    const auto& tiers = getDataClass()->timeTiers;
    // setProgress tops out at 100 for fraction 1, so a tier keyed 101 is reached only here.
    const auto found = tiers.find(101.0f);
    if (found != tiers.end()) {
        reveal(found->second, seconds);
    }
}

void VelmarisBuilding::resetComponents() {
    // Hides the names registered as non-persisted since the last reset, plus the start-hidden
    // names on the first call.
    for (const std::string& name : m_hideOnReset) {
        hideComponent(findComponent(name));
    }
    m_hideOnReset.clear();
    std::map<std::string, bool> visibleByName;
    for (const engine::Ref<VelmarisBuildingComponent>& piece : m_live) {
        const std::string& name = piece->getDescription().componentName;
        if (!name.empty()) {
            // Visibility is recorded per layout name before the pieces are dropped. When two live
            // pieces share a name, the later one wins.
            visibleByName[name] = piece->isVisible();
        }
    }
    m_live.clear();
    m_byName.clear();
    // The dropped pieces no longer hide the darkening.
    m_darkenKillers.clear();
    reveal(getDataClass()->ownComponents, kForever);
    m_lastProgress = 0;
    // With the mark at 0 and progress 0, no time tier is revealed here; tiers keyed 0 are skipped
    // as already passed.
    setProgress(0.0f);
    for (const engine::Ref<VelmarisBuildingComponent>& piece : m_live) {
        const auto found = visibleByName.find(piece->getDescription().componentName);
        // A new piece's component shows only if a piece of that name was visible before the reset;
        // unseen names are hidden.
        const bool shown = found != visibleByName.end() && found->second;
        engine::Component* const component = piece->getLayoutComponent();
        if (shown) {
            showComponent(component);
        } else {
            hideComponent(component);
        }
    }
}

void VelmarisBuilding::registerComponent(VelmarisBuildingComponent* component) {
    const VelmarisBuildingComponentDesc& description = component->getDescription();
    const std::string& name = description.componentName;
    // operator[] creates an empty entry for a new name, so the first piece of a name takes the
    // else branch.
    engine::Ref<VelmarisBuildingComponent>& registered = m_byName[name];
    if (registered && registered.get() != component) {
        const bool wasVisible = registered->isVisible();
        // The copy keeps the old piece alive until this block ends, after it leaves the map and
        // the live list.
        const engine::Ref<VelmarisBuildingComponent> old = registered;
        old->drop();
        m_darkenKillers.erase(old.get());
        registered = component;
        for (auto it = m_live.begin(); it != m_live.end(); ++it) {
            if (it->get() == old.get()) {
                m_live.erase(it);
                break;
            }
        }
        // The replacement inherits the old piece's visibility, so swapping pieces does not blink.
        component->setVisible(wasVisible);
    } else {
        registered = component;
    }
    // Persisted pieces survive a reset. Others are queued for hiding at the next reset.
    if (description.persist) {
        m_hideOnReset.erase(name);
    } else {
        m_hideOnReset.insert(name);
    }
}

void VelmarisBuilding::addDarkenKiller(VelmarisBuildingComponent* component) {
    // While any killer is registered, setDarkness suppresses the darken rect's visibility.
    m_darkenKillers.insert(component);
}

void VelmarisBuilding::removeDarkenKiller(VelmarisBuildingComponent* component) {
    m_darkenKillers.erase(component);
}

// ---- Darkness --------------------------------------------------------------------------------------------------

void VelmarisBuilding::setDarkness(float value, bool keepFloor, bool keepCeiling) {
    // Clamp examples: with darkness 0.3, keepFloor turns 0.1 into 0.3 and keepCeiling turns 0.5
    // into 0.3. With neither, 0.9 becomes 0.7 and -0.2 becomes 0.
    const float floor = keepFloor ? m_darkness : 0.0f;
    const float ceiling = keepCeiling ? m_darkness : kDefaultMaxDarkness;
    m_darkness = value < floor ? floor : (value <= ceiling ? value : ceiling);
    // An empty darkenRect name finds nothing, so only the stored value changes.
    if (engine::Component* darken = findComponent(getDataClass()->darkenRect)) {
        darken->setOpacity(m_darkness);
        if (m_darkenKillers.empty()) {
            darken->suppressedFlags &= ~engine::kFlagVisible;
        } else {
            darken->suppressedFlags |= engine::kFlagVisible;
        }
    }
}

// ---- Statues ---------------------------------------------------------------------------------------------------

bool VelmarisBuilding::addBonusStatue(const std::string& name) {
    // An empty name means the current tier. The remapped name keys the statue and the saved set,
    // but the rank pieces are recorded under the given name.
    const std::string given = name.empty() ? m_currentTierName : name;
    const std::string statueName = remapTierName(engine::toLowerCopy(given));
    const VelmarisBuildingTierClass* const tier = findTier(statueName);
    // Tiers without bonus coins make no statue.
    if (!tier || tier->bonusCoins <= 0) {
        return false;
    }
    engine::Component* const bounds = findComponent(tier->boundsComponent);
    if (!bounds) {
        return false;
    }
    // Bounds are refreshed before they are read.
    bounds->updateBounds();
    engine::Vector2<float> offset(0.0f, 0.0f);
    for (engine::Component* c = bounds->getParent(); c; c = c->getParent()) {
        // Sums ancestor positions up to, but not including, the first ancestor whose unsuppressed
        // own flags mark a coordinate root. Bounds (10, 10)-(50, 60) inside a group at (100, 0)
        // under that root give a statue at (110, 10)-(150, 60).
        if (c->getOwnFlags() & ~c->suppressedFlags & engine::kFlagCoordinateRoot) {
            break;
        }
        offset = offset + c->getPosition();
    }
    const engine::Ref<CoinStatue> statue(new CoinStatue());
    statue->bonusCoins = tier->bonusCoins;
    statue->coinsPerSecond = tier->coinsPerSecond;
    const engine::Rect<float>& rect = bounds->getBounds();
    statue->left = rect.left + offset.x;
    statue->top = rect.top + offset.y;
    statue->right = rect.right + offset.x;
    statue->bottom = rect.bottom + offset.y;
    // Re-adding a statue name replaces the earlier statue.
    m_statues[statueName] = statue;
    m_bonusStatues.insert(statueName);
    recordRankPieces(given, kDefaultRank);
    return true;
}

sigslot::signal0& VelmarisBuilding::startThrowingCoins() {
    // Earlier listeners are disconnected, so only callers of this throw hear its end.
    coinsDoneSignal.disconnectAll();
    setState(&throwingBonusCoins);
    // The caller connects to the returned signal after the state has been entered.
    return coinsDoneSignal;
}

// ---- Persisting ------------------------------------------------------------------------------------------------

void VelmarisBuilding::savePiece(const std::string& name, float opacity, bool composite) {
    // Opacity is kept as text: 1 becomes "1.000000", parsed back by strtof on restore.
    m_pieces[name] = engine::formatString("%f", static_cast<double>(opacity));
    if (composite) {
        // Composite membership is only ever added here, never removed.
        m_compositeNames.insert(name);
    }
}

void VelmarisBuilding::recordRankPieces(const std::string& tierName, const std::string& rankName) {
    const VelmarisBuildingTierClass* const tier = findTier(tierName);
    if (!tier) {
        return;
    }
    const auto rankIt = tier->ranks.find(rankName);
    if (rankIt == tier->ranks.end()) {
        return;
    }
    const VelmarisBuildingTierRankClass& rank = *rankIt->second;
    auto describe = [&rank](const std::string& name) -> const VelmarisBuildingComponentDesc* {
        for (const engine::Ref<VelmarisBuildingComponentDesc>& description : rank.components) {
            if (description->componentName == name) {
                return description.get();
            }
        }
        return nullptr;
    };
    // Main components are saved shown. A name with no matching description is logged and skipped.
    for (const std::string& name : rank.mainComponents) {
        const VelmarisBuildingComponentDesc* const description = describe(name);
        if (!description) {
            printLog("MAINCOMPONENTS REFERENCING NON-EXISTENT COMPONENT \"%s\" IN TIER/PIECE \"%s\"/\"%s\"\n",
                     name.c_str(), tierName.c_str(), rankName.c_str());
            continue;
        }
        savePiece(name, 1.0f, description->composite);
    }
    for (const std::string& name : rank.antiComponents) {
        const VelmarisBuildingComponentDesc* const description = describe(name);
        // Anti components are saved hidden even without a description; they are composite only if
        // a description says so.
        savePiece(name, 0.0f, description && description->composite);
    }
}

void VelmarisBuilding::persist(const std::string& tierName, const std::string& rankName) {
    // Rank pieces are recorded only when both names are given.
    if (!tierName.empty() && !rankName.empty()) {
        recordRankPieces(tierName, rankName);
    }
    engine::PersistKey* const key = getPersistKey();
    // Without a key, state lives only in memory.
    if (!key) {
        return;
    }
    engine::PersistSave save(key);
    key->setStringSet("bonusstatues", m_bonusStatues);
    key->writeStringMap("pieces", m_pieces);
    key->setStringSet("compositecomponents", m_compositeNames);
    // The digest is updated after every value is written and before the save commits.
    key->updateVerifyDigest();
    save.commit();
}

void VelmarisBuilding::restore() {
    if (engine::PersistKey* key = getPersistKey()) {
        key->getStringSet("compositecomponents", m_compositeNames);
        key->getStringSet("bonusstatues", m_bonusStatues);
        key->readStringMap("pieces", m_pieces);
    }
    // addBonusStatue inserts into m_bonusStatues, so the names are walked from a copy.
    const std::set<std::string> statues = m_bonusStatues;
    for (const std::string& name : statues) {
        addBonusStatue(name);
    }
    for (const auto& [name, text] : m_pieces) {
        // Saved names with no layout component are skipped entirely, including their composite
        // membership.
        engine::Component* const component = findComponent(name);
        if (!component) {
            continue;
        }
        // Unparseable text gives 0, which hides the component.
        const float opacity = std::strtof(text.c_str(), nullptr);
        if (opacity > 0.0f) {
            showComponent(component);
        } else {
            hideComponent(component);
        }
        // Opacity is set after show or hide because showing leaves opacity untouched.
        component->setOpacity(opacity);
        if (m_compositeNames.count(name)) {
            m_compositeSet.insert(component);
        }
    }
}

// ---- Sounds and the frame --------------------------------------------------------------------------------------

void VelmarisBuilding::queueSound(const std::string& name) {
    if (!name.empty()) {
        // The set merges repeats, so a sound queued twice in a frame plays once.
        m_queuedSounds.insert(name);
    }
}

void VelmarisBuilding::startQueuedSounds() {
    IGameAppServices* const services = IGameAppServices::getInstance();
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    for (const std::string& name : m_queuedSounds) {
        // Without game services, or when no handle comes back, the sound is skipped and not
        // tracked.
        simplesound::SoundHandle* const handle = services ? services->playSoundHandle(name, 1.0f, 1.0f) : nullptr;
        if (!handle) {
            continue;
        }
        handle->setFadeOut(kSoundFadeNone);
        handle->setFadeIn(kSoundFadeNone);
        // The theme reference keeps the pool owning the handle alive while the sound is tracked.
        m_playingSounds.push_back(engine::Ref<PlayingSound>(new PlayingSound(app ? app->getTheme() : nullptr, handle)));
    }
}

void VelmarisBuilding::onGamePaused(bool paused) {
    // Only pausing acts; resuming restarts nothing.
    if (!paused) {
        return;
    }
    for (const engine::Ref<PlayingSound>& sound : m_playingSounds) {
        // Each sound gets a short fade before it is stopped and dropped.
        sound->handle->setFadeOut(kPauseFadeOut);
        sound->handle->fadeOutOnce();
        sound->handle->stop();
    }
    m_playingSounds.clear();
}

void VelmarisBuilding::update(float dt) {
    if (m_hurried) {
        // A hurried building runs at hurryMult times speed and starts no queued sounds.
        dt *= getDataClass()->hurryMult;
    } else {
        startQueuedSounds();
    }
    // Cleared either way, so sounds queued during hurried frames are lost rather than delayed.
    m_queuedSounds.clear();
    // A piece that first shows may replace an older piece of its name in the live list: walk a copy.
    const std::vector<engine::Ref<VelmarisBuildingComponent>> live = m_live;
    for (const engine::Ref<VelmarisBuildingComponent>& piece : live) {
        // A piece finishes when its update answers true; dropped pieces are skipped.
        if (piece->isDropped() || !piece->update(dt)) {
            continue;
        }
        for (auto it = m_live.begin(); it != m_live.end(); ++it) {
            if (it->get() == piece.get()) {
                m_live.erase(it);
                break;
            }
        }
        const auto named = m_byName.find(piece->getDescription().componentName);
        // The name entry is removed only if it still points at this piece; a newer piece of the
        // same name keeps its registration.
        if (named != m_byName.end() && named->second.get() == piece.get()) {
            m_byName.erase(named);
        }
    }
    if (m_machine.current) {
        // The state updates after the pieces, with the same scaled time.
        m_machine.current->update(dt);
    }
}

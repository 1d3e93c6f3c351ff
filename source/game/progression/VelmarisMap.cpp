// VelmarisMap: construction, the look-ups between keypoints and chapters, what it keeps in its key, the statues,
// the building pictures and the figure's place. A stored keypoint that its class no longer has is skipped with a log
// line and left out of the next save; a bonus level is kept whether or not a statue stands for it, since it records
// what the player reached.
#include "game/progression/VelmarisMap.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PrintLog.h"
#include "engine/AnimatedImage.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Path.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Text.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/IGameMode.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/progression/MapKeypoint.h"
#include "game/progression/ScreenCenter.h"
#include "game/progression/WorldPointRegistry.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"

#include <algorithm>
#include <cstdio>

namespace {

// Key in the persist key under which the names of the built keypoints are stored as a string set,
// read once at construction and rewritten in full by each persistSet call.
constexpr const char* kShownKeypoints = "showkeypoints";
// Key of the string set of reached bonus levels; it keeps levels that have no statue on this map
// too.
constexpr const char* kBonusLevels = "bonuslevels";
constexpr const char* kMoveContainer = "midasmovecontainer";
constexpr const char* kWorldCompletion = "worldcompletepct";
// Steps of the instant build: enough for delays and a reveal of up to 5 s each.
constexpr int kInstantBuildSteps = 4;
// Seconds fed to the keypoint's state on each of the kInstantBuildSteps updates, 20 s in all.
constexpr float kInstantBuildStep = 5.0f;
// These bits are set or cleared together in suppressedFlags; setMapShown never touches the
// component's own flags.
constexpr uint32_t kHideBits = 0x2d;

// Without an app there is no theme, and buildFigure then falls back to plain, empty animated
// images.
Theme* mapTheme() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    return app ? app->getTheme() : nullptr;
}

// A null component is ignored, so callers may pass the result of a getComponent look-up that found
// nothing.
void setMapShown(engine::Component* component, bool shown) {
    if (!component) {
        return;
    }
    if (shown) {
        component->suppressedFlags &= ~kHideBits;
    } else {
        component->suppressedFlags |= kHideBits;
    }
}

// Visible only when the component's own flags carry kFlagVisible and suppressedFlags does not mask
// it; null counts as hidden.
bool isShown(engine::Component* component) {
    return component && (component->getOwnFlags() & ~component->suppressedFlags & engine::kFlagVisible) != 0;
}

} // namespace

VelmarisMap::VelmarisMap(VelmarisMapClass* mapClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<VelmarisMapClass>(mapClass, key) {
    // The keypoint check must come first, because the setTarget call at the end reads
    // keypoints.begin(), which needs at least one entry.
    if (mapClass->keypoints.empty()) {
        fatalErrorf("MAP CLASS %s HAS NO KEYPOINTS", mapClass->name.c_str());
    }
    if (!mapClass->path) {
        fatalErrorf("MAP CLASS %s HAS NO PATH (\"spline\")", mapClass->name.c_str());
    }
    screen = new GenericScreen(mapClass->layoutFile, mapTheme());
    checkLayout(*screen, layouts::kMap.source(mapClass->name), mapClass->layoutFile);
    screen->actionSignal.connect(this, &VelmarisMap::onButton);
    // Hidden names are applied before shown names, so a component listed in both ends up shown.
    for (const std::string& name : mapClass->hiddenComponents) {
        setMapShown(screen->getComponent(name, true), false);
    }
    for (const std::string& name : mapClass->shownComponents) {
        setMapShown(screen->getComponent(name, true), true);
    }
    for (const auto& [name, record] : mapClass->keypoints) {
        // Glow and fade-in attachments of every keypoint start fully transparent; the keypoint's
        // own states are left to raise them.
        for (const auto* names : {&record.glowAttaches, &record.fadeInAttaches}) {
            for (const std::string& component : *names) {
                if (engine::Component* const found = screen->getComponent(component, true)) {
                    found->setOpacity(0.0f);
                }
            }
        }
    }
    // The whole map starts transparent, and MapFadingInState raises the container's opacity later.
    container->addChild(screen.get());
    container->setOpacity(0.0f);
    // buildFigure must run before positionFigure, since positioning moves the moveContainer that
    // buildFigure looks up.
    buildFigure();
    figurePosition = 0.0f;
    positionFigure();
    // Keypoints must exist before restoring the saved set (which filters by them) and before
    // setTarget (which is fatal for an unknown name).
    buildKeypoints();
    screen->setInteractive(false);
    setKeypointsSelectable(false);
    restoreShownKeypoints();
    restoreBonusLevels();
    // keypoints is a std::map, so the first target is the alphabetically smallest keypoint name;
    // because jumpOnNextTarget is set, the figure is put on it at once.
    setTarget(keypoints.begin()->first);
    // Set again so that the next setTarget from the game also places the figure directly instead
    // of walking from the first keypoint.
    jumpOnNextTarget = true;
    // Only the looping walk image is visible at the start; the jump and double-jump images stay
    // hidden.
    showOnlyFigureImage(walkImage.get());
}

VelmarisMap::~VelmarisMap() = default;

AbstractClassInstance* VelmarisMap::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const mapClass = dynamic_cast<VelmarisMapClass*>(&dataClass);
    return mapClass ? new VelmarisMap(mapClass, key) : nullptr;
}

void VelmarisMap::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisMapClass>(), &VelmarisMap::create);
}

void VelmarisMap::buildFigure() {
    Theme* const theme = mapTheme();
    // The image is empty when there is no theme or the class names no animation, so the three
    // figure images always exist.
    const auto make = [&](const std::string& animation, int endMode) {
        engine::Ref<engine::AnimatedImage> image(theme && !animation.empty() ? theme->createAnimatedImage(animation)
                                                                             : new engine::AnimatedImage());
        image->endMode = endMode;
        return image;
    };
    const VelmarisMapClass& mapClass = *getDataClass();
    walkImage = make(mapClass.figureAnimation, engine::AnimatedImage::kEndLoop);
    jumpImage = make(mapClass.figureJumpAnimation, engine::AnimatedImage::kEndOnce);
    doubleJumpImage = make(mapClass.figureDoubleJumpAnimation, engine::AnimatedImage::kEndLoop);
    moveContainer = screen->getGroup(kMoveContainer, true);
    if (!moveContainer) {
        fatalErrorf("THE MAP LAYOUT \"%s\" HAS NO GROUP \"%s\"", mapClass.layoutFile.c_str(), kMoveContainer);
    }
    // MapMovingState::exit sets this back to 0 after the first walk ends.
    moveContainer->setSmoothType(1);
    for (engine::AnimatedImage* image : {walkImage.get(), jumpImage.get(), doubleJumpImage.get()}) {
        moveContainer->addChild(image);
    }
    container->addChild(moveContainer.get());
}

void VelmarisMap::buildKeypoints() {
    for (const auto& [name, record] : getDataClass()->keypoints) {
        const engine::Ref<MapKeypoint> keypoint(new MapKeypoint(record, name, this));
        keypoints[name] = keypoint;
        // Every keypoint starts as rubble; restoreShownKeypoints then builds the stored ones.
        keypoint->setState(&keypoint->rubbleState);
    }
}

void VelmarisMap::restoreShownKeypoints() {
    engine::PersistKey* const key = getPersistKey();
    std::set<std::string> stored;
    if (key) {
        key->getStringSet(kShownKeypoints, stored);
    }
    // The stored names are filtered into shownKeypoints, so a dropped keypoint is absent from
    // every later save of the set.
    for (const std::string& name : stored) {
        if (keypoints.count(name) == 0) {
            printLog("Map %s: the stored keypoint \"%s\" is skipped, the map no longer has it\n",
                     getDataClass()->name.c_str(), name.c_str());
            continue;
        }
        shownKeypoints.insert(name);
    }
    // Each surviving keypoint is built without animation or sound, so a reloaded map shows its
    // buildings at once.
    for (const std::string& name : shownKeypoints) {
        buildKeypointInstantly(name);
    }
}

void VelmarisMap::restoreBonusLevels() {
    const VelmarisMapClass& mapClass = *getDataClass();
    // Every statue stage is hidden first, so only the stages that showBonusStatue picks for the
    // stored levels end up visible.
    for (const auto& [level, attach] : mapClass.bonusLevelAttaches) {
        engine::Component* const stage = statueComponent(attach);
        if (!stage) {
            printLog("Map %s: the layout has no statue \"%s\"\n", mapClass.name.c_str(), attach.c_str());
        }
        setMapShown(stage, false);
    }
    engine::PersistKey* const key = getPersistKey();
    std::set<std::string> stored;
    if (key) {
        key->getStringSet(kBonusLevels, stored);
    }
    // Unlike keypoints, an unknown level is only logged and still kept, so it stays in the saved
    // set.
    for (const std::string& name : stored) {
        if (mapClass.bonusLevelAttaches.count(name) == 0) {
            printLog("Map %s: the stored bonus level \"%s\" raises no statue here\n", mapClass.name.c_str(),
                     name.c_str());
        }
        bonusLevels.insert(name);
    }
    for (const std::string& name : bonusLevels) {
        showBonusStatue(name);
    }
}

void VelmarisMap::persistSet(const char* name, const std::set<std::string>& items) {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    // The set is written and the digest refreshed inside one PersistSave, so the stored digest
    // covers the new set.
    engine::PersistSave save(key);
    key->setStringSet(name, items);
    key->updateVerifyDigest();
    if (!save.commit()) {
        printLog("The map's \"%s\" could not be saved; the store keeps the earlier ones\n", name);
    }
}

MapKeypoint* VelmarisMap::findKeypoint(const std::string& name) const {
    const auto found = keypoints.find(name);
    return found == keypoints.end() ? nullptr : found->second.get();
}

// An empty attach name yields null rather than a component look-up.
engine::Component* VelmarisMap::statueComponent(const std::string& attach) const {
    return attach.empty() ? nullptr : screen->getComponent(attach, true);
}

void VelmarisMap::update(float dt) {
    // The timer runs below zero freely; onButton treats any value of zero or more as still inside
    // the second-click window.
    selectionTimer -= dt;
    // Keypoint states update before the map's state, so a reveal state sees a keypoint finish on
    // the same frame.
    for (const auto& [name, keypoint] : keypoints) {
        if (MapKeypoint::KeypointState* const state = keypoint->getState()) {
            state->update(dt);
        }
    }
    if (MapState* const state = getState()) {
        state->update(dt);
    }
}

void VelmarisMap::setTarget(const std::string& keypoint) {
    // The target is stored lowercased, but the look-up below uses the name as given, so a caller
    // must pass a name whose case matches the keypoint map.
    targetKeypoint = engine::toLowerCopy(keypoint);
    if (jumpOnNextTarget) {
        jumpOnNextTarget = false;
        jumpToKeypoint(keypoint);
    }
    MapKeypoint* const target = findKeypoint(keypoint);
    if (!target) {
        fatalErrorf("%s NOT A VALID KEYPOINT ON THE MAP!", keypoint.c_str());
    }
    // MapMovingState walks figurePosition towards this value until the two are equal.
    targetPosition = target->getPathPosition();
}

void VelmarisMap::jumpToKeypoint(const std::string& keypoint) {
    const std::string name = engine::toLowerCopy(keypoint);
    MapKeypoint* const target = findKeypoint(name);
    if (!target) {
        return;
    }
    figurePosition = target->getPathPosition();
    positionFigure();
    targetKeypoint = name;
}

void VelmarisMap::jumpToChapter(const std::string& chapter) {
    // An unknown chapter maps to an empty name, which jumpToKeypoint ignores.
    jumpToKeypoint(keypointForChapter(chapter));
}

std::string VelmarisMap::keypointForChapter(const std::string& chapter) const {
    const VelmarisMapClass& mapClass = *getDataClass();
    // Timed and untimed play have separate chapter tables; the chapter is looked up exactly as
    // given, with no lowercasing.
    const std::map<std::string, std::string>& table =
        IGameMode::isTimedMode() ? mapClass.timedChapterKeypoints : mapClass.untimedChapterKeypoints;
    const auto found = table.find(chapter);
    return found == table.end() ? std::string() : found->second;
}

void VelmarisMap::checkChapterKeypoint(const std::string& chapter) const {
    keypointForChapter(chapter);
}

std::string VelmarisMap::chapterForKeypoint(const std::string& keypoint) const {
    const MapKeypoint* const found = findKeypoint(keypoint);
    if (!found) {
        fatalErrorf("CAN'T FIND CHAPTER FOR MAP KEYPOINT \"%s\"", keypoint.c_str());
    }
    // The chapter returned depends on the current mode, just like keypointForChapter.
    return IGameMode::isTimedMode() ? found->getTimedChapter() : found->getUntimedChapter();
}

std::string VelmarisMap::getSelectedChapter() const {
    // An empty target, as left by the "returntomain" action, gives an empty chapter rather than
    // the fatal error.
    return targetKeypoint.empty() ? std::string() : chapterForKeypoint(targetKeypoint);
}

void VelmarisMap::buildKeypointInstantly(const std::string& keypoint) {
    MapKeypoint* const target = findKeypoint(keypoint);
    if (!target) {
        printLog("Map %s: no keypoint \"%s\" to build\n", getDataClass()->name.c_str(), keypoint.c_str());
        return;
    }
    // Sound stays off while the states are stepped, so states that check soundsAllowed stay
    // silent.
    soundsAllowed = false;
    target->setState(&target->preBuildDelayState);
    // The keypoint starts from its pre-build delay, and four 5 s updates carry it through its
    // following states.
    for (int step = 0; step < kInstantBuildSteps; ++step) {
        target->getState()->update(kInstantBuildStep);
    }
    soundsAllowed = true;
}

void VelmarisMap::showKeypoint(const std::string& keypoint) {
    const std::string name = engine::toLowerCopy(keypoint);
    if (!findKeypoint(name)) {
        printLog("Map %s: no keypoint \"%s\" to show\n", getDataClass()->name.c_str(), keypoint.c_str());
        return;
    }
    // The keypoint is recorded and then persisted, so the whole set is saved again on every call.
    shownKeypoints.insert(name);
    buildKeypointInstantly(name);
    persistSet(kShownKeypoints, shownKeypoints);
}

void VelmarisMap::showKeypointForChapter(const std::string& chapter) {
    showKeypoint(keypointForChapter(chapter));
}

void VelmarisMap::commitPendingKeypoint() {
    // Nothing is recorded when the target is empty or unknown.
    if (!findKeypoint(targetKeypoint)) {
        return;
    }
    shownKeypoints.insert(targetKeypoint);
    persistSet(kShownKeypoints, shownKeypoints);
}

void VelmarisMap::resetChapterKeypoint(const std::string& chapter) {
    // The keypoint stays in shownKeypoints and in the saved set, so the next construction builds
    // it again.
    if (MapKeypoint* const keypoint = findKeypoint(keypointForChapter(chapter))) {
        keypoint->setState(&keypoint->rubbleState);
    }
}

// The level is kept even when this map has no statue for it: the game reads the chapter select's set to know which
// bonus levels were reached.
void VelmarisMap::addBonusLevel(const std::string& bonusLevel) {
    const std::string name = engine::toLowerCopy(bonusLevel);
    bonusLevels.insert(name);
    // The level is saved before the statue check, so it is kept even when the map has no statue
    // for it.
    persistSet(kBonusLevels, bonusLevels);
    const VelmarisMapClass& mapClass = *getDataClass();
    const auto attach = mapClass.bonusLevelAttaches.find(name);
    if (attach == mapClass.bonusLevelAttaches.end()) {
        printLog("Map %s has no statue for the bonus level \"%s\"\n", mapClass.name.c_str(), name.c_str());
        return;
    }
    showBonusStatue(name);
    // Only a statue that actually became visible is logged; a lower stage kept hidden by a higher
    // sibling logs nothing.
    if (isShown(statueComponent(attach->second))) {
        logGameEvent("map " + mapClass.name + " raises statue " + attach->second + " for " + name);
    }
}

void VelmarisMap::showBonusStatue(const std::string& bonusLevel) {
    const VelmarisMapClass& mapClass = *getDataClass();
    const auto attach = mapClass.bonusLevelAttaches.find(bonusLevel);
    if (attach == mapClass.bonusLevelAttaches.end()) {
        return;
    }
    const std::string& stage = attach->second;
    // A stage with no entry in statueIndex ranks as 0.
    const auto index = [&](const std::string& name) {
        const auto found = mapClass.statueIndex.find(name);
        return found == mapClass.statueIndex.end() ? 0 : found->second;
    };
    static const std::set<std::string> kNoRivals;
    const auto found = mapClass.statueSiblings.find(stage);
    const std::set<std::string>& rivals = found == mapClass.statueSiblings.end() ? kNoRivals : found->second;
    // The start value is below any real index, so when no sibling stands, any stage is shown.
    int best = -10000;
    for (const std::string& rival : rivals) {
        if (isShown(statueComponent(rival))) {
            best = std::max(best, index(rival));
        }
    }
    // Example: siblings a (index 1) and b (index 2) with b shown; showing a gives best 2, and
    // since 1 < 2 a stays hidden. An equal index does replace the shown sibling.
    if (index(stage) < best) {
        return;
    }
    // Siblings are hidden before the stage is shown, so at most one stage of a statue stands
    // afterwards.
    for (const std::string& rival : rivals) {
        setMapShown(statueComponent(rival), false);
    }
    setMapShown(statueComponent(stage), true);
}

void VelmarisMap::setBuildingRegistry(BuildingCompRegistry* registry) {
    buildingRegistry = registry;
    if (!registry) {
        return;
    }
    // Each chapter the registry lists is shown and persisted, so the key is saved once per
    // chapter.
    std::set<std::string> chapters;
    registry->listKeys(chapters);
    for (const std::string& chapter : chapters) {
        showKeypointForChapter(chapter);
    }
}

void VelmarisMap::importChapterBuilding(const std::string& chapter, BuildingCompRegistry* other) {
    // Holding the own registry in a local Ref keeps it alive while buildingRegistry points at
    // other during the build.
    const engine::Ref<BuildingCompRegistry> own = buildingRegistry;
    buildingRegistry = other;
    // While other is installed, the instant build uses its pictures; a null other leaves no
    // registry during the build.
    buildKeypointInstantly(keypointForChapter(chapter));
    std::string wreath;
    int value = 0;
    engine::Surface* const picture = other ? other->getComposite(chapter, wreath, value) : nullptr;
    // The entry is copied only when other has a picture and this map has its own registry.
    if (picture && own) {
        own->setComposite(chapter, picture, wreath, value);
    }
    buildingRegistry = own;
}

void VelmarisMap::setKeypointsSelectable(bool flag) {
    // Only keypoints whose name is in shownKeypoints can be selected, and only when both flag and
    // the class allow it.
    const bool allowed = flag && getDataClass()->allowBuildingSelect;
    for (const auto& [name, keypoint] : keypoints) {
        if (MapKeypoint::KeypointState* const state = keypoint->getState()) {
            state->setSelectable(allowed && shownKeypoints.count(name) != 0);
        }
    }
}

void VelmarisMap::showOnlyFigureImage(engine::AnimatedImage* image) {
    // Passing null, or an image that is not one of the three, hides all of them.
    for (engine::AnimatedImage* figure : {walkImage.get(), jumpImage.get(), doubleJumpImage.get()}) {
        setMapShown(figure, figure == image);
    }
}

bool VelmarisMap::isJumping() const {
    return jumpImage && jumpImage->isPlaying();
}

void VelmarisMap::positionFigure() {
    // While the jump plays, the figure is not moved along the path; it only turns towards the
    // target.
    if (isJumping()) {
        faceTargetKeypoint();
        showOnlyFigureImage(jumpImage.get());
        return;
    }
    const engine::Vector2<float> point = getDataClass()->path->getPosition(figurePosition);
    // At the target the figure stands on its place too, so that a jump onto the target or the last step of a
    // walk leaves it where the keypoint is.
    if (figurePosition == targetPosition) {
        moveContainer->setPosition(point);
        faceTargetKeypoint();
        return;
    }
    showOnlyFigureImage(walkImage.get());
    // The figure is turned before the move, so the facing compares the path point with where the
    // figure still stands.
    faceTowards(point);
    moveContainer->setPosition(point);
}

void VelmarisMap::faceTowards(const engine::Vector2<float>& point) {
    // Bounds are refreshed first because faceTowards compares the point with the container's
    // current centre.
    moveContainer->updateBounds();
    const engine::Rect<float>& bounds = moveContainer->getBounds();
    const float centreX = bounds.left + (bounds.right - bounds.left) * 0.5f;
    // Example: a centre x of 300 and a point at 250 give scale 1; a point at 350 gives -1, the
    // mirrored figure.
    moveContainer->setScale(centreX > point.x ? 1.0f : -1.0f, 1.0f);
}

void VelmarisMap::faceTargetKeypoint() {
    const MapKeypoint* const target = findKeypoint(targetKeypoint);
    // A target without rubble leaves the facing unchanged.
    if (target && target->getRubble()) {
        faceTowards(getScreenCenter(target->getRubble()));
    }
}

int VelmarisMap::worldCompletionPercent(int total, int available) {
    // Zero or negative available points give 0 rather than a division.
    if (available <= 0) {
        return 0;
    }
    // Single precision, as the points were always counted: 1005 of 1000 is 101 % before the bound.
    const float percent = static_cast<float>(total) / static_cast<float>(available) * 100.0f + 0.5f;
    // Example: 2 of 3 gives 66.67 + 0.5 = 67.17, and truncation makes 67; adding 0.5 before
    // truncating rounds to the nearest integer.
    return static_cast<int>(std::clamp(percent, 0.0f, 100.0f));
}

void VelmarisMap::refreshWorldCompletion() {
    TextItem* const text = screen->getTextItem(kWorldCompletion, true);
    if (!text) {
        return;
    }
    IGameMode* const mode = IGameMode::getInstance();
    const WorldPointRegistry* const points = mode ? mode->getWorldPoints() : nullptr;
    const int percent = points ? worldCompletionPercent(points->getTotalPoints(), points->pointsAvailable) : 0;
    // "100%" plus the terminator needs only 5 bytes, so 16 is enough for any clamped value.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d%%", percent);
    text->setString(buffer);
}

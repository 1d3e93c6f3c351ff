// MapKeypoint and its five states. Opacities are held to 0..1: the fade runs from below 0 so that the building
// appears only in the last two thirds, and the rubble from above 1, but nothing is ever drawn out of range.
#include "game/progression/MapKeypoint.h"

#include "data/PrintLog.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "engine/Path.h"
#include "engine/Surface.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/VelmarisMap.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"

#include <algorithm>
#include <cmath>

namespace {

// The wait that replaces the data's pre- and post-build delays while the map is closing, so those
// states end on the next update or so.
constexpr float kClosingDelay = 0.01f;
// While closing, the building clock advances by ten times dt, so a 0.016 s frame counts as 0.16 s
// of the reveal.
constexpr float kKeypointClosingSpeedUp = 10.0f;
// One full turn over the animation: the glow is 0 at c = 0, peaks at 1 when c = 0.5 and is back to
// 0 at c = 1.
constexpr float kTwoPi = 6.28318530718f;
constexpr int kAnchorCentre = 1;
constexpr uint32_t kKeypointHideBits = 0x2d;

// A wait read from data: below 0, or not a number, it is no wait, never one that cannot end.
float waitOf(float seconds) {
    return seconds >= 0.0f ? seconds : 0.0f;
}

// Values outside the range only reach this point from the fade and rubble formulas; components
// always receive 0..1.
float unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Lookups that failed arrive here as null and are dropped. A component named twice in the record
// is held once, so its opacity is set once per frame.
void addUnique(std::vector<engine::Ref<engine::Component>>& list, engine::Component* component) {
    if (component && std::none_of(list.begin(), list.end(), [&](const auto& held) { return held == component; })) {
        list.emplace_back(component);
    }
}

} // namespace

// m_record is kept as a reference, so the record must outlive the keypoint. The lookups run once,
// here, against the map's screen.
MapKeypoint::MapKeypoint(const MapKeypointDesc& record, const std::string& name, VelmarisMap* map)
    : m_record(record), m_name(name), m_map(map) {
    GenericScreen* const screen = map->getScreen();
    // An empty name in the record gives null without a lookup, but it is still logged, with an
    // empty name in quotes.
    const auto find = [&](const std::string& component, const char* what) -> engine::Component* {
        engine::Component* const found = component.empty() ? nullptr : screen->getComponent(component, true);
        if (!found) {
            printLog("Map keypoint \"%s\": the layout has no %s \"%s\"\n", name.c_str(), what, component.c_str());
        }
        return found;
    };
    m_selectButton = find(record.selectButton, "select button");
    m_rubble = find(record.preComponent, "rubble");
    // The attach point is looked up as a group, not a component, because the building image is
    // added to it as a child.
    m_postAttach = record.postAttach.empty() ? nullptr : screen->getGroup(record.postAttach, true);
    if (!m_postAttach) {
        printLog("Map keypoint \"%s\": the layout has no group \"%s\"\n", name.c_str(), record.postAttach.c_str());
    }
    for (const std::string& component : record.fadeInAttaches) {
        addUnique(m_fadeInComponents, find(component, "component"));
    }
    for (const std::string& component : record.glowAttaches) {
        addUnique(m_glowEffects, find(component, "particle system"));
    }
}

MapKeypoint::~MapKeypoint() = default;

// This is read on every call, so a close requested in the middle of a state shortens the waits
// that start later and speeds the building clock from the next update.
bool MapKeypoint::isClosing() const {
    return m_map->closeRequested;
}

void MapKeypoint::setButtonInteractive(bool interactive) {
    if (m_selectButton) {
        m_selectButton->setInteractive(interactive);
    }
}

void MapKeypoint::setFadeOpacities(float fadeIn, float glow) {
    for (const auto& component : m_fadeInComponents) {
        component->setOpacity(unit(fadeIn));
    }
    for (const auto& effect : m_glowEffects) {
        effect->setOpacity(unit(glow));
    }
}

// Worked values: at c = 0, fadeIn is -0.5 (drawn as 0), the glow is 0 and the rubble is 1. At c =
// 1/3, fadeIn is 0 and the glow is 0.75. At c = 0.5, fadeIn is 0.25, the glow is 1 and the rubble
// is 0.75. At c = 1, fadeIn is 1, the glow is 0 and the rubble is 0.
void MapKeypoint::applyBuildFraction(float c) {
    const float glow = (1.0f - std::cos(kTwoPi * c)) / 2.0f;
    const float fadeIn = kFadeStart + c * (kFadeEnd - kFadeStart);
    setFadeOpacities(fadeIn, glow);
    // The rubble gives way to a building only: a site reached but never rebuilt (its chapter lost, say) has no
    // picture, and an empty site would say that nothing ever stood there.
    const bool rebuilt = m_buildingImage && m_buildingImage->getSurface();
    if (m_rubble) {
        // Without a building surface the rubble stays at full opacity through the whole animation,
        // while the fade-in parts and glows still run.
        m_rubble->setOpacity(rebuilt ? unit(1.0f - fadeIn) : 1.0f);
    }
}

float MapKeypoint::getPathPosition() {
    // -1 marks "not worked out yet". The failure case stores 0 too, so its log line shows only
    // once.
    if (m_pathPosition != -1.0f) {
        return m_pathPosition;
    }
    engine::Path* const path = m_map->getDataClass()->path.get();
    GenericScreen* const screen = m_map->getScreen();
    engine::Component* const point =
        m_record.nearestPoint.empty() ? nullptr : screen->getComponent(m_record.nearestPoint, true);
    if (!path || !point) {
        printLog("Map keypoint \"%s\" has no place on the path: it stands at its start\n", m_name.c_str());
        m_pathPosition = 0.0f;
        return m_pathPosition;
    }
    // The point's offset relative to the screen is the position the path is searched with.
    m_pathPosition = path->findNearestParameter(point->getOffsetTo(screen));
    return m_pathPosition;
}

engine::Surface* MapKeypoint::getBuildingComposite(std::string& wreath, int& value) {
    BuildingCompRegistry* const registry = m_map->getBuildingRegistry();
    // With no registry there is no picture, and the building state then builds an image with no
    // surface, which keeps the rubble whole.
    return registry ? registry->getComposite(m_map->chapterForKeypoint(m_name), wreath, value) : nullptr;
}

// Rubble, PreBuildDelay and Building inherit this, so their buttons stay off even when the map
// asks for selectable keypoints.
void MapKeypoint::KeypointState::setSelectable(bool) {
    owner->setButtonInteractive(false);
}

void MapKeypoint::KeypointRubble::enter() {
    MapKeypoint& keypoint = *owner;
    // Entering resets everything the animation changes, so a keypoint sent back to rubble looks as
    // it did before any build.
    keypoint.setFadeOpacities(0.0f, 0.0f);
    if (keypoint.m_rubble) {
        keypoint.m_rubble->suppressedFlags &= ~kKeypointHideBits;
        keypoint.m_rubble->setOpacity(1.0f);
    }
    keypoint.setButtonInteractive(false);
}

void MapKeypoint::KeypointPreBuildDelay::enter() {
    // The data's delay goes through waitOf; while closing it is replaced by the short closing
    // delay.
    delay = owner->isClosing() ? kClosingDelay : waitOf(owner->m_map->getDataClass()->preBuildDelay);
    elapsed = 0.0f;
}

void MapKeypoint::KeypointPreBuildDelay::onDelayDone() {
    owner->setState(&owner->buildingState);
}

void MapKeypoint::KeypointBuilding::enter() {
    MapKeypoint& keypoint = *owner;
    const VelmarisMapClass& mapClass = *keypoint.m_map->getDataClass();
    if (keypoint.m_map->soundsAllowed) {
        playAppSound(mapClass.buildingSound);
    }
    // revealTime is taken as it stands; update treats a length of 0 or less as an instant reveal.
    delay = mapClass.revealTime;
    elapsed = 0.0f;
    std::string wreath;
    int value = 0;
    engine::Surface* const composite = keypoint.getBuildingComposite(wreath, value);
    // Only the newest picture stays: a keypoint built again does not pile pictures up.
    if (keypoint.m_buildingImage && keypoint.m_buildingImage->getParent()) {
        keypoint.m_buildingImage->getParent()->removeChild(keypoint.m_buildingImage.get());
    }
    // The image is made even when composite is null. Its missing surface is what
    // applyBuildFraction checks to keep the rubble.
    keypoint.m_buildingImage = new engine::Image(composite);
    // The picture is centred and attached only when there is both a picture and an attach group;
    // otherwise the image stays unattached.
    if (composite) {
        composite->setAnchor(kAnchorCentre);
        if (keypoint.m_postAttach) {
            keypoint.m_postAttach->addChild(keypoint.m_buildingImage.get());
        }
    }
}

void MapKeypoint::KeypointBuilding::update(float dt) {
    MapKeypoint& keypoint = *owner;
    // elapsed is capped at delay, so the fraction never passes 1, even after a long frame.
    elapsed = std::min(elapsed + dt * (keypoint.isClosing() ? kKeypointClosingSpeedUp : 1.0f), delay);
    // A length of 0 or less (or none at all) reveals at once, never dividing by it.
    const bool instant = !(delay > 0.0f);
    const bool done = instant || elapsed >= delay;
    const float c = instant ? 1.0f : std::clamp(elapsed / delay, 0.0f, 1.0f);
    // onDone switches to the built state first; the last applyBuildFraction(1) that follows sets
    // the same opacities onDone just set (fade-in 1, glow 0, rubble 0 when rebuilt).
    if (done) {
        onDone();
    }
    keypoint.applyBuildFraction(c);
}

void MapKeypoint::KeypointBuilding::onDone() {
    MapKeypoint& keypoint = *owner;
    keypoint.setFadeOpacities(1.0f, 0.0f);
    keypoint.setState(&keypoint.builtState);
}

void MapKeypoint::KeypointBuilt::enter() {
    MapKeypoint& keypoint = *owner;
    // Asks the map to make keypoints selectable. Through setSelectable, only the keypoints in the
    // built or done state turn their buttons on; the others keep them off.
    keypoint.m_map->setKeypointsSelectable(true);
    delay = keypoint.isClosing() ? kClosingDelay : waitOf(keypoint.m_map->getDataClass()->postBuildDelay);
    elapsed = 0.0f;
}

// Built and done pass the flag through; every other state keeps the button off.
void MapKeypoint::KeypointBuilt::setSelectable(bool flag) {
    owner->setButtonInteractive(flag);
}

void MapKeypoint::KeypointBuilt::onDelayDone() {
    owner->setState(&owner->doneState);
}

void MapKeypoint::KeypointDone::setSelectable(bool flag) {
    owner->setButtonInteractive(flag);
}

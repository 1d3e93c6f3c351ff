// View modes, view groups, turning, effects and the scale pulse of the cell image layers.
#include "game/board/CellImageLayer.h"

#include "data/PrintLog.h"
#include "data/classes/CellClass.h"
#include "engine/AnimationData.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/IGameAppServices.h"
#include "game/board/CellFactory.h"
#include "game/board/CellImageLayerStack.h"
#include "game/board/IGameCell.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"
#include "tools/ThemedImage.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace {

// A full turn in radians; frameForAngle wraps angles into [0, kFullTurn), and
// pointAtPathLengthMeter uses a quarter of it.
constexpr float kFullTurn = 6.28318531f;
// One over a full turn, so count times this gives frames per radian in frameForAngle.
constexpr float kInverseTwoPi = 0.15915494f;
// The stretch height used when the class has no "plmfxheight", or gives one that is not finite and
// positive.
constexpr float kDefaultPlmHeight = 300.0f;

const std::set<std::string> kNoExclusions;

// Layers with these names are always kept attached by keepsNode, whatever their visibility.
bool isContainerName(const std::string& name) {
    return name == "path" || name == "sparkle" || name == "reward" || name == "debugtext";
}

bool startsWithNot(std::string_view name) {
    return name.starts_with("not_");
}

// The first entry that is "__all" or occurs in the view mode's name.
bool matchesMode(const SortedNames& entries, const std::string& mode) {
    // Entries match as substrings, so "crossed" matches the mode "path_crossed"; an empty entry
    // matches every mode, since finding an empty string succeeds at 0.
    return std::any_of(entries.begin(), entries.end(), [&](std::string_view entry) {
        return entry == "__all" || mode.find(entry) != std::string::npos;
    });
}

// Zero maps to 0, so in pulseStep a step that lands exactly on the target also counts as a sign
// change and is clamped to the same value.
float sign(float value) {
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

void playLayerSounds(const SortedNames& names) {
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        for (const std::string_view name : names) {
            app->playSound(std::string(name), 1.0f, 1.0f);
        }
    }
}

IGameLevel* levelOf(IGameCell* host) {
    INormalGameLevel* const level = host ? host->getLevel() : nullptr;
    return level ? level->asGameLevel() : nullptr;
}

} // namespace

// The current scale starts at the described rest scale, so pulseStep and followLayer have a value
// before build applies it.
CellImageLayerBase::CellImageLayerBase(CellImageLayerDesc* desc) : m_desc(desc), m_currentScale(desc->scale) {}

CellImageLayerBase::~CellImageLayerBase() {
    // Effects are stopped while the host link is still set, so they leave the level and their
    // parents before the layer goes.
    stopAllEffects();
    m_animation = nullptr;
}

void CellImageLayerBase::build() {
    const CellImageLayerDesc& d = *m_desc;
    container->setName(d.name);
    container->setOpacity(d.opacity);
    // The random offsets are drawn once per build, so layers made from one description may sit
    // slightly apart.
    const float y = d.offset.y + d.randomOffsetY.getRandom();
    const float x = d.offset.x + d.randomOffsetX.getRandom();
    container->setPosition(x, y);
    applyScale(d.scale);
    container->rotation = d.rotation;
    // Every layer starts hidden; show clears this suppressed bit, either at once or after the
    // delay.
    container->suppressedFlags |= engine::kFlagVisible;
    if (d.smooth == 1) {
        container->setSmoothType(1);
    }
    for (const std::string_view group : d.viewGroups) {
        // Each described group starts switched off, which switches its "not_" form on; a layer
        // described with "not_x" therefore starts with that group active.
        setViewGroup(std::string(startsWithNot(group) ? group.substr(4) : group), false);
    }
    if (!d.fx.empty()) {
        container->setFlags(engine::kFlagVisible);
    }
    // Called here and not in the constructor, so the virtual call reaches a subclass override such
    // as AnimatedCellImageLayer's.
    addImages();
    if (!d.anim.empty()) {
        Theme* const theme = IVelmarisApp::getInstance() ? IVelmarisApp::getInstance()->getTheme() : nullptr;
        if (theme) {
            m_animation = theme->createAnimatedImage(d.anim);
            container->addChild(m_animation.get());
            m_animation->endMode = d.animMode;
        }
    }
}

void CellImageLayerBase::addImages() {
    if (!m_desc->resource.empty()) {
        container->addChild(engine::Ref<ThemedImage>(new ThemedImage(m_desc->resource)).get());
    }
}

void CellImageLayerBase::setStack(CellImageLayerStack* stack) {
    m_stack = stack;
    // A layer that became active during build, before it joined a stack, registers here so that
    // the stack's update reaches it.
    if (m_stack && m_active) {
        m_stack->setLayerActive(this, true);
    }
}

bool CellImageLayerBase::visibleBit() const {
    return (container->getSubtreeFlags() & ~container->suppressedFlags & engine::kFlagVisible) != 0;
}

bool CellImageLayerBase::setViewMode(std::string name) {
    const CellImageLayerDesc& d = *m_desc;
    // Layers driven by view groups or marked "__codecontrolled" ignore view modes and report
    // false.
    if (!d.viewGroups.empty() || d.viewModes.contains("__codecontrolled")) {
        return false;
    }
    if (name == m_currentViewMode) {
        if (m_debug) {
            printLog("%s has %s viewmode, not changing\n", d.name.c_str(), name.c_str());
        }
        return false;
    }
    // Stored before the checks, so calling again with the same name returns false without touching
    // visibility.
    m_currentViewMode = name;
    // Antimodes are checked first and win: with modes {"gold"} and antimodes {"crossed"}, the mode
    // "gold_crossed" hides the layer. A layer with no modes is hidden by every mode.
    if (matchesMode(d.viewAntimodes, name) || d.viewModes.empty()) {
        hide();
        return true;
    }
    if (matchesMode(d.viewModes, name)) {
        show();
    } else {
        hide();
    }
    return true;
}

bool CellImageLayerBase::setViewGroup(std::string group, bool on) {
    // Switching "not_x" on is handled as switching "x" off, and the other way round.
    if (startsWithNot(group)) {
        group = group.substr(4);
        on = !on;
    }
    // On removes the negated form and adds the plain one, and off does the reverse; the result is
    // true when either step changed the active set.
    if (on) {
        const bool removed = switchGroup("not_" + group, false);
        const bool added = switchGroup(group, true);
        return removed || added;
    }
    const bool removed = switchGroup(group, false);
    const bool added = switchGroup("not_" + group, true);
    return removed || added;
}

bool CellImageLayerBase::switchGroup(const std::string& group, bool add) {
    const CellImageLayerDesc& d = *m_desc;
    // Only names listed in the description count; any other name is ignored and reports false.
    if (!d.viewGroups.contains(group)) {
        return false;
    }
    if (add) {
        if (!startsWithNot(group)) {
            // Before adding, every group of the same exclusion set is switched off, this one
            // included, so adding "gold" switches "silver" and "copper" off and their "not_" forms
            // on where they are described.
            for (const std::string& excluded : viewGroupExclusions(group)) {
                setViewGroup(excluded, false);
            }
        }
        if (!m_activeGroups.insert(group).second) {
            return false;
        }
    } else if (!m_activeGroups.erase(group)) {
        return false;
    }
    // With combine 1, every described name must be active (for groups {a, b}, both a and b);
    // otherwise any one active name shows the layer.
    const bool shows = d.viewGroupCombine == 1 ? m_activeGroups.size() == d.viewGroups.size() : !m_activeGroups.empty();
    if (shows) {
        show();
        if (m_animation) {
            m_animation->reset();
            m_animation->setDirection(1);
        }
        // Each showing through a group restarts the animation forward and restarts the autohide
        // countdown.
        m_autohideTimer = d.autohideTime;
    } else {
        hide();
    }
    if (m_debug) {
        printLog("%p changed %s (rot:%f)\n", static_cast<void*>(this), group.c_str(),
                 static_cast<double>(container->rotation));
    }
    return true;
}

void CellImageLayerBase::show() {
    // With a delay, only the timer starts, and update clears the suppressed bit later; the layer
    // is marked active now so the stack keeps updating it during the wait.
    if (m_desc->delay > 0.0f) {
        m_delayTimer = m_desc->delay;
    } else {
        container->suppressedFlags &= ~engine::kFlagVisible;
    }
    setActive(true);
}

void CellImageLayerBase::hide() {
    if (m_animation) {
        m_animation->reset();
    }
    stopAllEffects();
    // -1 cancels any pending delay; keepsNode treats 0 or above as pending.
    m_delayTimer = -1.0f;
    applyScale(m_desc->scale);
    container->suppressedFlags |= engine::kFlagVisible;
    setActive(false);
    // Updating with zero time drops m_visible at once, so the next show fires onShown again.
    update(0.0f);
}

void CellImageLayerBase::setActive(bool active) {
    if (m_active == active) {
        return;
    }
    m_active = active;
    if (m_stack) {
        m_stack->setLayerActive(this, active);
    }
}

void CellImageLayerBase::update(float dt) {
    const CellImageLayerDesc& d = *m_desc;
    if (m_delayTimer > 0.0f) {
        m_delayTimer -= dt;
        if (m_delayTimer <= 0.0f) {
            container->suppressedFlags &= ~engine::kFlagVisible;
        }
    }
    const bool wasVisible = m_visible;
    // A node without a parent never counts as visible; onShown fires once for each change from not
    // visible to visible.
    m_visible = container->getParent() && visibleBit();
    if (m_visible && !wasVisible) {
        onShown();
    }
    if (m_visible) {
        // Meter-pointing layers take their rotation and scale from the meter, so spin and pulse
        // are skipped for them.
        if (d.plmSpecial) {
            pointAtPathLengthMeter();
        } else {
            container->rotation += d.rotationSpeed * dt;
            if (m_pulseState != PulseIdle) {
                pulseStep(dt);
            }
        }
        if (d.overlayFx) {
            for (const auto& effect : m_runningEffects) {
                followLayer(effect.get());
            }
        }
        // A timer of 0 or below never autohides. When the timer runs out, the host receives each
        // on-hide name as a view mode before the layer hides.
        if (m_autohideTimer > 0.0f) {
            m_autohideTimer -= dt;
            if (m_autohideTimer <= 0.0f) {
                for (const std::string_view group : d.viewGroupsOnHide) {
                    if (m_host) {
                        m_host->setViewMode(std::string(group), true);
                    }
                }
                hide();
            }
        }
    }
    // The layer stays in the stack's active set while it is visible, waiting out a delay, or still
    // has effects running.
    setActive(visibleBit() || m_delayTimer > 0.0f || !m_runningEffects.empty());
}

void CellImageLayerBase::onShown() {
    const CellImageLayerDesc& d = *m_desc;
    // The pulse runs unless the start, rest and peak scales are all equal.
    if (d.scalePulseStartScale != d.scale || d.scale != d.scalePulseMagnitude) {
        m_pulseState = PulseStart;
    }
    if (m_firstShow) {
        m_firstShow = false;
        if (d.trackPosition && m_host) {
            const engine::Vector2<float> position = container->getAbsolutePosition();
            m_host->notifyState(&position);
        }
    }
    for (const std::string_view name : d.fx) {
        startEffect(std::string(name));
    }
    playLayerSounds(d.revealSounds);
    if (m_animation) {
        m_animation->reset();
        m_animation->setDirection(1);
    }
    // Only a positive magnitude shakes the scene; the decay becomes the mean of the described
    // falloff and the current decay, so 4 and 2 give 3.
    if (d.screenShakePulseMagnitude != 0.0f) {
        VelmarisScene* const scene = IVelmarisApp::getInstance() ? IVelmarisApp::getInstance()->getScene() : nullptr;
        if (scene && d.screenShakePulseMagnitude > 0.0f) {
            scene->shakeMagnitude += d.screenShakePulseMagnitude;
            scene->shakeDecay = (d.screenShakePulseFalloff + scene->shakeDecay) * 0.5f;
        }
    }
    m_autohideTimer = d.autohideTime;
}

void CellImageLayerBase::applyScale(float scale) {
    // Keeps m_currentScale equal to the node's uniform scale, since pulseStep and followLayer read
    // it instead of the node.
    m_currentScale = scale;
    container->setScale(scale);
}

// One step per visible update: to the start scale, grow to the peak, settle back, and rest.
void CellImageLayerBase::pulseStep(float dt) {
    const CellImageLayerDesc& d = *m_desc;
    switch (m_pulseState) {
    case PulseStart:
        applyScale(d.scalePulseStartScale);
        m_pulseState = PulseGrow;
        break;
    case PulseGrow:
        if (m_currentScale != d.scalePulseMagnitude) {
            const float before = sign(d.scalePulseMagnitude - m_currentScale);
            // Grows at a fixed speed per second and clamps on overshoot: from 1.0 toward 1.5 at
            // speed 2 with dt 0.3 gives 1.6, whose sign flipped, so the result is 1.5.
            float current = m_currentScale + before * d.scalePulseGrowSpeed * dt;
            if (sign(d.scalePulseMagnitude - current) != before) {
                current = d.scalePulseMagnitude;
            }
            applyScale(current);
        } else {
            m_pulseState = PulseSettle;
        }
        break;
    case PulseSettle:
        if (m_currentScale != d.scale) {
            const float before = sign(d.scale - m_currentScale);
            // Settles by a share of the remaining distance, with a minimum step. From 1.5 to 1.0
            // with multiplier 4 and dt 0.016, the step is -0.032, which a minimum of 0.05 raises
            // to -0.05.
            float step = (d.scale - m_currentScale) * d.scalePulseSpeedMultiplier * dt;
            if (std::fabs(step) < d.scalePulseMinimumSpeed) {
                step = before * d.scalePulseMinimumSpeed;
            }
            float current = m_currentScale + step;
            if (sign(d.scale - current) != before) {
                current = d.scale;
            }
            applyScale(current);
        } else {
            applyScale(d.scale);
            m_pulseState = PulseEnd;
        }
        break;
    case PulseEnd:
        if (m_currentScale != d.scale) {
            applyScale(d.scale);
        }
        m_pulseState = PulseIdle;
        break;
    default:
        m_pulseState = PulseIdle;
        break;
    }
}

// Stretches from the cell toward the level's meter; the angle comes from atan2 so that no rounding can push a
// cosine past 1, and a height that is not above 0 takes the default so the stretch never divides by 0.
void CellImageLayerBase::pointAtPathLengthMeter() {
    // Marked rotated on each call; without a level or meter, the layer keeps its last angle and
    // scale.
    container->setFlags(engine::kFlagRotated);
    INormalGameLevel* const level = m_host ? m_host->getLevel() : nullptr;
    IPathLengthMeter* const meter = level ? level->getPathLengthMeter() : nullptr;
    if (!meter) {
        return;
    }
    float height = m_host->getCellClass()
                       ? m_host->getCellClass()->classAttributes.getFloat("plmfxheight", kDefaultPlmHeight)
                       : kDefaultPlmHeight;
    if (!std::isfinite(height) || !(height > 0.0f)) {
        height = kDefaultPlmHeight;
    }
    const engine::Vector2<float> origin = getScenePosition();
    const engine::Vector2<float> target = meter->getSceneCenter();
    const float vx = target.x - origin.x;
    const float vy = target.y - origin.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    // The angle from straight up, turning toward +x; a zero vector stands sideways as the cosine form gave.
    container->rotation = length > 0.0f ? std::atan2(vx, -vy) : kFullTurn / 4.0f;
    // The ratio stretches y by length over height, and x by a sixth of the stretch beyond 1: a
    // length of 600 over a height of 300 gives a ratio of 2, so x is 1.1667 and y is 2 times the
    // rest scale.
    const float ratio = length / height;
    m_currentScale = 1.0f;
    container->setScale(((ratio - 1.0f) * 0.16666667f + 1.0f) * m_desc->scale, ratio * m_desc->scale);
}

void CellImageLayerBase::startEffect(const std::string& name) {
    IGameAppServices* const app = IGameAppServices::getInstance();
    if (!app) {
        return;
    }
    engine::Component* effect = nullptr;
    // Overlay effects go to the scene's "underfx" layer at this layer's centre and are moved by
    // followLayer on each update; other effects become children of the node and are tracked by the
    // host.
    if (m_desc->overlayFx) {
        const engine::Vector2<float> centre = getSceneCenter();
        VelmarisScene* const scene = IVelmarisApp::getInstance() ? IVelmarisApp::getInstance()->getScene() : nullptr;
        effect = showFxScreenAt(*app, scene ? scene->getLayer("underfx") : nullptr, name, centre);
        if (effect) {
            followLayer(effect);
        }
    } else {
        effect = app->showFxScreen(name, container.get());
        if (effect && m_host) {
            m_host->trackObject(effect, true);
        }
    }
    if (!effect) {
        return;
    }
    m_runningEffects.emplace_back(effect);
    if (IGameLevel* const level = levelOf(m_host)) {
        level->addLevelObject(effect);
    }
}

void CellImageLayerBase::stopEffect(engine::Component* effect) {
    // Undoes each registration that startEffect made, then detaches and stops the effect.
    if (IGameLevel* const level = levelOf(m_host)) {
        level->removeLevelObject(effect);
    }
    if (!m_desc->overlayFx && m_host) {
        m_host->trackObject(effect, false);
    }
    if (engine::Container* const parent = effect->getParent()) {
        parent->removeChild(effect);
    }
    effect->stop();
}

void CellImageLayerBase::stopAllEffects() {
    // The list is moved out and cleared before stopping, so m_runningEffects stays empty
    // throughout, and the moved Refs keep each effect alive until it is stopped. The clear is
    // needed because a moved-from vector is valid but not known to be empty.
    const std::vector<engine::Ref<engine::Component>> running = std::move(m_runningEffects);
    m_runningEffects.clear();
    for (const auto& effect : running) {
        stopEffect(effect.get());
    }
}

void CellImageLayerBase::followLayer(engine::Component* effect) {
    effect->setPosition(getScenePosition());
    effect->rotation = container->rotation;
    // Meter layers have a non-uniform node scale, so it is copied per axis; other layers use the
    // uniform current scale.
    if (m_desc->plmSpecial) {
        effect->setScale(container->getScale().x, container->getScale().y);
    } else {
        effect->setScale(m_currentScale);
    }
}

bool CellImageLayerBase::keepsNode() {
    const CellImageLayerDesc& d = *m_desc;
    // A pending delay (0 or above), visibility, a container name, code control or view groups keep
    // the node; otherwise running effects stop and the stack leaves the node detached.
    if (m_delayTimer >= 0.0f || visibleBit() || isContainerName(d.name) || d.viewModes.contains("__codecontrolled") ||
        !d.viewGroups.empty()) {
        return true;
    }
    stopAllEffects();
    return false;
}

const std::set<std::string>& CellImageLayerBase::viewGroupExclusions(const std::string& group) {
    const auto& table = exclusiveViewModeGroups();
    const auto found = table.find(group);
    return found == table.end() ? kNoExclusions : found->second;
}

void RotatingCellImageLayer::setRotation(float angle) {
    node()->rotation = angle;
    if (m_debug) {
        printLog("%p setting host angle on %s to %f\n", static_cast<void*>(this), getDesc()->name.c_str(),
                 static_cast<double>(angle));
    }
}

void RotateThenSnapCellImageLayer::setRotation(float angle) {
    // The angle is relative to the one given at beginRotation: starting at 1.57 and now at 2.0,
    // the node turns 0.43, and endRotation returns it to 0.
    node()->rotation = angle - m_baseAngle;
}

void RotateThenSnapCellImageLayer::endRotation() {
    node()->rotation = 0.0f;
}

void AnimatedCellImageLayer::addImages() {
    const std::string& resource = getDesc()->resource;
    Theme* const theme = IVelmarisApp::getInstance() ? IVelmarisApp::getInstance()->getTheme() : nullptr;
    // Without a resource or a theme, no frame source exists and setRotation does nothing.
    if (resource.empty() || !theme) {
        return;
    }
    m_frameSource = theme->createAnimatedImage(resource);
    m_frameCount = m_frameSource->getAnimationLength();
    // Shows frame 0 before attaching; m_shownFrame is still -1, so this is not logged.
    setRotation(0.0f);
    node()->addChild(m_frameSource.get());
}

int AnimatedCellImageLayer::frameForAngle(float angle, int count) {
    if (count <= 0 || !std::isfinite(angle)) {
        return -1;
    }
    float wrapped = std::fmod(-angle, kFullTurn);
    if (wrapped < 0.0f) {
        wrapped += kFullTurn;
    }
    const float perRadian = static_cast<float>(count) * kInverseTwoPi;
    // Rounds to the nearest frame, and the modulo folds a rounding up to count back to 0. With 8
    // frames, -π/2 wraps to π/2, gives 2.0 and frame 2; 0.05 wraps to 6.23, gives 7.94, rounds to
    // 8 and folds to 0.
    const auto frame = static_cast<int>(std::floor(wrapped * perRadian + 0.5f));
    return frame % count;
}

void AnimatedCellImageLayer::setRotation(float angle) {
    if (!m_frameSource) {
        return;
    }
    const int frame = frameForAngle(angle, m_frameCount);
    engine::AnimationData* const data = m_frameSource->getAnimationData();
    if (frame < 0 || !data || data->getAnimationCount() < 1) {
        return;
    }
    // Only frame changes after the first shown frame are logged.
    if (frame != m_shownFrame && m_shownFrame >= 0) {
        logGameEvent("layer " + getDesc()->name + " turned to frame " + std::to_string(frame));
    }
    m_shownFrame = frame;
    m_frameSource->setAnimation(0, frame);
}

ICellImageLayer* createCellImageLayer(CellImageLayerDesc* desc) {
    if (!desc) {
        return nullptr;
    }
    CellImageLayerBase* layer = nullptr;
    // Any type other than the four listed returns null, and the stack's addLayer then adds
    // nothing.
    switch (desc->type) {
    case CellImageLayerDesc::Static:
        layer = new StaticCellImageLayer(desc);
        break;
    case CellImageLayerDesc::Rotate:
        layer = new RotatingCellImageLayer(desc);
        break;
    case CellImageLayerDesc::RotateSnap:
        layer = new RotateThenSnapCellImageLayer(desc);
        break;
    case CellImageLayerDesc::Animate:
        layer = new AnimatedCellImageLayer(desc);
        break;
    default:
        return nullptr;
    }
    try {
        layer->build();
    } catch (...) {
        // A picture the layer cannot find is a reported error: the half-built layer goes with it.
        const engine::Ref<CellImageLayerBase> discarded(layer);
        // The Ref adopts the layer and releases it on leaving the block, while the same exception
        // continues to the caller.
        throw;
    }
    return layer;
}

// The path-length meter and its tiers: filling by counted cells, the drain with its grace and pause times, the
// maximum, and the pulse of new level images.
#include "game/hud/PathLengthMeter.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/MessageMap.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "game/IGameAppServices.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "tools/IVelmarisApp.h"
#include "tools/ThemedImage.h"

#include <cmath>

namespace {

// The sound plays at volume 1 with the given pitch; empty names, and calls made without an app,
// play nothing.
void playSound(const std::string& name, float pitch) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (app && !name.empty()) {
        app->playSound(name, 1.0f, pitch);
    }
}

// lo + fraction x (hi - lo) of a pitch range.
float pitchAt(const engine::RandomRange& range, float fraction) {
    // Example: a range of 0.8 to 1.2 with fraction 0.5 gives 1.0.
    return range.min + fraction * (range.max - range.min);
}

float floatSign(float value) {
    // Zero gives 0, so updatePulses can tell an image that has reached scale 1 from one still on
    // its way.
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

} // namespace

// ---- tiers

PLMTierInstance::PLMTierInstance(const PathLengthMeterTierDef& tierClass, PathLengthMeter* meter, bool last)
    : m_tierClass(tierClass), m_meter(meter), m_last(last), m_levelImages(tierClass.levels.size()),
      m_levelCount(static_cast<int>(tierClass.levels.size())) {}

ThemedImage* PLMTierInstance::getLevelImage(int level) const {
    // Levels outside 0 to count-1 give null instead of indexing past the vector.
    return level >= 0 && level < m_levelCount ? m_levelImages[static_cast<size_t>(level)].get() : nullptr;
}

bool PLMTierInstance::addStep() {
    ++m_level;
    // Every step, even one refused on a full tier, sets the drain value to minus the grace time,
    // so the drain must first make up the grace before it counts.
    m_drainValue = -m_tierClass.decayGraceTime;
    // Example with 4 levels: from level 3 the step gives 4, which is put back to 3 with no grace;
    // nothing is added, and the caller moves on to another tier.
    if (m_level >= m_levelCount) {
        m_drainValue = 0.0f;
        m_level = m_levelCount - 1;
        return false;
    }
    const PathLengthMeterClass& meterClass = *m_meter->getDataClass();
    const PathLengthMeterLevelDef& levelDef = m_tierClass.levels[static_cast<size_t>(m_level)];
    if (!levelDef.image.empty()) {
        const engine::Ref<ThemedImage> image(new ThemedImage(levelDef.image));
        container->addChild(image.get());
        image->setPosition(levelDef.position);
        m_levelImages[static_cast<size_t>(m_level)] = image;
        // Every image present, including the new one, is set to a partial pulse of 1 + 0.66 ×
        // (pulseSize − 1); the new image is then set to the full size. With pulseSize 1.5 that
        // gives 1.33 and 1.5.
        for (const engine::Ref<ThemedImage>& shown : m_levelImages) {
            if (shown) {
                shown->setScale(1.0f + 0.66f * (meterClass.pulseSize - 1.0f));
            }
        }
        image->setScale(meterClass.pulseSize);
    }
    // The fraction is level over count. With 4 levels, level 2 gives 0.5; the top level gives
    // 0.75, so the range maximum is never reached here.
    const float fraction = static_cast<float>(m_level) / static_cast<float>(m_levelCount);
    m_meter->setSound(m_tierClass.dingSound, pitchAt(m_tierClass.pitchRange, fraction));
    playSound(m_tierClass.dingSound, m_meter->getSoundPitch());

    // Reaching the top level fires the tier's complete effect, sound and score at the tier's scene
    // position plus the offset. Only the last tier marks the meter's maximum.
    if (m_level == m_levelCount - 1) {
        const engine::Vector2<float> where = getScenePosition() + meterClass.scoreAttachOffset;
        IShellApp* const app = IShellApp::getInstance();
        if (app && !m_tierClass.completeEffect.empty()) {
            app->fireEvent(m_tierClass.completeEffect, where);
        }
        playSound(m_tierClass.completeSound, 1.0f);
        m_meter->fireTierScoreEvent(m_tierClass.scoreEvent, where, m_tierClass.bonusPoints);
        if (m_last) {
            m_meter->setMaxReached();
        }
    }
    return true;
}

void PLMTierInstance::begin() {
    // A tier that becomes current starts with its first level already filled.
    addStep();
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager) {
        return;
    }
    if (!m_tierClass.characterEvent.empty()) {
        manager->triggerMidasEvent(m_tierClass.characterEvent);
    }
    if (!m_tierClass.tooltip.empty()) {
        manager->triggerTooltipsAt(m_tierClass.tooltip, m_meter->getSceneCenter() + m_tierClass.tooltipOffset);
    }
}

bool PLMTierInstance::decay(float amount) {
    // An empty tier resets the drain and reports empty, so the meter can fall back to a lower
    // tier.
    if (m_level < 0) {
        m_drainValue = 0.0f;
        return false;
    }
    // A decay of zero or less never drains the tier.
    if (m_tierClass.decay > 0.0f) {
        // Drain is weighted by the current level. Example: decay 2 and grace 0.5 need the drain to
        // pass 0.5 from -0.5, so more than 1 second of weighted time. Only one level goes per
        // call, and any surplus is dropped.
        m_drainValue += m_tierClass.levels[static_cast<size_t>(m_level)].extraDecayMult * amount;
        if (m_drainValue > 1.0f / m_tierClass.decay) {
            m_drainValue = 0.0f;
            removeStep();
            // Losing the last level clears the whole tier and reports it empty.
            if (m_level < 0) {
                clear();
                return false;
            }
        }
    }
    return true;
}

bool PLMTierInstance::removeStep() {
    if (m_level < 0) {
        return false;
    }
    // The pitch fraction is taken from the level before it is removed.
    const float fraction = static_cast<float>(m_level) / static_cast<float>(m_levelCount);
    // Singing sirens switch to the siren drain sound and pitch range.
    if (m_meter->getSingingCount() == 0) {
        playSound(m_tierClass.decaySound, pitchAt(m_tierClass.decayPitchRange, fraction));
    } else {
        playSound(m_tierClass.sirenDecaySound, pitchAt(m_tierClass.sirenDecayPitchRange, fraction));
    }
    // The image is flagged for removal, and its slot is emptied so getLevelImage returns null for
    // that level.
    if (engine::Ref<ThemedImage>& image = m_levelImages[static_cast<size_t>(m_level)]) {
        image->setFlags(engine::kFlagRemovePending);
        image = nullptr;
    }
    --m_level;
    return true;
}

void PLMTierInstance::clear() {
    // Clear also takes every remaining child out of the tier's container; the drain value is not
    // changed.
    m_level = -1;
    container->removeAllChildren();
    for (engine::Ref<ThemedImage>& image : m_levelImages) {
        image = nullptr;
    }
}

void PLMTierInstance::updatePulses(float dt) {
    const PathLengthMeterClass& meterClass = *m_meter->getDataClass();
    for (const engine::Ref<ThemedImage>& image : m_levelImages) {
        if (!image) {
            continue;
        }
        const float scale = image->getScale().x;
        // The return speed is proportional to the distance from scale 1 but never below
        // pulseMinSpeed. Example: scale 1.5, return rate 4, dt 0.1 gives a rate of -2 and a new
        // scale of 1.3.
        float rate = (1.0f - scale) * meterClass.pulseReturnRate;
        if (rate != 0.0f && std::fabs(rate) < meterClass.pulseMinSpeed) {
            rate = floatSign(rate) * meterClass.pulseMinSpeed;
        }
        const float next = scale + rate * dt;
        // A step that would pass 1 flips the sign of 1 − next away from that of the rate, and the
        // scale then snaps to exactly 1.
        image->setScale(floatSign(1.0f - next) == floatSign(rate) ? next : 1.0f);
    }
}

void PLMTierInstance::playSpawnSound() {
    playSound(m_tierClass.spawnSound, 1.0f);
}

// ---- the meter

PathLengthMeter::PathLengthMeter(PathLengthMeterClass* dataClass) : VelmarisClassInstance(dataClass) {
    // If construction goes on after this, the meter has no tiers and getCurrentTier returns null.
    if (dataClass->tiers.empty()) {
        raiseDataError("PATH LENGTH METER CLASS %s HAS NO \"tier\" ENTRIES", dataClass->name.c_str());
    }
    size_t index = 0;
    for (const PathLengthMeterTierDef& tierClass : dataClass->tiers) {
        // Only the final tier is built with last set, so only it can mark the maximum.
        const bool last = ++index == dataClass->tiers.size();
        m_tiers.emplace_back(new PLMTierInstance(tierClass, this, last));
        container->addChild(m_tiers.back()->getComponent());
    }
    if (!dataClass->backgroundImage.empty()) {
        container->addChild(new ThemedImage(dataClass->backgroundImage));
    }
    // The cooling-down message stops the time-based drain; singing sirens still drain the meter.
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        messageSignal(messages::kLevelCoolingDown, services->getMessageMap())
            .connect(this, &PathLengthMeter::onLevelCoolingDown);
    }
}

PathLengthMeter::~PathLengthMeter() = default;

AbstractClassInstance* PathLengthMeter::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    // A data class of any other type makes no instance.
    auto* const meterClass = dynamic_cast<PathLengthMeterClass*>(&dataClass);
    return meterClass ? new PathLengthMeter(meterClass) : nullptr;
}

void PathLengthMeter::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<PathLengthMeterClass>(), &PathLengthMeter::create);
}

PLMTierInstance* PathLengthMeter::getCurrentTier() const {
    // m_current indexes m_tiers; the result is null only when there are no tiers.
    return m_tiers.empty() ? nullptr : m_tiers[static_cast<size_t>(m_current)].get();
}

void PathLengthMeter::setSound(const std::string& name, float pitch) {
    m_soundName = name;
    m_soundPitch = pitch;
}

void PathLengthMeter::fireTierScoreEvent(const std::string& names, const engine::Vector2<float>& position, int value) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (manager && !names.empty()) {
        manager->fireScoringEvent(names, position, value, std::string());
    }
}

void PathLengthMeter::update(float dt) {
    if (m_running) {
        m_accumulator += dt;
    }
    // Sirens drain the meter even after play has stopped it.
    m_accumulator += dt * static_cast<float>(m_singingCells.size()) * getDataClass()->sirenSongMult;
    PLMTierInstance* const tier = getCurrentTier();
    // A negative accumulator after a fall to a lower tier takes in time first, so no drain happens
    // until the pause is over.
    if (tier && m_accumulator > 0.0f) {
        // Any drain clears both maximum flags, so the maximum can be reached again and its event
        // can fire again.
        m_maxReached = false;
        m_maxEventFired = false;
        const bool holding = tier->decay(m_accumulator);
        m_accumulator = 0.0f;
        // An emptied tier hands over to the tier below, which is paused for its tierPauseTime.
        // Tier 0 stays current even when empty.
        if (!holding && m_current > 0) {
            --m_current;
            m_accumulator = -getCurrentTier()->getTierClass().tierPauseTime;
        }
    }
    // Pulses run on every tier, not only on the current one.
    for (const engine::Ref<PLMTierInstance>& each : m_tiers) {
        each->updatePulses(dt);
    }
}

void PathLengthMeter::countCell() {
    PLMTierInstance* const tier = getCurrentTier();
    // When addStep succeeds the step is done. A refusal means the tier was already full.
    if (!tier || tier->addStep()) {
        return;
    }
    // A full last tier hits the maximum again; any other full tier hands over to the next, whose
    // begin fills its first level.
    if (m_current + 1 >= getTierCount()) {
        reachMax();
    } else {
        ++m_current;
        getCurrentTier()->begin();
    }
}

void PathLengthMeter::reachMax() {
    PLMTierInstance* const tier = getCurrentTier();
    if (!tier) {
        return;
    }
    const PathLengthMeterTierDef& tierClass = tier->getTierClass();
    // The top ding plays on each call; the stars and the character event come only once until a
    // drain clears the flag.
    playSound(tierClass.dingSound, tierClass.pitchRange.max);
    if (m_maxEventFired) {
        return;
    }
    m_maxEventFired = true;
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        if (INormalGameLevel* const level = services->getCurrentLevel()) {
            level->growStars();
        }
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (manager && !getDataClass()->maxEvent.empty()) {
        manager->triggerMidasEvent(getDataClass()->maxEvent);
    }
    m_maxReached = true;
}

std::string PathLengthMeter::getSpawnClass() {
    PLMTierInstance* const tier = getCurrentTier();
    if (!tier) {
        return kFallbackSpawnClass;
    }
    // Each call plays the tier's spawn sound, so it should be asked only when a cell is actually
    // spawned.
    tier->playSpawnSound();
    return tier->getTierClass().spawnClass;
}

bool PathLengthMeter::isLastTierFull() {
    PLMTierInstance* const tier = getCurrentTier();
    // True only when the current tier is the last one and it is at its top level.
    return tier && m_current + 1 == getTierCount() && tier->isFull();
}

// A building piece's timeline: its resolved times, its opacity over time, and the sounds, effects and tooltip it
// fires on the way.
#include "game/progression/VelmarisBuildingComponent.h"

#include "data/classes/BuildingClasses.h"
#include "engine/Component.h"
#include "game/IGameAppServices.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/shell/ShellFunctions.h"

#include <algorithm>

namespace {

// Sounds are skipped while hurried from this factor on, effects from the next.
constexpr float kSkipSoundsMult = 11.0f;
// Both thresholds are compared with >=, so a hurry factor of exactly 100 skips effects as well as
// sounds, while a factor of 50 skips only sounds.
constexpr float kSkipEffectsMult = 100.0f;

// Three-way sign of a float: 1, -1 or 0, and a NaN fails both tests and gives 0. applyOpacity
// compares two of these signs to notice the opacity passing the save level.
int intSign(float value) {
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

} // namespace

// Resolves each time of the description once against duration. The delay end and the fade-in end
// are capped at the kill time, so no part of the fade-in lies past the kill.
VelmarisBuildingComponent::VelmarisBuildingComponent(const VelmarisBuildingComponentDesc* description,
                                                     VelmarisBuilding* building, float duration)
    : m_description(description), m_building(building) {
    const VelmarisBuildingComponentDesc& d = *description;
    // Resolved first because the two lines after it clamp against it.
    m_kill = d.killTime.resolve(duration);
    m_delayEnd = std::min(d.delay.resolve(duration), m_kill);
    m_fadeInEnd = std::min(d.fadeInEnd.resolve(duration), m_kill);
    m_fadeOutLength = d.fadeOutLength.resolve(duration);
    m_soundTime = d.soundTime.resolve(duration);
    m_fxTime = d.effectTime.resolve(duration);
    m_tooltipTime = d.tooltipTime.resolve(duration);
    // The layout component may be missing. Then visibility is never read, m_visible starts false
    // and later updates only set m_visible from the computed opacity.
    m_layoutComponent = building->findComponent(d.componentName);
    // A piece marked to hide while its building is hurried starts with its clock at kForever. It
    // neither reads nor changes the layout component's visibility, and m_showsAtStart stays false.
    if (d.hideWhenHurried && building->isHurried()) {
        m_t = VelmarisBuilding::kForever;
    } else if (m_layoutComponent) {
        // A layout component with opacity above 0 counts as already shown. m_showsAtStart then
        // makes the first update with a positive dt run the spawn effects.
        m_wasVisible = m_layoutComponent->getOpacity() > 0.0f;
        if (d.hideWhenInvisible && !m_wasVisible) {
            m_t = VelmarisBuilding::kForever;
        }
        // Hiding here also sets the layout component's opacity to 0 and suppresses its drawing
        // bits; showing only clears the bits and leaves the opacity as found.
        setVisible(m_wasVisible);
        m_showsAtStart = m_wasVisible;
    }
    // A piece whose description asks to be saved is saved at full opacity as soon as it is made,
    // before any update.
    if (d.save) {
        building->savePiece(d.componentName, 1.0f, d.composite);
    }
}

VelmarisBuildingComponent::~VelmarisBuildingComponent() = default;

void VelmarisBuildingComponent::setVisible(bool shown) {
    if (m_layoutComponent) {
        constexpr uint32_t kHiddenBits =
            engine::kFlagVisible | engine::kFlagNeedsUpdate | engine::kFlagBoundsDirty | engine::kFlagChildrenChanged;
        // Showing does not restore opacity; the caller sets it, as applyOpacity does just before
        // calling this.
        if (shown) {
            m_layoutComponent->suppressedFlags &= ~kHiddenBits;
        } else {
            m_layoutComponent->suppressedFlags |= kHiddenBits;
            m_layoutComponent->setOpacity(0.0f);
        }
    }
    m_visible = shown;
}

// Sounds and effects are skipped only while the building is hurried, and then by comparing the
// building class's hurry factor with the thresholds above.
bool VelmarisBuildingComponent::soundsSkipped() const {
    return m_building->isHurried() && m_building->getDataClass()->hurryMult >= kSkipSoundsMult;
}

bool VelmarisBuildingComponent::effectsSkipped() const {
    return m_building->isHurried() && m_building->getDataClass()->hurryMult >= kSkipEffectsMult;
}

// An empty name does nothing; otherwise the sound goes through the building's queue rather than
// playing at once.
void VelmarisBuildingComponent::queueSound(const std::string& name) const {
    if (!soundsSkipped() && !name.empty()) {
        m_building->queueSound(name);
    }
}

// An effect needs the layout component, because the event is fired at it. Without app services the
// effect is dropped.
void VelmarisBuildingComponent::fireEffect(const std::string& name) const {
    if (effectsSkipped() || name.empty() || !m_layoutComponent) {
        return;
    }
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        fireEventAtComponent(m_layoutComponent.get(), *services, name);
    }
}

// Runs at most once per piece and never for a clock past kNeverShows. In order, it stops the music
// when asked, marks the piece spawned, registers it with the building, then sends the spawn sound
// and effect.
void VelmarisBuildingComponent::runSpawnEffects() {
    if (m_spawned || m_t > kNeverShows) {
        return;
    }
    if (m_description->stopMusicOnShow) {
        if (IGameAppServices* services = IGameAppServices::getInstance()) {
            services->stopMusic();
        }
    }
    m_spawned = true;
    // The building may drop this piece's reference while it registers; the caller holds one.
    m_building->registerComponent(this);
    queueSound(m_description->spawnSound);
    fireEffect(m_description->spawnEffect);
}

// The darken killer is removed before the kNeverShows test, so even a piece that never shows is
// taken off the building's darken killers. The end sound and effect come only for shown pieces.
void VelmarisBuildingComponent::runEndEffects() {
    if (m_description->killDarkenLayerWhileOpaque) {
        m_building->removeDarkenKiller(this);
    }
    if (m_t > kNeverShows) {
        return;
    }
    m_ended = true;
    queueSound(m_description->endSound);
    fireEffect(m_description->endEffect);
}

// Fires at the first update whose clock is past tooltipTime but below kNeverShows, and only for a
// piece with tooltip text. The point is the description's offset, moved by the layout component's
// position when there is one.
void VelmarisBuildingComponent::tryTooltip() {
    if (m_tooltipDone || !(m_t > m_tooltipTime) || !(m_t < kNeverShows) || m_description->tooltip.empty()) {
        return;
    }
    engine::Vector2<float> point = m_description->tooltipOffset;
    if (m_layoutComponent) {
        point = point + positionBelowCoordinateRoot(m_layoutComponent.get());
    }
    IVelmarisGameMgr* const game = IVelmarisGameMgr::getInstance();
    if (game && game->triggerTooltipsAt(m_description->tooltip, point)) {
        if (VelmarisBuilding::BuildingState* state = m_building->getState()) {
            state->onTooltipShown();
        }
    }
    // Marked done even when no game manager exists or it declines, so each piece makes one
    // attempt; the building's state is told only when the tooltip was shown.
    m_tooltipDone = true;
}

float VelmarisBuildingComponent::opacityNow(bool& apply, bool& finished) const {
    apply = true;
    finished = false;
    if (m_t < m_delayEnd) {
        apply = false;
        return 0.0f;
    }
    // The fade-in ramp is measured from zero, not from the delay end: with delay 1 and fadeInEnd 3
    // the piece appears at a third of full opacity.
    if (m_t < m_fadeInEnd) {
        return std::clamp(m_t / m_fadeInEnd, 0.0f, 1.0f);
    }
    if (m_t < m_kill) {
        return 1.0f;
    }
    if (m_fadeOutLength != 0.0f && m_t < m_kill + m_fadeOutLength) {
        return std::clamp(1.0f - (m_t - m_kill) / m_fadeOutLength, 0.0f, 1.0f);
    }
    // Without a fade-out the layout component keeps its last look.
    apply = m_fadeOutLength != 0.0f || m_kill == 0.0f;
    // Only a piece not marked persist reports finished; a persistent piece stays in this end state
    // and is recomputed on every update.
    finished = !m_description->persist;
    return 0.0f;
}

void VelmarisBuildingComponent::applyOpacity(float a) {
    const VelmarisBuildingComponentDesc& d = *m_description;
    // A composite piece is in the building's composite exactly while its opacity is 1. It joins on
    // reaching 1 and leaves on any other value, and m_inComposite prevents repeated adds and
    // removes.
    if (d.composite) {
        if (a == 1.0f && !m_inComposite) {
            m_building->addToComposite(m_layoutComponent.get());
            m_inComposite = true;
        } else if (a != 1.0f && m_inComposite) {
            m_building->removeFromComposite(m_layoutComponent.get());
            m_inComposite = false;
        }
    }
    // A darken-killing piece is added to the building's darken killers on every update with
    // opacity above 0, and removed at 0.
    if (d.killDarkenLayerWhileOpaque) {
        if (a > 0.0f) {
            m_building->addDarkenKiller(this);
        } else {
            m_building->removeDarkenKiller(this);
        }
    }
    // Read before the new opacity is set, for the crossing test below.
    const float old = m_layoutComponent->getOpacity();
    m_layoutComponent->setOpacity(a);
    setVisible(a > 0.0f);
    // The piece is saved when the opacity moves across saveAtOpacity or lands on it. With s at
    // 0.5, going from 0.4 to 0.6 saves (signs 1 and -1), while going from 0.6 to 0.7 does not
    // (both -1).
    if (d.saveAtOpacity > -5000.0f) {
        const float s = d.saveAtOpacity;
        if (intSign(s - old) != intSign(s - a) || a == s) {
            m_building->savePiece(d.componentName, s, d.composite);
        }
    }
}

// Order within an update: the spawn check on the old clock, the clock advance, the timed sound and
// effect, the tooltip, the opacity, then the end effects once finished.
bool VelmarisBuildingComponent::update(float dt) {
    // Held for the length of the update: registering may drop the building's reference to this piece.
    const engine::Ref<VelmarisBuildingComponent> self(this);
    const VelmarisBuildingComponentDesc& d = *m_description;
    // Spawn effects run on the first update with a positive dt after the piece either started
    // shown or turned visible during the previous update, as m_visible and m_wasVisible record.
    if (dt > 0.0f && !m_spawned && (m_showsAtStart || (m_visible && !m_wasVisible))) {
        runSpawnEffects();
    }
    m_t += dt;
    // Each timed event fires once, on the first update whose clock is past its time, and never for
    // a clock at or past kNeverShows.
    if (!m_timedSoundDone && m_t > m_soundTime && m_t < kNeverShows) {
        m_timedSoundDone = true;
        queueSound(d.timedSound);
    }
    if (!m_timedFxDone && m_t > m_fxTime && m_t < kNeverShows) {
        m_timedFxDone = true;
        fireEffect(d.timedEffect);
    }
    tryTooltip();
    bool apply = false;
    bool finished = false;
    const float a = opacityNow(apply, finished);
    // Taken before the new opacity lands, so the next update's spawn check sees a change from
    // hidden to shown made here.
    m_wasVisible = m_visible;
    if (m_layoutComponent && apply) {
        applyOpacity(a);
    } else {
        // With no layout component, or while nothing is applied, only m_visible follows the
        // opacity, so it stays false during the delay.
        m_visible = a > 0.0f;
    }
    if (finished) {
        // A piece that finishes without ever spawning still spawns first, unless its clock has
        // reached 1000. This way a short-lived piece gets its spawn effects before its end
        // effects.
        if (!m_spawned && m_t < 1000.0f) {
            runSpawnEffects();
        }
        if (!m_ended) {
            runEndEffects();
        }
    }
    return finished;
}

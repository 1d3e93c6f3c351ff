// VelmarisBuildingComponent: one timed piece of a building. It takes one component of the building's layout by name
// and, over a timeline measured from its creation, keeps it hidden, fades it in, holds it, fades it out, and fires
// its sounds, effects and tooltip on the way.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"

#include <string>

namespace engine {
class Component;
}

class VelmarisBuilding;
class VelmarisBuildingComponentDesc;

class VelmarisBuildingComponent : public engine::Object {
public:
    // Times at or past this belong to a piece that is not meant to show: its sounds, effects and tooltip never fire.
    static constexpr float kNeverShows = 10000.0f;

    // The description's times are resolved against duration (seconds).
    VelmarisBuildingComponent(const VelmarisBuildingComponentDesc* description, VelmarisBuilding* building,
                              float duration);
    ~VelmarisBuildingComponent() override;
    VelmarisBuildingComponent(const VelmarisBuildingComponent&) = delete;
    VelmarisBuildingComponent& operator=(const VelmarisBuildingComponent&) = delete;

    // True once the piece has finished (a persistent piece never does).
    bool update(float dt);
    // Shows or hides the layout component (when there is one) and remembers it.
    void setVisible(bool shown);
    // A newer piece of the same name took over: this one no longer touches the layout component.
    void drop() { m_dropped = true; }
    bool isDropped() const { return m_dropped; }

    const VelmarisBuildingComponentDesc& getDescription() const { return *m_description; }
    engine::Component* getLayoutComponent() const { return m_layoutComponent.get(); }
    bool isVisible() const { return m_visible; }
    float getTime() const { return m_t; }
    float getDelayEnd() const { return m_delayEnd; }
    float getKill() const { return m_kill; }
    float getFadeInEnd() const { return m_fadeInEnd; }
    float getFadeOutLength() const { return m_fadeOutLength; }

private:
    bool soundsSkipped() const;
    bool effectsSkipped() const;
    void queueSound(const std::string& name) const;
    void fireEffect(const std::string& name) const;
    void runSpawnEffects();
    void runEndEffects();
    void tryTooltip();
    // The opacity at m_t and whether to apply it; finished is set when the timeline has ended.
    float opacityNow(bool& apply, bool& finished) const;
    void applyOpacity(float opacity);

    const VelmarisBuildingComponentDesc* m_description;
    float m_t = 0.0f;
    float m_delayEnd = 0.0f;
    float m_kill = 0.0f;
    float m_fadeInEnd = 0.0f;
    float m_fadeOutLength = 0.0f;
    float m_soundTime = 0.0f;
    float m_fxTime = 0.0f;
    float m_tooltipTime = 0.0f;
    engine::Ref<engine::Component> m_layoutComponent;
    bool m_visible = false;
    bool m_wasVisible = false;
    bool m_spawned = false;
    bool m_ended = false;
    bool m_timedSoundDone = false;
    bool m_timedFxDone = false;
    bool m_tooltipDone = false;
    bool m_inComposite = false;
    bool m_showsAtStart = false;
    bool m_dropped = false;
    VelmarisBuilding* m_building;
};

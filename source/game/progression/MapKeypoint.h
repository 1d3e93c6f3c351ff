// MapKeypoint: one build site of the chapter map: the rubble of a chapter's building, the place where the rebuilt
// building's picture goes, the button that selects it and its place on the figure's path. Its states reveal the
// building: rubble, a wait, the building animation (rubble fades out, the building fades in, glows rise and fall),
// another wait, done. A site whose chapter has no building picture (reached, never rebuilt) keeps its rubble.
#pragma once

#include "data/classes/ProgressionClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tools/DelayState.h"
#include "tools/StaticState.h"

#include <string>
#include <vector>

class VelmarisMap;

namespace engine {
class Component;
class Container;
class Image;
class Surface;
} // namespace engine

class MapKeypoint : public engine::Object {
public:
    class KeypointState : public StaticState<MapKeypoint> {
    public:
        // The select button takes no clicks, whatever flag says; only a built keypoint listens to it.
        virtual void setSelectable(bool flag);
        virtual bool isDone() { return false; }
    };
    class KeypointRubble : public KeypointState {
    public:
        void enter() override;
    };
    class KeypointPreBuildDelay : public DelayState<KeypointState> {
    public:
        void enter() override;
        void onDelayDone() override;
    };
    // The delay is the animation's length, the elapsed time its clock.
    class KeypointBuilding : public DelayState<KeypointState> {
    public:
        void enter() override;
        void update(float dt) override;
        void onDelayDone() override { onDone(); }
        void onDone();
    };
    class KeypointBuilt : public DelayState<KeypointState> {
    public:
        void enter() override;
        void setSelectable(bool flag) override;
        void onDelayDone() override;
    };
    class KeypointDone : public KeypointState {
    public:
        void setSelectable(bool flag) override;
        bool isDone() override { return true; }
    };

    // The range of the building's fade: the fading-in parts appear over the last two thirds.
    static constexpr float kFadeStart = -0.5f;
    static constexpr float kFadeEnd = 1.0f;

    // Looks its components up in the map's screen; a component the record names and the layout lacks is logged
    // once here and left out.
    MapKeypoint(const MapKeypointDesc& record, const std::string& name, VelmarisMap* map);
    ~MapKeypoint() override;

    // The keypoint's parameter on the map's path, nearest to its "nearestpoint" component; worked out once.
    float getPathPosition();
    const std::string& getTimedChapter() const { return m_record.timedChapter; }
    const std::string& getUntimedChapter() const { return m_record.untimedChapter; }
    // The picture of the keypoint's chapter in the map's registry, with its text and value; null without.
    engine::Surface* getBuildingComposite(std::string& wreath, int& value);

    KeypointState* getState() const { return m_states.getState(); }
    void setState(KeypointState* state) { m_states.setState(state); }
    const std::string& getName() const { return m_name; }
    engine::Component* getSelectButton() const { return m_selectButton.get(); }
    engine::Component* getRubble() const { return m_rubble.get(); }
    engine::Container* getPostAttach() const { return m_postAttach.get(); }
    engine::Image* getBuildingImage() const { return m_buildingImage.get(); }
    const std::vector<engine::Ref<engine::Component>>& getFadeInComponents() const { return m_fadeInComponents; }
    const std::vector<engine::Ref<engine::Component>>& getGlowEffects() const { return m_glowEffects; }

    KeypointRubble rubbleState;
    KeypointPreBuildDelay preBuildDelayState;
    KeypointBuilding buildingState;
    KeypointBuilt builtState;
    KeypointDone doneState;

private:
    // The player asked to close the map: waits shrink and the animation runs ten times as fast.
    bool isClosing() const;
    void setButtonInteractive(bool interactive);
    // The opacities of the animation at fraction c of it; the rubble stays whole without a building picture.
    void applyBuildFraction(float c);
    void setFadeOpacities(float fadeIn, float glow);

    const MapKeypointDesc& m_record;
    std::string m_name;
    VelmarisMap* m_map;
    engine::Ref<engine::Component> m_selectButton;
    engine::Ref<engine::Component> m_rubble;
    engine::Ref<engine::Container> m_postAttach;
    engine::Ref<engine::Image> m_buildingImage;
    float m_pathPosition = -1.0f;
    std::vector<engine::Ref<engine::Component>> m_fadeInComponents;
    std::vector<engine::Ref<engine::Component>> m_glowEffects;
    StaticStateMachine<KeypointState> m_states{this};
};

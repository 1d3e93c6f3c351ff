// VelmarisMap: the chapter map, a picture of the world on which every chapter has its keypoint. A keypoint shows
// rubble until its chapter is done and then the building the player rebuilt; a figure walks along the map's path
// from keypoint to keypoint, and statues rise for the bonus levels reached. The running game shows it between
// chapters ("ingamemap"); the game mode's chapter select is one ("chapterselect"), where a quick second click on
// the figure's target picks that keypoint's chapter.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <map>
#include <set>
#include <string>

class BuildingCompRegistry;
class GenericScreen;
class IBaseDataClass;
class MapKeypoint;

namespace engine {
class AnimatedImage;
class Component;
class Container;
} // namespace engine

namespace simplesound {
class SoundHandle;
}

class VelmarisMap : public engine::Object,
                    public VelmarisPersistedClassInstance<VelmarisMapClass>,
                    public SceneObjectMixin,
                    public sigslot::HasSlots {
public:
    class MapState : public StaticState<VelmarisMap> {
    public:
        // The game's map state asks the shown map to build its target keypoint.
        virtual void advance() {}
        virtual const char* getDebugName() const = 0;
        virtual std::string getDebugValue() const { return std::string(); }
    };
    class MapDormantState : public MapState {
    public:
        void enter() override;
        const char* getDebugName() const override { return "Map Dormant"; }
    };
    class MapFadingInState : public MapState {
    public:
        void enter() override;
        void update(float dt) override;
        void exit() override;
        const char* getDebugName() const override { return "Map Fading In"; }
        float elapsed = 0.0f;
    };
    class MapShowingState : public MapState {
    public:
        void enter() override;
        void update(float dt) override;
        void advance() override;
        const char* getDebugName() const override { return "Map Showing"; }
    };
    class MapRevealBuildingState : public MapState {
    public:
        void enter() override;
        void update(float dt) override;
        void exit() override;
        const char* getDebugName() const override { return "Map Reveal Building"; }
    };
    class MapPreMoveDelayState : public MapState {
    public:
        void enter() override;
        void update(float dt) override;
        const char* getDebugName() const override { return "Map Pre Move Delay"; }
        float delay = 0.0f;
    };
    class MapMovingState : public MapState {
    public:
        void enter() override;
        void update(float dt) override;
        void exit() override;
        const char* getDebugName() const override { return "Map Moving State"; }
    };
    class MapPostMoveDelayState : public MapState {
    public:
        void update(float dt) override;
        const char* getDebugName() const override { return "Map Post Move Delay"; }
    };
    class MapFadingOutState : public MapState {
    public:
        void enter() override;
        void update(float dt) override;
        const char* getDebugName() const override { return "Map Fading Out"; }
        float elapsed = 0.0f;
        bool finished = false;
    };

    // A class without keypoints or without a path is a data error naming it.
    VelmarisMap(VelmarisMapClass* mapClass, engine::PersistKey* key);
    ~VelmarisMap() override;

    // The instance factory of VelmarisMapClass: a new map (count 0).
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Per frame: the selection timer, every keypoint's state, then the map's state.
    void update(float dt);
    // Takes the scene's input on a layer of its own, pushes the map's music and fades in.
    void show();
    // The map screen's actions: "ok", "escapekey", "returntomain" and "<keypoint>_select"; a keypoint's select that
    // lights it shows the button "playbutton" and the site's picture "<keypoint>_lit" (the other sites' are hidden),
    // all hidden again whenever the map shows. A site that takes no click (not reached) changes neither.
    void onButton(const std::string& action);

    // The figure walks to this keypoint next (the first target after construction it is put on at once). A name
    // that is no keypoint is fatal.
    void setTarget(const std::string& keypoint);
    // Put the figure on a keypoint (or on the chapter's) without walking; nothing for an unknown one.
    void jumpToKeypoint(const std::string& keypoint);
    void jumpToChapter(const std::string& chapter);
    // By the current game mode's "timedmode"; empty when the chapter has no keypoint.
    std::string keypointForChapter(const std::string& chapter) const;
    void checkChapterKeypoint(const std::string& chapter) const;
    // Fatal for a name that is no keypoint.
    std::string chapterForKeypoint(const std::string& keypoint) const;
    // The chapter of the figure's target; empty without a target (the player left the chapter select).
    std::string getSelectedChapter() const;
    // Builds the keypoint at once and records it in "showkeypoints".
    void showKeypoint(const std::string& keypoint);
    void showKeypointForChapter(const std::string& chapter);
    // Records the target in "showkeypoints" without building it (the map state builds it with its animation).
    void commitPendingKeypoint();
    // The chapter's keypoint back to rubble.
    void resetChapterKeypoint(const std::string& chapter);
    // Records the bonus level in "bonuslevels" and raises its statue; a level without a statue on this map is
    // logged and ignored.
    void addBonusLevel(const std::string& bonusLevel);
    // Holds the registry and shows the keypoint of every chapter it has a picture for.
    void setBuildingRegistry(BuildingCompRegistry* registry);
    // Builds the chapter's keypoint with the other registry's picture and copies that entry into this map's own.
    void importChapterBuilding(const std::string& chapter, BuildingCompRegistry* other);
    // Keypoints whose building is shown and finished take clicks when flag is set and the class allows it.
    void setKeypointsSelectable(bool flag);
    // Carries the keypoint through its states in four steps of 5 s, without sound. A name that is no keypoint is
    // logged and skipped.
    void buildKeypointInstantly(const std::string& keypoint);
    // Shows the statue stage of the bonus level unless a higher stage of its statue stands already.
    void showBonusStatue(const std::string& bonusLevel);
    // Places the figure at its place on the path, or turns it towards the target keypoint while it jumps.
    void positionFigure();
    // Mirrors the figure so that it faces point (in the map's coordinates).
    void faceTowards(const engine::Vector2<float>& point);
    void faceTargetKeypoint();
    // round(total / available x 100), in single precision, held to 0..100; 0 without the mode's world points.
    static int worldCompletionPercent(int total, int available);
    // Writes the percentage into the layout's text "worldcompletepct", when it has one.
    void refreshWorldCompletion();

    MapState* getState() const { return m_states.getState(); }
    void setState(MapState* state) { m_states.setState(state); }
    GenericScreen* getScreen() const { return screen.get(); }
    engine::Container* getMoveContainer() const { return moveContainer.get(); }
    MapKeypoint* findKeypoint(const std::string& name) const;
    const std::map<std::string, engine::Ref<MapKeypoint>>& getKeypoints() const { return keypoints; }
    BuildingCompRegistry* getBuildingRegistry() const { return buildingRegistry.get(); }
    const std::set<std::string>& getShownKeypoints() const { return shownKeypoints; }
    const std::set<std::string>& getBonusLevels() const { return bonusLevels; }
    engine::AnimatedImage* getWalkImage() const { return walkImage.get(); }
    engine::AnimatedImage* getJumpImage() const { return jumpImage.get(); }
    engine::AnimatedImage* getDoubleJumpImage() const { return doubleJumpImage.get(); }

    engine::Ref<GenericScreen> screen;
    engine::Ref<engine::AnimatedImage> walkImage;
    engine::Ref<engine::AnimatedImage> jumpImage;
    engine::Ref<engine::AnimatedImage> doubleJumpImage;
    engine::Ref<engine::Container> moveContainer;
    std::string targetKeypoint;
    float figurePosition = 0.0f;
    float targetPosition = -1.0f;
    bool jumpOnNextTarget = true;
    bool closeRequested = false;
    bool soundsAllowed = true;
    simplesound::SoundHandle* walkingSound = nullptr;
    float selectionTimer = -1.0f;

    sigslot::signal0 shownSignal;
    sigslot::signal0 revealedSignal;
    sigslot::signal0 closingSignal;
    sigslot::signal0 closedSignal;
    sigslot::signal1<const std::string&> chapterSelectedSignal;

    MapDormantState dormantState;
    MapFadingInState fadingInState;
    MapShowingState showingState;
    MapRevealBuildingState revealBuildingState;
    MapPreMoveDelayState preMoveDelayState;
    MapMovingState movingState;
    MapPostMoveDelayState postMoveDelayState;
    MapFadingOutState fadingOutState;
    // What follows a walk or a reveal; none leaves the map without a state.
    MapState* nextState = nullptr;

private:
    void buildFigure();
    void buildKeypoints();
    void restoreShownKeypoints();
    void restoreBonusLevels();
    // One save of the set under name with the key's digest.
    void persistSet(const char* name, const std::set<std::string>& items);
    // Only the image shown of the three figure images.
    void showOnlyFigureImage(engine::AnimatedImage* image);
    // The button "playbutton", where the layout has one: hidden until a site is lit.
    void showPlayButton(bool shown);
    // Shows the picture "<keypoint>_lit" of that keypoint alone (none for an empty name), where the layout has them.
    void showLitSite(const std::string& keypoint);
    bool isJumping() const;
    engine::Component* statueComponent(const std::string& attach) const;

    std::map<std::string, engine::Ref<MapKeypoint>> keypoints;
    std::set<std::string> shownKeypoints;
    std::set<std::string> bonusLevels;
    engine::Ref<BuildingCompRegistry> buildingRegistry;
    StaticStateMachine<MapState> m_states{this};
};

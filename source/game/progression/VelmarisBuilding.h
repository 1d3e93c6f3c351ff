// VelmarisBuilding: the building a chapter rebuilds level by level. A screen layout full of named pieces that timed
// components show and hide as the building's script says: a tier's sequence for the rank a level reached, pieces
// revealed with a level's progress, and coin statues added by won bonus levels. Which pieces show, which belong to
// the composite picture and which statues exist is kept in its persisted key.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/BuildingClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "game/level/ILevelHost.h"
#include "game/progression/VelmarisBuildingCoinStatue.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Component;
class Container;
class Surface;
} // namespace engine

class GenericScreen;
class IVelmarisChapter;
class Theme;
class VelmarisBuildingComponent;

class VelmarisBuilding : public engine::Object,
                         public SceneObjectMixin,
                         public sigslot::HasSlots,
                         public VelmarisPersistedClassInstance<VelmarisBuildingClass> {
public:
    using CoinStatue = VelmarisBuildingCoinStatue;

    class BuildingState : public StaticState<VelmarisBuilding> {
    public:
        // The next level has started.
        virtual void acknowledge() {}
        // Starts the tier's sequence.
        virtual void begin() {}
        virtual std::string getDebugName() const { return "Invalid State!"; }
        virtual std::string getDebugValue() const { return std::string(); }
        // A piece's tooltip showed.
        virtual void onTooltipShown() {}
        virtual void hurry();
    };
    class ThrowingBonusCoins : public BuildingState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        std::string getDebugName() const override { return "ThrowingCoins"; }

        // Unfinished throws stay when the state is left early and go on when it is entered again.
        std::list<CoinThrow> throws;
    };
    class BuildingIdleState : public BuildingState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void begin() override;
        void hurry() override {}
        std::string getDebugName() const override { return "Building Hidden"; }

        bool resetDone = false;
    };
    class PreRankDelay : public BuildingState {
    public:
        void enter() override;
        void update(float dt) override;
        std::string getDebugName() const override { return "Pre Fundage Delay"; }
        std::string getDebugValue() const override;

        float timer = 0.0f;
    };
    class DoingRank : public BuildingState {
    public:
        void enter() override;
        void update(float dt) override;
        std::string getDebugName() const override { return "Rank State"; }

        float timer = 0.0f;
        const VelmarisBuildingTierRankClass* rank = nullptr;
    };
    class PostRankDelay : public BuildingState {
    public:
        void enter() override;
        void update(float dt) override;
        std::string getDebugName() const override { return "Post Fundage Delay"; }
        std::string getDebugValue() const override;

        float timer = 0.0f;
    };
    class BuildingTierDone : public BuildingState {
    public:
        void enter() override;
        void update(float dt) override;
        void acknowledge() override;
        std::string getDebugName() const override { return "Building Tier Done"; }

        bool signalled = false;
    };

    // The duration the building treats as for ever.
    static constexpr float kForever = 20000000.0f;
    // The duration of the finishing pieces: a year.
    static constexpr float kYear = 31536000.0f;
    static constexpr float kDefaultMaxDarkness = 0.7f;
    // The layout groups every building layout has: the building is drawn from the first, the second is placed on it.
    static constexpr const char* kMainGroup = "mainoffset";
    static constexpr const char* kAttachGroup = "compositeattach";

    VelmarisBuilding(VelmarisBuildingClass* buildingClass, engine::PersistKey* key);
    ~VelmarisBuilding() override;
    VelmarisBuilding(const VelmarisBuilding&) = delete;
    VelmarisBuilding& operator=(const VelmarisBuilding&) = delete;

    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // The tier and rank the next sequence plays; a tier the class lacks is fatal.
    void startTier(const std::string& tierName, const std::string& rankName);
    void loadTierRanks(std::set<BuildingTierRank>& ranks, const std::string& tierName);
    void setProgress(float fraction);
    void revealAll(float seconds);
    void reveal(const ComponentSet& set, float duration);
    void setDarkness(float value, bool keepFloor, bool keepCeiling);
    void update(float dt);
    bool addBonusStatue(const std::string& name);
    sigslot::signal0& startThrowingCoins();
    void persist(const std::string& tierName, const std::string& rankName);
    void restore();
    void resetComponents();
    // A bonus tier's name for the chapter's current bonus level; other names unchanged.
    std::string remapTierName(const std::string& lowerName);

    // Used by the pieces.
    void queueSound(const std::string& name);
    void registerComponent(VelmarisBuildingComponent* component);
    void savePiece(const std::string& name, float opacity, bool composite);
    void addToComposite(engine::Component* component) { m_compositeSet.insert(component); }
    void removeFromComposite(engine::Component* component) { m_compositeSet.erase(component); }
    void addDarkenKiller(VelmarisBuildingComponent* component);
    void removeDarkenKiller(VelmarisBuildingComponent* component);

    // The composite picture (drawn by VelmarisBuildingComposite).
    engine::Ref<engine::Surface> renderComposite();
    engine::Ref<engine::Surface> makeComposite(int width, int height);
    // Null when the tier is unknown.
    engine::Ref<engine::Surface> makeRankComposite(const std::string& tierName, const std::string& rankName, int width,
                                                   int height);

    void setState(BuildingState* state) { m_machine.setState(state); }
    BuildingState* getState() const { return m_machine.current; }
    void hurry();
    bool isHurried() const { return m_hurried; }
    bool isIdle() const { return m_idle; }
    float getDarkness() const { return m_darkness; }
    const VelmarisBuildingTierClass* getCurrentTier() const { return m_currentTier; }
    const std::string& getCurrentTierName() const { return m_currentTierName; }
    const std::string& getCurrentRankName() const { return m_currentRankName; }
    void clearCurrentTier();
    GenericScreen* getScreen() const { return m_screen.get(); }
    // The layout component of that name (retried lower-cased), or null.
    engine::Component* findComponent(const std::string& name) const;
    engine::Container* getMainGroup() const { return m_mainGroup.get(); }
    const std::set<engine::Component*>& getCompositeSet() const { return m_compositeSet; }
    void setCompositeSet(const std::set<engine::Component*>& set) { m_compositeSet = set; }
    const std::map<std::string, std::string>& getPieces() const { return m_pieces; }
    const std::set<std::string>& getCompositeNames() const { return m_compositeNames; }
    const std::set<std::string>& getBonusStatueNames() const { return m_bonusStatues; }
    const std::map<std::string, engine::Ref<CoinStatue>>& getStatues() const { return m_statues; }
    const std::vector<engine::Ref<VelmarisBuildingComponent>>& getLiveComponents() const { return m_live; }
    std::size_t getPlayingSoundCount() const { return m_playingSounds.size(); }
    int getLastProgress() const { return m_lastProgress; }

    // Emitted once when a tier's sequence has ended, and when the statues have thrown every coin.
    sigslot::signal0 tierDoneSignal;
    sigslot::signal0 coinsDoneSignal;

    ThrowingBonusCoins throwingBonusCoins;
    BuildingIdleState idleState;
    PreRankDelay preRankDelay;
    DoingRank doingRank;
    PostRankDelay postRankDelay;
    BuildingTierDone tierDone;

private:
    // A sound the building started, held with the theme whose pool owns its handle.
    class PlayingSound;

    static void showComponent(engine::Component* component);
    static void hideComponent(engine::Component* component);
    void onScreenAction(const std::string& action);
    void onGamePaused(bool paused);
    void startQueuedSounds();
    void dropPlayingSounds();
    void recordRankPieces(const std::string& tierName, const std::string& rankName);
    const VelmarisBuildingTierClass* findTier(const std::string& name) const;
    IVelmarisChapter* currentChapter() const;

    engine::Ref<GenericScreen> m_screen;
    bool m_hurried = false;
    const VelmarisBuildingTierClass* m_currentTier = nullptr;
    std::string m_currentTierName;
    std::vector<engine::Ref<VelmarisBuildingComponent>> m_live;
    std::map<std::string, engine::Ref<VelmarisBuildingComponent>> m_byName;
    std::set<std::string> m_hideOnReset;
    std::set<engine::Component*> m_compositeSet;
    std::string m_currentRankName;
    std::map<std::string, engine::Ref<CoinStatue>> m_statues;
    int m_lastProgress = 0;
    std::set<VelmarisBuildingComponent*> m_darkenKillers;
    engine::Ref<engine::Container> m_mainGroup;
    engine::Ref<engine::Container> m_attachGroup;
    bool m_idle = false;
    float m_darkness = 0.0f;
    std::map<std::string, std::string> m_pieces;
    std::set<std::string> m_bonusStatues;
    std::set<std::string> m_compositeNames;
    std::vector<engine::Ref<PlayingSound>> m_playingSounds;
    std::set<std::string> m_queuedSounds;
    StaticStateMachine<BuildingState> m_machine{this};
};

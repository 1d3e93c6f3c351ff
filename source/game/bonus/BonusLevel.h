// BonusLevel: the timed click game between a chapter's board levels. After its intro and a fade-in a ready-set-go
// count-in runs, then the thingy sequence plays over the level screen; with enough thingies clicked into the pot the
// level is won and gives the chapter's building its tier, and a perfect result throws gold thingies out of the
// clicked counter one by one. Then the level fades out and reports itself done.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/BonusLevelClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/bonus/IBonusGameLevel.h"
#include "game/level/IGameLevel.h"
#include "tools/LayoutState.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class BonusLevelThingySequence;
class GenericScreen;
class IBaseDataClass;
class TextItem;
class ThemedImage;
class CoinFlip;

namespace engine {
class Component;
class PersistKey;
struct UpdateContext;
} // namespace engine

class BonusLevel : public VelmarisClassInstance<BonusLevelClass>,
                   public sigslot::HasSlots,
                   public SceneObjectMixin,
                   public IGameLevel,
                   public IBonusGameLevel,
                   public engine::Object {
public:
    class BonusLevelState : public StaticState<BonusLevel> {
    public:
        virtual bool isDone() { return false; }
        virtual bool isPlayOver() { return false; }
        virtual void debugFinish() {}
    };
    // Shows the intro layout; its close, or the countdown of a layout that could not show, starts the fade-in.
    class LevelIntroState : public LayoutState<BonusLevelState> {
    public:
        void enter() override;
        void onLayoutDone() override;
    };
    // Darkens the building and fades the level in while the chapter's building gets ready.
    class LevelFadeInState : public BonusLevelState {
    public:
        void enter() override;
        void update(float dt) override;
    };
    // "bready", "bset" and "bgo", one "readysetgotime" apart, then play.
    class BonusLevelReadySetGoState : public BonusLevelState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        int step = 0;
        float timer = 0.0f;
    };
    // The thingy sequence runs until it is done.
    class BonusLevelPlayingState : public BonusLevelState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        // The rest of the sequence runs a hundred times faster with 40 thingies counted as clicked.
        void debugFinish() override;
    };
    // The result: the fail or congratulations item and sounds, and for a perfect result the gold count-out.
    class BonusLevelStatusState : public BonusLevelState {
    public:
        // Out of line: the flights and images are only declared here.
        ~BonusLevelStatusState() override;
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool isPlayOver() override { return true; }
        float timer = 0.0f;
        int goldCount = 0;
        // The next gold thingy flies to the right when set, to the left when not.
        bool flyRight = true;
        std::vector<engine::Ref<CoinFlip>> flights;
        std::vector<engine::Ref<ThemedImage>> goldImages;

    private:
        void throwGoldThingy();
    };
    class LevelFadeOutState : public BonusLevelState {
    public:
        void enter() override;
        void update(float dt) override;
        bool isPlayOver() override { return true; }
        float timer = 0.0f;
    };
    class BonusLevelDoneState : public BonusLevelState {
    public:
        void enter() override;
        bool isDone() override { return true; }
        bool isPlayOver() override { return true; }
    };
    // Lets go of the level once it has faded out.
    class SelfDestructState : public BonusLevelState {
    public:
        void update(float dt) override;
        bool isDone() override { return true; }
        bool isPlayOver() override { return true; }
    };

    // Radians a second the gold thingies of a perfect count-out turn.
    static constexpr float kGoldSpin = 20.0f;
    // Where level-wide announcements fire.
    static constexpr float kAnnounceX = 500.0f;
    static constexpr float kAnnounceY = 300.0f;

    explicit BonusLevel(BonusLevelClass* levelClass);
    ~BonusLevel() override;

    // The instance factory of BonusLevelClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // IGameLevel
    GenericScreen* getScreen() override { return m_screen.get(); }
    void update(float dt) override;
    // The thingies take their clicks from the engine's mouse signals.
    void onMouseDown(const engine::Vector2<int>&, int) override {}
    void onMouseMove(const engine::Vector2<int>&) override {}
    void onMouseWheel(const engine::Vector2<int>&, int) override {}
    void debugFinish() override;
    void attachHUD(VelmarisHUD* hud) override;
    void detachHUD() override;
    std::string getBuildingTierName() override { return getDataClass()->buildingTier; }
    float getFadeLevel() override { return m_fadeValue; }
    void setFadeTarget(float target) override { m_fadeTarget = target; }
    IVelmarisGameMgr* getTooltipHost() override;
    INormalGameLevel* asNormalLevel() override { return nullptr; }
    IBonusGameLevel* asBonusLevel() override { return this; }
    ISceneObject* asSceneObject() override { return this; }
    std::string getLevelIntro() override { return getDataClass()->levelIntro; }
    void start(ILevelHost* host) override;
    bool isDone() override;
    bool isPlayOver() override;
    bool offersContinue() override { return false; }
    bool isWon() override;
    std::string getSucceedOutro() override { return getDataClass()->succeedOutro; }
    std::string getFailOutro() override { return getDataClass()->failOutro; }
    std::string getText3() override { return std::string(); }
    std::string getText4() override { return std::string(); }
    bool countsMoney() override { return true; }
    bool isTimed() override { return false; }
    void reservedOperation1() override {}
    void reservedOperation2() override {}
    std::string getMidasIdleState() override { return "bonusidle"; }
    void startMusicNow() override { m_musicDelay = 0.001f; }
    float getProgress() override { return m_playTime; }
    bool isFadedIn() override { return m_fadeValue >= 1.0f; }
    bool isObjectSetEmpty() override { return m_blockingSet.empty(); }
    // False adds, true removes; nothing calls it on a bonus level.
    void updateObjectSet(bool release, const void* object) override;
    bool isStateActive() override { return true; }
    void selfDestruct() override;
    std::string takeResultString() override;
    uint64_t getLevelId() override { return m_levelId; }
    void copyBuildingTierName(std::string& tier, std::string& rankName, std::string& rankString,
                              int& rankValue) override;
    // The character does not fall asleep during a bonus level.
    bool isPlayingNormally() override { return false; }
    void addLevelObject(engine::Component* object) override;
    void removeLevelObject(engine::Component* object) override;
    void getProhibitedTooltips(std::set<std::string>&) override {}

    // IBonusGameLevel
    std::string getPotAttach() override { return getDataClass()->potAttach; }
    std::string getClickedTextAttach() override { return getDataClass()->clickedTextAttach; }
    std::string getPotFx() override { return getDataClass()->potEffect; }
    std::string getNastyPotFx() override { return getDataClass()->nastyPotEffect; }
    IGameLevel* asGameLevel() override { return this; }
    void fireClickScoreEvent(const engine::Vector2<float>& position) override;
    bool isInClickBounds(const engine::Vector2<float>& point) override;

    // What the states, the HUD and tests read.
    BonusLevelState* getCurrentState() const { return m_stateMachine.getState(); }
    void setState(BonusLevelState* state) { m_stateMachine.setState(state); }
    ILevelHost* getHost() const { return m_host; }
    BonusLevelThingySequence* getSequence() const { return m_sequence.get(); }
    float getClickedCount() const { return m_clickedCount; }
    float getFadeTarget() const { return m_fadeTarget; }
    float getMusicDelay() const { return m_musicDelay; }
    const std::string& getMusicName() const { return m_musicName; }
    bool isDarkened() const { return m_darkened; }
    size_t getLevelObjectCount() const { return m_levelObjects.size(); }

    LevelIntroState introState;
    LevelFadeInState fadeInState;
    BonusLevelReadySetGoState readySetGoState;
    BonusLevelPlayingState playingState;
    BonusLevelStatusState statusState;
    LevelFadeOutState fadeOutState;
    BonusLevelDoneState doneState;
    SelfDestructState selfDestructState;

private:
    // The fade value, the scene container's opacity and the level objects' opacities.
    void setFadeValue(float value);
    // One step of the fade toward the target, at most dt / "fadetime".
    void stepFade(float dt);
    // Every level object another holder still keeps takes the fade value; one only the level holds goes.
    void updateLevelObjects();
    void onSelfDestructTick(engine::UpdateContext* context);
    // Hides or shows an item of the level screen, its input with it; nothing for a name it lacks.
    void showItem(const std::string& name, bool shown);
    // The screen position of an item of the level screen; (0, 0) for a name it lacks.
    engine::Vector2<float> itemPosition(const std::string& name);
    void setDarkened(bool darkened);
    // At the point where level-wide announcements fire.
    void fireAnnouncement(const std::string& names);
    // With value 0 and no text; nothing for an empty list.
    void fireScoringEvents(const std::string& names, const engine::Vector2<float>& position);

    ILevelHost* m_host = nullptr;
    engine::Ref<GenericScreen> m_screen;
    float m_clickedCount = 0.0f;
    engine::Ref<TextItem> m_thingiesLeftText;
    float m_musicDelay = 0.0f;
    std::string m_musicName;
    float m_playTime = 0.0f;
    bool m_darkened = false;
    float m_fadeTarget = 0.0f;
    float m_fadeValue = 0.0f;
    uint64_t m_levelId = 0;
    std::vector<engine::Ref<engine::Component>> m_levelObjects;
    std::set<const void*> m_blockingSet;
    engine::Ref<BonusLevelThingySequence> m_sequence;
    // The level's hold on itself while it fades out after selfDestruct.
    engine::Ref<BonusLevel> m_selfHold;
    StaticStateMachine<BonusLevelState> m_stateMachine{this};
};

// GameMode: the current user's story or hero mode, kept in the user's key. It asks whether to continue a stored
// game, offers the chapter select, owns the running game while it plays, and keeps what outlives single games: the
// stored game's name, the chapter last played, the best building pictures, the world points and the chapter-select
// map.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "game/progression/IGameMode.h"
#include "tools/LayoutState.h"
#include "tools/RequiredLayouts.h"
#include "tools/StaticState.h"

#include <string>

class BuildingCompRegistry;
class VelmarisGameMgr;
class VelmarisMap;
class WorldPointRegistry;

class GameMode : public engine::Object,
                 public VelmarisPersistedClassInstance<GameModeClass>,
                 public IGameMode,
                 public sigslot::HasSlots {
public:
    class GameModeState : public StaticState<GameMode> {
    public:
        // Whether the request was taken.
        virtual bool onQuitRequest() { return false; }
        virtual void start() {}
        virtual const char* getName() const = 0;
    };
    class GameModeInitState : public GameModeState {
    public:
        void start() override;
        const char* getName() const override { return "ModeInit"; }
    };
    class GameModeCheckNewGameState : public LayoutState<GameModeState> {
    public:
        void enter() override;
        void onAction(const std::string& action) override;
        void onLayoutDone() override;
        const char* getName() const override { return "CheckNewGame"; }

        GameModeState* next = nullptr;
    };
    class GameModeChapterSelectState : public GameModeState, public sigslot::HasSlots {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        const char* getName() const override { return "ChapterSelect"; }
        void onChapterSelected(const std::string& chapter);
        void onMapClosing();

        bool mapClosed = false;
        bool titleMenuShown = false;
    };
    class GameModePlayState : public GameModeState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool onQuitRequest() override;
        const char* getName() const override { return "ModePlay"; }

        engine::Ref<VelmarisGameMgr> game;
    };
    class GameModeKillState : public GameModeState {
    public:
        void enter() override;
        const char* getName() const override { return "ModeKill"; }
    };

    static constexpr const char* kAskNewGameLayout = layouts::kAskNewGame.file;
    static constexpr const char* kGameInstance = "currentgame";

    GameMode(GameModeClass* modeClass, engine::PersistKey* key);
    ~GameMode() override;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    void start();
    void update(float dt);
    bool onQuitRequest();
    // The chapter select is offered: two chapters reached on the map, or always.
    bool isChapterSelectOffered();
    void setState(GameModeState* state);
    GameModeState* getState() const { return m_machine.current; }
    VelmarisGameMgr* getGame() const { return playState.game.get(); }
    const std::string& getGamePersistName() const { return m_gamePersistName; }

    // IGameMode
    GameModeClass* getGameModeClass() override { return getDataClass(); }
    WorldPointRegistry* getWorldPoints() override { return m_worldPoints.get(); }
    void setLastChapterPlayed(const std::string& chapter) override;
    void newGame() override;
    void setAlwaysChapterSelect(bool on) override;
    void setChapterDescription(const std::string& text) override;
    VelmarisMap* getChapterSelectMap() override { return m_chapterSelectMap.get(); }
    BuildingCompRegistry* getBestBuildings() override { return m_bestBuildings.get(); }
    std::string getSelectedChapter() override { return m_selectedChapter; }
    void setContinuing(const std::string& chapter) override;
    bool isContinuing() const override { return m_continuing; }

    // The mode's states and operations in order, for logs and tests.
    sigslot::signal1<const std::string&> eventSignal;
    void relayEvent(const std::string& event) { eventSignal.emit(event); }

    GameModeInitState initState;
    GameModeCheckNewGameState checkNewGameState;
    GameModeChapterSelectState chapterSelectState;
    GameModePlayState playState;
    GameModeKillState killState;

private:
    // One write of the mode's key with its digest, as one save.
    void writeString(const std::string& name, const std::string& value);
    void writeInt(const std::string& name, int value);

    std::string m_gamePersistName;
    std::string m_selectedChapter;
    bool m_continuing = false;
    engine::Ref<BuildingCompRegistry> m_bestBuildings;
    engine::Ref<WorldPointRegistry> m_worldPoints;
    engine::Ref<VelmarisMap> m_chapterSelectMap;
    std::string m_lastChapterPlayed;
    std::string m_chapterDescription;
    bool m_alwaysChapterSelect = false;
    bool m_chapterChosenOnMap = false;
    StaticStateMachine<GameModeState> m_machine{this};
};

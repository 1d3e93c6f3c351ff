// The records of the application-level data classes: the application, the in-game manager, play
// modes, the debug manager, the mouse-cursor manager, sounds and game strings.
#pragma once

#include "data/DataClassRecord.h"
#include "data/IBaseDataItem.h"
#include "data/RecordFields.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// "appoptions": the application itself, read from the item "std". Texts stay as written.
class VelmarisAppClass : public DataClassRecord {
public:
    VelmarisAppClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisAppClass>& fields();
    int lowPriorityTargetFps;
    int targetFps;
    engine::Vector2<int> screenDimensions;
    std::string vendorName;
    std::string gameKey;
    std::string gameTitle;
    std::string appDataFolder;
    std::string sceneClass;
    std::string mainMenuLayout;
    std::string optionsMenuLayout;
    std::string userSelectLayout;
    std::string userDeleteLayout;
    std::string userEntryLayout;
    std::string loadingScreenLayout;
    std::string initialDataSet;
    std::string titleMusic;
    std::string highScoreMenuLayout;
    std::string buildName;
    std::string gameVersion;
    int gameBuild;
    bool allowDebugActions;
    std::string askNewGameLayout;
    std::string quitConfirmDialog;
    std::string windowOverlayLayout;
    std::string defaultDifficultyMode;
    // Mode name as written -> (hero game-manager class, zen game-manager class).
    std::map<std::string, std::pair<std::string, std::string>> difficultyModes;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "gameoptions": one running game's chapters, bonus levels, continues and screens.
class VelmarisGameMgrClass : public DataClassRecord {
public:
    VelmarisGameMgrClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisGameMgrClass>& fields();

    // A coin the game may throw at random.
    class randcoin : public engine::Object {
    public:
        std::string anim;
        int value = 0;
    };
    // One coin of the weighted table and the total weight up to and including it.
    struct RandomCoinEntry {
        engine::Ref<randcoin> coin;
        float totalWeight = 0.0f;
    };

    std::string dataSet;
    // Read with the class; the chapter keeps its own delays, so the game's states leave these alone.
    float preChapterDelay;
    float postChapterDelay;
    // Lower case, in play order.
    std::vector<std::string> chapterProgression;
    std::vector<std::string> bonusLevelProgression;
    bool autoPauseOnBlur;
    bool tooltipsAllowed;
    std::set<std::string> splatFiles;
    std::string hudClass;
    std::string mapClass;
    std::string journalClass;
    std::string growStarImage;
    std::string growStarEffect;
    std::string growStarSound;
    float growStarSpeedMult;
    // Score thresholds each awarding a continue; past the last the last step repeats.
    std::set<int> continueThresholds{10000};
    std::string inGameMenuMusic;
    std::string inGameMenuLayout;
    // Read with the class for the content's own bookkeeping; the running game does not use it.
    int totalWorldPointsAvailable;
    // The world points the map's share rebuilt counts against; the content's total above is checked against it.
    static constexpr int kWorldPointsCounted = 1000;
    std::string quitConfirmDialog;
    std::string endGameConfirmDialog;
    std::vector<RandomCoinEntry> randomCoins;
    float randomCoinsTotalWeight = 0.0f;
    std::vector<std::string> debugCellClasses;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "gamemode": a play mode (story, hero) and the game manager class of each difficulty mode.
class GameModeClass : public DataClassRecord {
public:
    GameModeClass() { fields().initialise(*this); }
    static const RecordTable<GameModeClass>& fields();

    // Difficulty mode -> game manager class, both as written.
    std::map<std::string, std::string> difficultyModes;
    std::string defaultDifficultyMode;
    bool timedMode;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "debugmanager": where the developer debug display goes.
class VelmarisDebugManagerClass : public DataClassRecord {
public:
    VelmarisDebugManagerClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisDebugManagerClass>& fields();

    // The scene layer the display is added to; empty: none.
    std::string sceneLayer;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// One cursor of the mouse-cursor manager.
struct MouseCursorDef {
    MouseCursorDef() { fields().initialise(*this); }
    static const RecordTable<MouseCursorDef>& fields();

    // A cursor among the program's resources; when not 0 it wins over the image.
    int resourceId;
    std::string hardwareCursorImage;
    engine::Color transparentColor;
    // Lower case; every one must be active for the cursor to show.
    std::vector<std::string> viewModes;
};

// "mousecursormgr": the cursors in document order; the manager shows the last one whose view modes
// are all active.
class MouseCursorMgrClass : public DataClassRecord {
public:
    static const RecordTable<MouseCursorMgrClass>& fields();
    std::vector<MouseCursorDef> cursors;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "sound": a named sound class without settings.
class VelmarisSoundClass : public DataClassRecord {
public:
    static const RecordTable<VelmarisSoundClass>& fields();
};

// "gamestring": a text of the game; an item, not a data class: it makes nothing.
class GameStringClass : public engine::Object, public IBaseDataItem, public IRecordFields {
public:
    static const RecordTable<GameStringClass>& fields();

    // "!!ERR:" and the string's own namespace and name when the element gives no text.
    std::string text;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

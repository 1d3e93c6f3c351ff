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
    int lowPriorityTargetFps = 10;
    int targetFps = 60;
    engine::Vector2<int> screenDimensions{800, 600};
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
    std::string gameVersion = "1.0";
    int gameBuild = 0;
    // Seconds of the title menu's fade as it shows and hides.
    float mainMenuFadeTime = 1.0f;
    bool allowDebugActions = false;
    std::string askNewGameLayout;
    std::string quitConfirmDialog;
    std::string windowOverlayLayout;
    std::string defaultDifficultyMode = "medium";
    // Mode name as written -> (hero game-manager class, zen game-manager class).
    std::map<std::string, std::pair<std::string, std::string>> difficultyModes;

    void writeFields(FieldWriter& out) const override;
};

// "gameoptions": one running game's chapters, bonus levels, continues and screens.
class VelmarisGameMgrClass : public DataClassRecord {
public:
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
    // Lower case, in play order.
    std::vector<std::string> chapterProgression;
    std::vector<std::string> bonusLevelProgression;
    bool autoPauseOnBlur = true;
    bool tooltipsAllowed = true;
    std::set<std::string> splatFiles;
    std::string hudClass = "std";
    std::string mapClass = "std";
    std::string journalClass = "std";
    std::string growStarImage;
    std::string growStarEffect;
    std::string growStarSound;
    float growStarSpeedMult = 5.0f;
    // Score thresholds each awarding a continue; past the last the last step repeats.
    std::set<int> continueThresholds{10000};
    std::string inGameMenuMusic;
    std::string inGameMenuLayout;
    std::string quitConfirmDialog;
    std::string endGameConfirmDialog;
    std::vector<RandomCoinEntry> randomCoins;
    float randomCoinsTotalWeight = 0.0f;
    std::vector<std::string> debugCellClasses;

    void writeFields(FieldWriter& out) const override;
};

// "gamemode": a play mode (story, hero) and the game manager class of each difficulty mode.
class GameModeClass : public DataClassRecord {
public:
    // Difficulty mode -> game manager class, both as written.
    std::map<std::string, std::string> difficultyModes;
    std::string defaultDifficultyMode = "medium";
    bool timedMode = false;

    void writeFields(FieldWriter& out) const override;
};

// "debugmanager": where the developer debug display goes.
class VelmarisDebugManagerClass : public DataClassRecord {
public:
    // The scene layer the display is added to; empty: none.
    std::string sceneLayer;

    void writeFields(FieldWriter& out) const override;
};

// One cursor of the mouse-cursor manager.
struct MouseCursorDef {
    // A cursor among the program's resources; when not 0 it wins over the image.
    int resourceId = 0;
    std::string hardwareCursorImage;
    engine::Color transparentColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Lower case; every one must be active for the cursor to show.
    std::vector<std::string> viewModes;
};

// "mousecursormgr": the cursors in document order; the manager shows the last one whose view modes
// are all active.
class MouseCursorMgrClass : public DataClassRecord {
public:
    std::vector<MouseCursorDef> cursors;

    void writeFields(FieldWriter& out) const override;
};

// "sound": a named sound class without settings.
class VelmarisSoundClass : public DataClassRecord {};

// "gamestring": a text of the game; an item, not a data class: it makes nothing.
class GameStringClass : public engine::Object, public IBaseDataItem, public IRecordFields {
public:
    // "!!ERR:" and the string's own namespace and name when the element gives no text.
    std::string text;

    void writeFields(FieldWriter& out) const override;
};

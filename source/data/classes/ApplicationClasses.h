// The records of the application-level data classes: the application, the in-game manager, play
// modes, the debug manager, the mouse-cursor manager, sounds and game strings.
#pragma once

#include "data/DataClassRecord.h"
#include "data/IBaseDataItem.h"
#include "data/RecordFields.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Vector2.h"

#include <map>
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
    bool allowDebugActions = false;
    std::string askNewGameLayout;
    std::string quitConfirmDialog;
    std::string windowOverlayLayout;
    std::string defaultDifficultyMode = "medium";
    // Mode name as written -> (hero game-manager class, zen game-manager class).
    std::map<std::string, std::pair<std::string, std::string>> difficultyModes;

    void writeFields(FieldWriter& out) const override;
};

class VelmarisGameMgrClass : public DataClassRecord {};
class GameModeClass : public DataClassRecord {};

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

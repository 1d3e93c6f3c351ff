// RequiredNames: every name the program's code looks up in its content, in one table, so that a
// new screen or class the code starts to need is added here and checked from then on.
#pragma once

#include <string>
#include <vector>

namespace contentlint {

enum class Need {
    // A data-set loader item of config/datasets.xml.
    DataSet,
    // A data item: owner is its element ("appoptions", "scene", ...), name the item.
    Item,
    // A key of the application class "std" that must not be empty.
    AppKey,
    // A region or a layer of the scene class the application names.
    SceneRegion,
    SceneLayer,
    // A font of the application theme.
    ThemeFont,
    // A sound of the application theme that the code plays by its own name.
    ThemeSound,
    // A component of a layout: owner names the layout (an application key, or a file when it
    // holds a '/').
    Component,
    // An action a waiting layout must offer (by a button, a key, its default or its cancel
    // action), so that the player can leave it.
    ExitAction,
    // A scoring event the code fires by its own name (checked once the content has a game class).
    ScoringEvent,
    // A screen file the code opens by its own name and no other table here or in tools/RequiredLayouts.h names:
    // name is the file. It counts as named for the check of unnamed screens (and loads with every screen file there).
    Screen,
};

struct Requirement {
    Need need;
    const char* owner;
    const char* name;
};

const std::vector<Requirement>& requiredNames();

// The layouts the program builds, each named by an application key or by a fixed file, and
// whether the program builds it with the theme (the loading screen is built before one exists).
struct LayoutUse {
    const char* owner;
    bool themed;
};

const std::vector<LayoutUse>& layoutUses();

// A layout that a waiting state of the running game opens and waits on until the player closes it.
// owner: a key of the game class ("gameoptions"), of every level class ("levelplaytip",
// "successpostlevellayout") or of every chapter class ("introlayout", "outrolayout"), or a fixed file
// (holding a '/'). Each action of required must be offered; Escape must fire one of
// escapeClosers ('|' between them; empty when any action closes the layout). Checked when the
// content has a game class, since no game runs without one.
struct WaitingLayout {
    const char* owner;
    std::vector<const char*> required;
    const char* escapeClosers;
};

const std::vector<WaitingLayout>& waitingLayouts();

} // namespace contentlint

// ContentLint: checks a content root the way the game will use it and collects one finding per
// fault, each naming its file and, where known, its line.
#pragma once

#include "devtools/contentlint/GemArms.h"
#include "devtools/contentlint/XmlOutline.h"
#include "engine/Ref.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class DataSet;
class IBaseDataItem;
class ScreenLayout;
class Theme;
class VelmarisAppClass;
class VelmarisChapterClass;

namespace contentlint {

// The content root's list of data sets, which every finding about a data set names.
inline constexpr const char* kDataSetList = "config/datasets.xml";

// ASCII lower case, as the game compares names.
std::string lower(const std::string& text);
// The kind of theme name ("image", "font", "sound", "color") a layout element's attribute holds; empty for
// attributes that name nothing in a theme (a colour written with commas is a value).
std::string layoutKind(const std::string& element, const std::string& attribute, const std::string& value);

// Every record of the set, with the levels the chapters hold in their private sets.
void forEachRecord(DataSet& set, const std::function<void(const std::string&, IBaseDataItem*)>& visit);
// A multi-line engine message as one line.
std::string oneLine(const std::string& text);
// "class / name" as the name alone.
std::string itemName(const std::string& key);
// The names of a list as the game reads them: split at commas, lower case, empty parts dropped.
std::vector<std::string> listNames(const std::string& list);

// The words of a comment by which a screen file under config/screens that nothing names says that it is kept so on
// purpose (followed by why): "<!-- contentlint: unnamed on purpose: ... -->".
inline constexpr const char* kUnnamedMarker = "contentlint: unnamed on purpose";
// A file's name as the game finds its file: "\" as "/", "." and empty parts left out, ASCII letters in lower case.
std::string comparableName(const std::string& name);
// Whether the text of a file holds kUnnamedMarker inside a comment.
bool marksUnnamedOnPurpose(const std::string& text);

struct Finding {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message", or "file: message" without a line.
    std::string text() const;
};

class ContentLint {
public:
    // walkFiles: also read every file under the current folder (off when the content is an archive).
    explicit ContentLint(bool walkFiles);
    ~ContentLint();

    // Runs every check on the content the engine reads; the engine must be a drawing tool engine.
    void run();
    const std::vector<Finding>& findings() const { return m_findings; }
    // What the run read, in words: "N text files, N data sets, N screen layouts, N levels" (no files for an archive).
    std::string checked() const;

private:
    // A name the data gives (its file and line) or the game asks for by itself.
    struct NameUse {
        std::string file;
        int line = 0;
        std::string name;
        bool byGame = false;
    };

    void add(const std::string& file, int line, const std::string& message);
    // Runs a reader or a check; an error it raises becomes a finding at the file and line the error names (file when
    // it names none, led by what), and the lint goes on. False when it raised one.
    bool guarded(const std::string& file, const std::string& what, const std::function<void()>& read);

    void checkTextFiles();
    void checkPaths(const std::string& file, const XmlOutline& outline);
    // Shipped content gives every bonus thingy its lifetime rather than leaning on the default.
    void checkThingyLifetimes(const std::string& file, const XmlOutline& outline);
    void readDataSetList();
    void loadDataSets();
    void readThemeNames();
    void checkItems();
    void checkScene(const VelmarisAppClass& app);
    void checkClassNames(const VelmarisAppClass& app);
    void checkLayouts(const VelmarisAppClass* app);
    // The file names a content file gives in its attributes (list entries apart), for checkUnnamedScreens.
    void collectScreenNames(const std::string& file, const XmlOutline& outline);
    // Every screen file under config/screens is named by a content file other than itself, a record's field or the
    // code's tables of the screens it opens, or says in a comment that it is unnamed on purpose.
    void checkUnnamedScreens();
    // Every layout the game requires (a data item's key, or a file the game names itself once a game class is there)
    // is there.
    void checkRequiredLayouts();
    // Every level a chapter plays and every bonus level a game or chapter plays names a screen layout that is there.
    void checkLevelLayouts();
    // escapeClosers: the actions of which Escape must fire one ('|' between them), empty for any.
    void checkLayout(const std::string& owner, const std::string& file, bool themed,
                     const std::vector<std::string>& components, const std::vector<std::string>& exits,
                     const std::string& escapeClosers = "");
    // The layouts the running game's waiting states open offer the ways out of them.
    void checkWaitingLayouts();
    void checkWaitingLayout(const std::string& owner, const std::string& file);
    // Every chapter that opens on journal pages names the backdrop drawn behind them; a backdrop named loads and
    // covers the window (width x height).
    void checkChapterBackdrops(int width, int height);
    void checkChapterBackdrop(const std::string& chapter, const std::string& file, int width, int height);
    void checkLayoutNames(const std::string& file, bool themed);
    // Every label of a button with a picture fits on the button's face (once per file).
    void checkButtonLabels(const std::string& file, ScreenLayout& layout);
    bool resolves(const std::string& kind, const std::string& name, bool themed);
    // The tooltip names a file's data gives, for checkTooltips once the data sets are loaded.
    void collectTooltipUses(const std::string& file, const XmlOutline& outline);
    // Every tooltip the data names, and (once the content defines tooltips) those the game asks for by name, is
    // defined with its words ("contentlayout") and a background set that exists.
    void checkTooltips();
    // The scoring events a file's data fires, for checkEffectNames once the data sets are loaded.
    void collectEffectUses(const std::string& file, const XmlOutline& outline);
    // The names in the file's attributes that `holdsNames` picks, each list read by `read`, appended to `uses`.
    static void collectNameUses(const std::string& file, const XmlOutline& outline,
                                bool (*holdsNames)(const std::string& element, const std::string& attribute),
                                std::vector<std::string> (*read)(const std::string& list), std::vector<NameUse>& uses);
    // Every scoring event the data fires and (once the content has a game) those the code fires by name is defined,
    // as a scoring event or a splat of the game's splat files.
    void checkEffectNames();
    // Every chapter has intro music and every level music for play and for its building stage; every music name a
    // chapter, level, bonus level, map or game gives is in the theme.
    void checkMusicNames();
    // Each game class gives the developer's random coins, as pictures or animations of the theme.
    void checkRandomCoins();
    // Every bonus level's building tier plays in every building: the game's bonus progression offers a bonus level
    // in any chapter.
    void checkBonusTiers();
    // Every message a character's animation sends ("animevent") is one the game listens for.
    void checkAnimationEvents();
    // Each game's "totalworldpointsavailable" is the most its chapters award, and the total the map counts against.
    void checkWorldPoints();
    // The most world points the chapter's levels award.
    int chapterWorldPoints(const VelmarisChapterClass& chapter);
    // No two levels of a chapter build the same building tier.
    void checkChapterTiers();
    // A chapter's levels, each with the building tier it names.
    std::vector<std::pair<std::string, std::string>> chapterLevelTiers(const VelmarisChapterClass& chapter);

    // An item of the loaded sets by element tag and name; null (after a finding) when none.
    template <typename T>
    T* findItem(const std::string& tag, const std::string& name, bool report);

    bool m_walkFiles;
    std::vector<Finding> m_findings;
    size_t m_textFiles = 0;
    size_t m_levels = 0;
    std::set<std::string> m_checkedPaths;
    std::set<std::string> m_waitingChecked;
    std::set<std::string> m_labelsChecked;
    // The layouts found missing, each told once.
    std::set<std::string> m_missingLayouts;
    // Every file under the root whose document is a screen layout.
    std::vector<std::string> m_screenFiles;
    // The screen files that say they are unnamed on purpose.
    std::set<std::string> m_unnamedOnPurpose;
    // Each name (comparableName) the files' attributes give, with the files that give it.
    std::map<std::string, std::set<std::string>> m_screenNamers;
    // The gems of every board and the classes they point by, gathered from all files.
    GemArmCheck m_gemArms;

    std::vector<NameUse> m_tooltipUses;
    bool m_definesTooltips = false;
    std::vector<NameUse> m_effectUses;
    std::vector<NameUse> m_animationEventUses;

    struct LoaderEntry {
        std::string name;
        int line = 0;
        std::vector<std::string> themes;
    };
    std::vector<LoaderEntry> m_loaders;
    std::vector<engine::Ref<DataSet>> m_sets;
    // Theme names by kind ("image", "font", "sound", "music", "color", "effect"), lower case.
    std::map<std::string, std::set<std::string>> m_themeNames;
    Theme* m_theme = nullptr;
};

} // namespace contentlint

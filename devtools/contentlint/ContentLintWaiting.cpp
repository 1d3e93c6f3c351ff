// ContentLint: the layouts the running game's waiting states open (the in-game menu, its dialogs, a level's play
// tip and outro, a chapter's intro and outro, the questions, the game-over screens) each offer the way out of
// their state; a chapter's opening pages have a backdrop drawn behind them.
#include "devtools/contentlint/ContentLint.h"

#include "data/DataSet.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "devtools/contentlint/BackdropCover.h"
#include "devtools/contentlint/RequiredNames.h"
#include "engine/Engine.h"
#include "tools/ScreenLayout.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace contentlint {

namespace {

// The largest side of the window the backdrops are drawn in: a size the data gives is bounded to it.
constexpr int kLargestWindow = 4096;

std::map<std::string, std::string> gameKeys(const VelmarisGameMgrClass& game) {
    return {
        {"ingamemenulayout", game.inGameMenuLayout},
        {"ingamequitconfirmdialog", game.quitConfirmDialog},
        {"endgameconfirmdialog", game.endGameConfirmDialog},
    };
}

// The layouts the waiting states open, by owner, of every level and chapter class.
struct ContentLayouts {
    std::map<std::string, std::vector<std::string>> byOwner;

    void add(const std::string& owner, const std::string& file) {
        if (!file.empty()) {
            byOwner[owner].push_back(file);
        }
    }
    // The classes of a set, with the levels the chapters of the set hold in their private sets.
    void collect(DataSet& set) {
        for (const DataSet::Entry& entry : set.getEntries()) {
            if (auto* const level = dynamic_cast<const GameLevelClass*>(entry.second.get())) {
                add("levelplaytip", level->levelPlayTip);
                add("successpostlevellayout", level->successPostLevelLayout);
            } else if (auto* const chapter = dynamic_cast<const VelmarisChapterClass*>(entry.second.get())) {
                add("introlayout", chapter->introLayout);
                add("outrolayout", chapter->outroLayout);
                if (chapter->privateDataSet) {
                    collect(*chapter->privateDataSet);
                }
            }
        }
    }
};

} // namespace

void ContentLint::checkWaitingLayouts() {
    std::vector<std::pair<std::string, const VelmarisGameMgrClass*>> games;
    ContentLayouts layouts;
    for (const engine::Ref<DataSet>& set : m_sets) {
        for (const DataSet::Entry& entry : set->getEntries()) {
            if (auto* const game = dynamic_cast<const VelmarisGameMgrClass*>(entry.second.get())) {
                games.emplace_back(entry.first, game);
            }
        }
        layouts.collect(*set);
    }
    if (games.empty()) {
        return;
    }
    for (const WaitingLayout& use : waitingLayouts()) {
        const std::string owner = use.owner;
        if (owner.find('/') != std::string::npos) {
            checkWaitingLayout(owner, owner);
        } else if (gameKeys(*games.front().second).count(owner)) {
            for (const auto& [item, game] : games) {
                const std::string file = gameKeys(*game).at(owner);
                if (!file.empty()) {
                    checkWaitingLayout(owner, file);
                }
            }
        } else {
            for (const std::string& file : layouts.byOwner[owner]) {
                checkWaitingLayout(owner, file);
            }
        }
    }
}

// A chapter opens its journal pages in the sky. Only the chapter's own "introbackgroundlayout" draws there when the
// chapter is the first of a game (a story continued, a chapter picked on the chapter select). The renderer never
// clears the frame, so where the backdrop leaves the window undrawn (none named, one that does not load and which
// the game goes on without, one with holes) the pages stand on whatever the screen showed last, smeared by their
// rollers.
void ContentLint::checkChapterBackdrops(int width, int height) {
    width = std::clamp(width, 1, kLargestWindow);
    height = std::clamp(height, 1, kLargestWindow);
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string& key, IBaseDataItem* item) {
            auto* const chapter = dynamic_cast<VelmarisChapterClass*>(item);
            if (!chapter) {
                return;
            }
            if (!chapter->introBackgroundLayout.empty()) {
                checkChapterBackdrop(itemName(key), chapter->introBackgroundLayout, width, height);
            } else if (!chapter->introJournalPages.empty()) {
                add(kDataSetList, 0,
                    "the chapter \"" + itemName(key) +
                        "\" opens on journal pages but names no \"introbackgroundlayout\": continued or picked on "
                        "the map, nothing draws the sky behind them");
            }
        });
    }
}

void ContentLint::checkChapterBackdrop(const std::string& chapter, const std::string& file, int width, int height) {
    const std::string named = "the chapter \"" + chapter + "\" names \"" + file + "\" for \"introbackgroundlayout\", ";
    if (!engine::gEngine->resourceExists(file)) {
        add(kDataSetList, 0, named + "which is missing: nothing draws the sky behind its opening pages");
        return;
    }
    checkLayoutNames(file, true);
    const engine::Ref<ScreenLayout> layout(new ScreenLayout());
    bool loaded = false;
    if (!guarded(file, named + "which does not load", [&] { loaded = layout->loadLayout(file, m_theme); })) {
        return;
    }
    if (!loaded) {
        const std::string& error = layout->getLoadError();
        add(kDataSetList, 0, named + "which does not load" + (error.empty() ? std::string() : ": " + oneLine(error)));
        return;
    }
    const Uncovered gaps = uncoveredPixels(*layout, width, height);
    if (gaps.pixels > 0) {
        add(kDataSetList, 0,
            named + "which leaves part of the window undrawn: " + std::to_string(gaps.pixels) + " of its " +
                std::to_string(width * height) + " pixels, within " + std::to_string(gaps.left) + "," +
                std::to_string(gaps.top) + " to " + std::to_string(gaps.right) + "," + std::to_string(gaps.bottom) +
                ", have no opaque pixel of it: there its opening pages stand on the last frame drawn");
    }
}

void ContentLint::checkWaitingLayout(const std::string& owner, const std::string& file) {
    // Levels and game classes share their layouts: one finding per layout and use.
    if (!m_waitingChecked.insert(owner + "\n" + file).second) {
        return;
    }
    for (const WaitingLayout& use : waitingLayouts()) {
        if (owner == use.owner) {
            checkLayout(owner, file, true, {}, std::vector<std::string>(use.required.begin(), use.required.end()),
                        use.escapeClosers);
        }
    }
}

} // namespace contentlint

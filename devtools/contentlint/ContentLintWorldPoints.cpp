// ContentLint: the world points and the building tiers of a chapter's levels. A game's "totalworldpointsavailable" is
// the most its chapters award and the total the map counts its share rebuilt against, so that a village rebuilt at its
// best shows 100 %. The chapter keeps one award a tier, so when two levels of a chapter build one tier the second's
// award replaces the first's: the game allows it, but our content gives every level a tier of its own.
#include "data/ClassNameOf.h"
#include "data/DataSet.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BuildingClasses.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "devtools/contentlint/ContentLint.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace contentlint {

namespace {

constexpr const char* kBonusEntry = "__bonus";

} // namespace

void ContentLint::checkWorldPoints() {
    std::vector<std::pair<std::string, const VelmarisGameMgrClass*>> games;
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string& key, IBaseDataItem* item) {
            if (auto* const game = dynamic_cast<VelmarisGameMgrClass*>(item)) {
                games.emplace_back(itemName(key), game);
            }
        });
    }
    for (const auto& [name, game] : games) {
        // A game class without chapters is only a base for others.
        if (game->chapterProgression.empty()) {
            continue;
        }
        int most = 0;
        for (const std::string& chapterName : game->chapterProgression) {
            if (const VelmarisChapterClass* chapter = findItem<VelmarisChapterClass>("chapter", chapterName, true)) {
                most += chapterWorldPoints(*chapter);
            }
        }
        const std::string what = "the game \"" + name + "\" gives \"totalworldpointsavailable\" " +
                                 std::to_string(game->totalWorldPointsAvailable);
        if (game->totalWorldPointsAvailable != most) {
            add(kDataSetList, 0, what + ", but its chapters award at most " + std::to_string(most) + " world points");
        }
        if (game->totalWorldPointsAvailable != VelmarisGameMgrClass::kWorldPointsCounted) {
            add(kDataSetList, 0,
                what + ", but the map counts the share rebuilt out of " +
                    std::to_string(VelmarisGameMgrClass::kWorldPointsCounted) + " world points");
        }
    }
}

// A chapter's levels in their order, each with the building tier it names (lower-cased, as the building keeps its
// tiers). Bonus levels build their statues, whichever chapter plays them, and are left out.
std::vector<std::pair<std::string, std::string>> ContentLint::chapterLevelTiers(const VelmarisChapterClass& chapter) {
    std::vector<std::pair<std::string, std::string>> tiers;
    for (const std::string& entry : chapter.levelProgression) {
        if (entry == kBonusEntry) {
            continue;
        }
        // The chapter finds its levels in its own set first, as the game does.
        const std::string key = classNameOf<GameLevelClass>() + " / " + entry;
        DataSet* const own = chapter.privateDataSet.get();
        const GameLevelClass* const level = own && own->holds(key)
                                                ? dynamic_cast<GameLevelClass*>(own->findItem(key))
                                                : findItem<GameLevelClass>("gamelevel", entry, false);
        if (level) {
            tiers.emplace_back(entry, lower(level->buildingTierName));
        }
    }
    return tiers;
}

// Each level pays the points of the rank it reached under its building tier's name, and the chapter keeps one value
// per name: every tier its levels build counts once, at its best rank. Bonus levels pay none.
int ContentLint::chapterWorldPoints(const VelmarisChapterClass& chapter) {
    if (chapter.buildingScript.empty()) {
        return 0;
    }
    const VelmarisBuildingClass* const building =
        findItem<VelmarisBuildingClass>("buildingscript", chapter.buildingScript, true);
    if (!building) {
        return 0;
    }
    std::set<std::string> tiers;
    for (const auto& level : chapterLevelTiers(chapter)) {
        tiers.insert(level.second);
    }
    int points = 0;
    for (const std::string& tier : tiers) {
        if (const auto found = building->tiers.find(tier); found != building->tiers.end()) {
            points += found->second->worldPoints;
        }
    }
    return points;
}

void ContentLint::checkChapterTiers() {
    std::vector<std::pair<std::string, const VelmarisChapterClass*>> chapters;
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string& key, IBaseDataItem* item) {
            if (auto* const chapter = dynamic_cast<VelmarisChapterClass*>(item)) {
                chapters.emplace_back(itemName(key), chapter);
            }
        });
    }
    for (const auto& [name, chapter] : chapters) {
        std::map<std::string, std::string> builtBy;
        for (const auto& [level, tier] : chapterLevelTiers(*chapter)) {
            const auto [first, added] = builtBy.emplace(tier, level);
            if (!added) {
                add(kDataSetList, 0,
                    "the levels \"" + first->second + "\" and \"" + level + "\" of the chapter \"" + name +
                        "\" both build the tier \"" + tier +
                        "\", against our content's rule of a tier for each level (content/README.md says what the "
                        "second's award does)");
            }
        }
    }
}

} // namespace contentlint

// ContentLint: the names the game plays by: every scoring event the code or the data fires exists, every track of
// music a chapter, level, map or game names resolves (a chapter's intro and a level's play and building stage have
// one), the developer's random coins are pictures of the theme, and every bonus level's building tier plays in every
// building.
#include "data/DataSet.h"
#include "data/MessageMap.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/BuildingClasses.h"
#include "data/classes/HudInstrumentClasses.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "devtools/contentlint/ContentLint.h"
#include "devtools/contentlint/RequiredNames.h"
#include "engine/Engine.h"
#include "tools/SplatFactory.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace contentlint {

namespace {

// The attributes whose value lists scoring events the game fires (a comma list, as the game splits it).
const std::set<std::string>& eventAttributes() {
    // Built once on the first call and shared by every later one; the names compare letter for
    // letter with the attribute, so only an attribute spelled exactly this way, in lower case,
    // counts as naming scoring events.
    static const std::set<std::string> names = {
        "scoreevent",
        "scoreevents",
        "finalscoreevent",
        "medalscoreevent",
        "failscoreevent",
        "clickscoreevent",
        "oncellclickscoreevent",
        "oncellclickscoreeventmeterfull",
        "starscoreevent",
        "overflowstarscoreevent",
        "popfrompotscoreevent",
        "pathendscoreevent",
        "perfectsplat",
        "tallysplat",
        "continuesplat",
        "jackpotsplat",
        "startclickfrenzysplat",
        "countdownevent",
        "supercountdownevent",
        "countdownstarevent",
        "explodeevent",
        "killevent",
        "scoreeventsonscoremult",
        "scoreeventsonscorenormal",
        "scoreeventsonscoremultreenable",
        "scoreeventsonscorenormalunenable",
    };
    return names;
}

// The filter collectEffectUses hands to collectNameUses: "splat" counts only on a "tagevent" and
// "name" only on a "subevent", so the same attributes on any other element are not read as events.
bool namesEvents(const std::string& element, const std::string& attribute) {
    // A tag event's splat and a scoring event's sub-event are fired as scoring events too.
    return eventAttributes().count(attribute) > 0 || (attribute == "splat" && element == "tagevent") ||
           (attribute == "name" && element == "subevent");
}

// Whether a won bonus level's tier plays in the building: one of its tiers, or a bonus tier whose statue tiers (one
// for each statue the building raises) it has. Any other makes the building's sequence end the game.
bool playsIn(const VelmarisBuildingClass& building, const std::string& tier) {
    // How many statue tiers to check: for a bonus tier with maxBonusStatues 3, indexes 0, 1 and 2
    // are remapped and each must be a tier; with maxBonusStatues 0 the max still checks index 0; a
    // tier outside bonusTierNames is checked once, at index 0.
    const int statues = building.bonusTierNames.count(tier) ? std::max(building.maxBonusStatues, 1) : 1;
    for (int i = 0; i < statues; ++i) {
        // One missing remapped tier is enough for the tier not to play in this building.
        if (!building.tiers.count(building.remapTierName(tier, i))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Every record of the loaded sets, with the levels the chapters hold in their private sets.
void forEachRecord(DataSet& set, const std::function<void(const std::string&, IBaseDataItem*)>& visit) {
    // Visits the chapter before its private set, so a chapter's levels follow it in the visit
    // order, and they reach every check that walks the sets through this function.
    for (const DataSet::Entry& entry : set.getEntries()) {
        visit(entry.first, entry.second.get());
        if (auto* const chapter = dynamic_cast<VelmarisChapterClass*>(entry.second.get())) {
            if (chapter->privateDataSet) {
                forEachRecord(*chapter->privateDataSet, visit);
            }
        }
    }
}

// "class / name" as the name alone.
std::string itemName(const std::string& key) {
    // The last " / " wins: "a / b / c" gives "c"; a key with no separator comes back whole.
    const size_t slash = key.rfind(" / ");
    return slash == std::string::npos ? key : key.substr(slash + 3);
}

std::vector<std::string> listNames(const std::string& list) {
    std::vector<std::string> names;
    std::string item;
    // Runs one step past the end so the last item is flushed without a trailing comma: "A,,b"
    // gives "a" and "b"; spaces stay, so "a, b" gives "a" and " b"; an empty list gives none.
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ',') {
            if (!item.empty()) {
                names.push_back(item);
            }
            item.clear();
        } else {
            item += static_cast<char>(std::tolower(static_cast<unsigned char>(list[i])));
        }
    }
    return names;
}

void ContentLint::collectNameUses(const std::string& file, const XmlOutline& outline,
                                  bool (*holdsNames)(const std::string& element, const std::string& attribute),
                                  std::vector<std::string> (*read)(const std::string& list),
                                  std::vector<NameUse>& uses) {
    // Every name read from a matching attribute becomes a use at its element's line with byGame
    // false; duplicates are kept, and the checks that read the uses drop them by name.
    for (const XmlElement& element : outline.elements) {
        for (const auto& [key, value] : element.attributes) {
            if (!holdsNames(element.name, key)) {
                continue;
            }
            for (const std::string& name : read(value)) {
                uses.push_back({file, element.line, name});
            }
        }
    }
}

void ContentLint::collectEffectUses(const std::string& file, const XmlOutline& outline) {
    collectNameUses(file, outline, namesEvents, listNames, m_effectUses);
}

void ContentLint::checkEffectNames() {
    // A copy, so the names the game fires, added below, never join m_effectUses.
    std::vector<NameUse> uses = m_effectUses;
    bool hasGame = false;
    // One factory takes the definitions of every game's splat files, so a splat defined in any
    // game's file satisfies a name used anywhere.
    engine::Ref<SplatFactory> splats(new SplatFactory());
    // Games that share a splat file read it once, and a fault in it is told once.
    std::set<std::string> splatFiles;
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string&, IBaseDataItem* item) {
            if (auto* const game = dynamic_cast<VelmarisGameMgrClass*>(item)) {
                hasGame = true;
                for (const std::string& file : game->splatFiles) {
                    if (!splatFiles.insert(file).second) {
                        continue;
                    }
                    bool loaded = false;
                    // guarded returns false when the load raised an error it already turned into a
                    // finding; the second finding is only for a load that returns false without
                    // raising one.
                    if (guarded(file, "the splat file does not load", [&] { loaded = splats->load(file); }) &&
                        !loaded) {
                        add(file, 0, "the splat file does not load");
                    }
                }
            }
        });
    }
    // The names the code fires matter once there is a game to fire them.
    if (hasGame) {
        for (const Requirement& row : requiredNames()) {
            if (row.need == Need::ScoringEvent) {
                uses.push_back({kDataSetList, 0, row.name, true});
            }
        }
    }
    // Each name is checked once: a missing event named in three files gives one finding, at the
    // first use in collection order, with the data's uses ahead of the game's.
    std::set<std::string> checked;
    for (const NameUse& use : uses) {
        if (!checked.insert(use.name).second || splats->findDefinition(use.name) ||
            findItem<VelmarisScoringEventClass>("scoringevent", use.name, false)) {
            continue;
        }
        add(use.file, use.line,
            "the scoring event \"" + use.name + "\" is " + (use.byGame ? "fired by the game" : "named here") +
                " but neither a scoring event nor a splat defines it");
    }
}

void ContentLint::checkAnimationEvents() {
    const std::vector<std::string>& handled = messages::handled();
    for (const NameUse& use : m_animationEventUses) {
        // Messages match letter for letter, as the game's message map compares them.
        if (std::find(handled.begin(), handled.end(), use.name) == handled.end()) {
            add(use.file, use.line,
                "the animation sends the message \"" + use.name + "\", which nothing in the game handles");
        }
    }
}

void ContentLint::checkMusicNames() {
    // needed decides whether an empty name is a finding; a given name is matched in lower case. If
    // the theme gave no music, operator[] makes an empty set, and then every named track is
    // reported.
    const auto check = [&](const std::string& owner, const std::string& key, const std::string& music, bool needed) {
        if (music.empty()) {
            if (needed) {
                add(kDataSetList, 0, owner + " names no \"" + key + "\": it plays in silence");
            }
        } else if (!m_themeNames["music"].count(lower(music))) {
            add(kDataSetList, 0,
                owner + " names the music \"" + music + "\" for \"" + key + "\", which the theme lacks");
        }
    };
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string& key, IBaseDataItem* item) {
            const std::string name = itemName(key);
            // Each record is checked under the first of these classes it casts to; a chapter's
            // intro music and a level's play and building music are required, the rest only
            // checked when given.
            if (auto* const chapter = dynamic_cast<VelmarisChapterClass*>(item)) {
                check("the chapter \"" + name + "\"", "intromusic", chapter->introMusic, true);
                check("the chapter \"" + name + "\"", "outromusic", chapter->outroMusic, false);
            } else if (auto* const level = dynamic_cast<GameLevelClass*>(item)) {
                check("the level \"" + name + "\"", "music", level->music, true);
                check("the level \"" + name + "\"", "buildingmusic", level->buildingMusic, true);
                check("the level \"" + name + "\"", "hurryupmusic", level->hurryUpMusic, false);
            } else if (auto* const bonus = dynamic_cast<BonusLevelClass*>(item)) {
                check("the bonus level \"" + name + "\"", "music", bonus->music, false);
            } else if (auto* const map = dynamic_cast<VelmarisMapClass*>(item)) {
                check("the map \"" + name + "\"", "music", map->music, false);
            } else if (auto* const game = dynamic_cast<VelmarisGameMgrClass*>(item)) {
                check("the game \"" + name + "\"", "ingamemenumusic", game->inGameMenuMusic, false);
            }
        });
    }
}

void ContentLint::checkRandomCoins() {
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string& key, IBaseDataItem* item) {
            auto* const game = dynamic_cast<VelmarisGameMgrClass*>(item);
            if (!game) {
                return;
            }
            const std::string what = "the game \"" + itemName(key) + "\"";
            // An empty list is one finding; a list that holds entries is checked entry by entry
            // below.
            if (game->randomCoins.empty()) {
                add(kDataSetList, 0,
                    what + " has no \"randomcoins\": the developer's key that fills the scale throws none");
            }
            for (const VelmarisGameMgrClass::RandomCoinEntry& entry : game->randomCoins) {
                // Entries without a coin are skipped; a coin's anim must resolve as an "image"
                // name in the theme.
                if (entry.coin && !resolves("image", entry.coin->anim, true)) {
                    add(kDataSetList, 0,
                        what + " throws the random coin \"" + entry.coin->anim +
                            "\", which is no picture or animation of the theme");
                }
            }
        });
    }
}

void ContentLint::checkBonusTiers() {
    // All records are gathered first, so every bonus level meets every building whatever set or
    // order it came from.
    std::vector<std::pair<std::string, const VelmarisBuildingClass*>> buildings;
    std::vector<std::pair<std::string, const BonusLevelClass*>> bonusLevels;
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string& key, IBaseDataItem* item) {
            if (auto* const building = dynamic_cast<VelmarisBuildingClass*>(item)) {
                buildings.emplace_back(itemName(key), building);
            } else if (auto* const bonus = dynamic_cast<BonusLevelClass*>(item)) {
                bonusLevels.emplace_back(itemName(key), bonus);
            }
        });
    }
    for (const auto& [name, bonus] : bonusLevels) {
        // The tier is lowered before playsIn looks it up in the building's sets.
        const std::string tier = lower(bonus->buildingTier);
        for (const auto& [buildingName, building] : buildings) {
            // A bonus level with no tier is never checked; otherwise each building it cannot play
            // in is its own finding, so one bonus level can yield one finding per building.
            if (!tier.empty() && !playsIn(*building, tier)) {
                add(kDataSetList, 0,
                    "the bonus level \"" + name + "\" raises the building tier \"" + tier +
                        "\", which the building \"" + buildingName +
                        "\" cannot play: won in that building's chapter, it ends the game");
            }
        }
    }
}

} // namespace contentlint

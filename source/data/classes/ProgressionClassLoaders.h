// The class loaders of the building, chapter, journal and map data classes. Each registers its class's element grammar;
// the elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/ProgressionClasses.h"

#include <string>
#include <vector>

// "buildingscript". "component" elements join whichever component set is current: the building's own
// at the start and after each tier, a time tier's from its "timepct" on, a tier's phase while the
// phase element is open, a rank's while the rank is open, none after a phase or a rank closes.
class VelmarisBuildingClassLoader : public RecordLoader<VelmarisBuildingClass, VelmarisBuildingClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // The table's attributes; a building needs a layout.
    void readItemAttributes(const engine::Params& attributes) override;
    // Adds up the tiers' world points, then stores the building.
    bool endItem() override;

private:
    // A tier needs a name: the level names the tier it builds, so a nameless one could never be built.
    bool openTier(const engine::Params& attributes);
    bool closeTier();
    template <ComponentSet VelmarisBuildingTierClass::*Phase>
    bool openPhase(const engine::Params& attributes);
    bool closePhase();
    bool openRank(const engine::Params& attributes);
    // Every main component must be one of the rank's own components.
    bool closeRank();
    bool openTimePct(const engine::Params& attributes);
    bool openComponent(const engine::Params& attributes);
    bool openBonusTier(const engine::Params& attributes);

    std::string m_tierName;
    std::string m_rankName;
    VelmarisBuildingTierClass* m_tier = nullptr;
    VelmarisBuildingTierRankClass* m_rank = nullptr;
    ComponentSet* m_currentSet = nullptr;
};

// "chapter". Its "gamelevel" and "bonuslevel" children are read by the loaders of those classes into
// the chapter's private set.
class VelmarisChapterClassLoader : public RecordLoader<VelmarisChapterClass, VelmarisChapterClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "baseclass", then the table's attributes over the current values. A derived chapter
    // shares its base's levels through a private set of its own, so that its inline levels never
    // land in the base's set.
    void readItemAttributes(const engine::Params& attributes) override;
    // Cuts the private set from the set being loaded, then stores the chapter.
    bool endItem() override;

private:
    bool openWreathTier(const engine::Params& attributes);
    // A nameless one is a data error: the statistic it would add has no name to be counted under.
    bool openAutoStat(const engine::Params& attributes);
    bool openGameLevel(const engine::Params& attributes);
    bool openBonusLevel(const engine::Params& attributes);
    // The private set, made by the first level child and named after its kind.
    DataSet* privateDataSet(const std::string& namePrefix);
};

// "mapclass"
class VelmarisMapClassLoader : public RecordLoader<VelmarisMapClass, VelmarisMapClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "baseclass", then the table's attributes over the current values. The figure's path
    // ("spline") must open, and the reveal time and the move speed must be above 0, since the map
    // divides by both.
    void readItemAttributes(const engine::Params& attributes) override;

private:
    // A keypoint without a name is dropped.
    bool openKeypoint(const engine::Params& attributes);
    bool openHideComponent(const engine::Params& attributes);
    bool openShowComponent(const engine::Params& attributes);
    bool openStatue(const engine::Params& attributes);
    bool openStatueRank(const engine::Params& attributes);
    // Gives each rank of the statue its position and the others as its siblings.
    bool closeStatue();
    // The file's spline path, else its linear path.
    engine::Ref<engine::Path> readPath(const std::string& file) const;

    // The attaches of the statue being read, in document order.
    std::vector<std::string> m_statueAttaches;
};

// ILevelHost: the chapter as the level it runs sees it. The level chooses the building's tier and rank through it,
// asks for the tier's ranks, darkens the building and drives its progress, and starts the building's sequence.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

namespace engine {
class Interface;
}

// One rank of a building tier as the level sees it. The building gives every rank the value 10; a normal level puts
// its coin threshold for the rank there, so a set of ranks comes out by value and, within one value, by name.
struct BuildingTierRank {
    std::string rankName;
    int32_t value = 10;
    std::string meterZone;
    std::string scoreEvent;
    int32_t worldPoints = 0;
    // The identifier of the tier the rank belongs to.
    std::string tierId;

    bool operator<(const BuildingTierRank& other) const {
        return std::tie(value, rankName) < std::tie(other.value, other.rankName);
    }
};

class ILevelHost {
public:
    virtual void setBuildingTier(const std::string& tier) = 0;
    // Replaces the set with the ranks of the building tier set last; empty for a tier the building lacks.
    virtual void getTierRanks(std::set<BuildingTierRank>& ranks) = 0;
    // The building starts the tier set last at this rank (empty from a bonus level); without a tier it is fatal.
    virtual void setBuildingRank(const std::string& rank) = 0;
    // Named objects a level leaves with the chapter and finds again; not counted, a name replaces its older entry.
    virtual void registerObject(const std::string& name, engine::Interface* object) = 0;
    // False, leaving object alone, when the name is not registered.
    virtual bool findObject(const std::string& name, engine::Interface*& object) = 0;
    // Passed on to the building unchanged.
    virtual void setBuildingDarkness(float darkness, bool keepFloor, bool keepCeiling) = 0;
    // The building's progress through its tier, 0 to 1.
    virtual void setBuildProgress(float fraction) = 0;
    // The building shows all of itself over that many seconds.
    virtual void completeBuild(float seconds) = 0;
    // The building goes to its idle state, where it waits for the level before it runs the tier.
    virtual void startBuildingSequence() = 0;
    // A picture of the building as the rank finishes it, kept with the value in the chapter's stores.
    virtual void recordBuildingComposite(const std::string& tier, const std::string& rank, int value) = 0;

protected:
    ILevelHost() = default;
    ILevelHost(const ILevelHost&) = default;
    ILevelHost& operator=(const ILevelHost&) = default;
    ~ILevelHost() = default;
};

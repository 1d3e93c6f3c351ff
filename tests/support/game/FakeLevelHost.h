// A recording stand-in for the chapter as its level sees it: every call in order as one line of text, the tier and
// rank chosen, the named objects, and the tier ranks a test hands it. A rank without a tier fails the test, as the
// chapter's fatal error would stop the game.
#pragma once

#include "game/level/ILevelHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakeLevelHost : public ILevelHost {
public:
    void setBuildingTier(const std::string& tier) override {
        calls.push_back("setBuildingTier " + tier);
        buildingTier = tier;
    }
    void getTierRanks(std::set<BuildingTierRank>& out) override {
        calls.push_back("getTierRanks");
        out = ranks;
    }
    void setBuildingRank(const std::string& rank) override {
        calls.push_back("setBuildingRank " + rank);
        if (buildingTier.empty()) {
            ADD_FAILURE() << "a building rank without a building tier";
        }
        buildingRank = rank;
    }
    void registerObject(const std::string& name, engine::Interface* object) override {
        calls.push_back("registerObject " + name);
        objects[name] = object;
    }
    bool findObject(const std::string& name, engine::Interface*& object) override {
        calls.push_back("findObject " + name);
        const auto found = objects.find(name);
        if (found == objects.end()) {
            return false;
        }
        object = found->second;
        return true;
    }
    void setBuildingDarkness(float darkness, bool keepFloor, bool keepCeiling) override {
        calls.push_back("setBuildingDarkness " + number(darkness) + (keepFloor ? " floor" : "") +
                        (keepCeiling ? " ceiling" : ""));
    }
    void setBuildProgress(float fraction) override { calls.push_back("setBuildProgress " + number(fraction)); }
    void completeBuild(float seconds) override { calls.push_back("completeBuild " + number(seconds)); }
    void startBuildingSequence() override { calls.push_back("startBuildingSequence"); }
    void recordBuildingComposite(const std::string& tier, const std::string& rank, int value) override {
        calls.push_back("recordBuildingComposite " + tier + " " + rank + " " + std::to_string(value));
    }

    std::vector<std::string> calls;
    std::string buildingTier;
    std::string buildingRank;
    std::map<std::string, engine::Interface*> objects;
    std::set<BuildingTierRank> ranks;

private:
    static std::string number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }
};

} // namespace testsupport

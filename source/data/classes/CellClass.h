// CellClass: the record of a kind of cell (its turning, falling, lifetime, effects, sounds, rewards per energy
// colour and image layers), with its weighted item lists, energize entries and sound events.
#pragma once

#include "data/DataClassRecord.h"
#include "data/classes/CellImageLayerDesc.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/RandomRange.h"
#include "engine/Ref.h"

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A named item of a random-item list, with every attribute of the element that made it.
class CellWeightedItem : public engine::Object {
public:
    std::string name;
    engine::Params attributes;
};

// Named items with cumulative weights, in the order added: each pair holds the running total up to its item.
struct WeightedItemList {
    std::vector<std::pair<engine::Ref<CellWeightedItem>, float>> items;
    float totalWeight = 0.0f;

    void add(CellWeightedItem* item, float weight);
};

// The energize entry of one colour: what a cell of that energy colour shows and gives when it pops.
struct CellEffectEntry {
    std::set<std::string> explodeFx;
    std::string reward;
    std::string extraReward;
    std::string switchToOnPop;
    WeightedItemList randomItems;
    engine::Params attributes;
};

// One sound of an event: the theme sound, its volume and a pitch range drawn anew each time it plays.
class CellSoundEvent : public engine::Object {
public:
    engine::RandomRange pitch{1.0f, 1.0f};
    float volume = 1.0f;
    std::string sound;
};

class CellClass : public DataClassRecord {
public:
    using WeightedItem = CellWeightedItem;

    std::string type;
    float fastRotateSpeed = 4.0f * kPi;
    float rotateSpeed = 2.0f * kPi;
    bool canHostPaths = false;
    bool pathVisible = true;
    std::string explicitPathId = "invalid";
    std::string explicitPathClass = "normal";
    bool indestructable = false;
    bool noRotate = false;
    int endpointRank = 0;
    std::string cloneSpawn;
    bool scaleUnderPathOnMouseOver = true;
    bool scaleOverPathOnMouseOver = true;
    engine::RandomRange timeBombTimeRange{0.1f, 0.1f};
    std::string explodeFx = "regCellPop";
    std::string unlockProcessor = "default";
    std::string previewPathImageClass = "preview";
    std::string sparklePathImageClass = "sparkle";
    std::set<std::string> gameStats;
    bool cellSwitchAllowed = false;
    bool advancesPathMeter = true;
    bool limitPathIds = true;
    bool notifyMouseCursorMgr = true;
    bool countInPathLength = true;
    bool canMedusaZap = true;
    engine::Params classAttributes;
    WeightedItemList randomItems;
    CellLayerOrder layerOrder;
    CellLayerDescs layerDescs;
    // Sounds by event name. "soundloop" elements share the table, so a loop is found under its loop name.
    std::map<std::string, std::list<engine::Ref<CellSoundEvent>>> soundTable;
    std::set<std::string> spawnAvoidClasses;
    std::set<std::string> pathTags;
    std::string midasSpawnEvent;
    std::string midasPopEvent;
    std::string tooltip;
    bool canFall = true;
    std::string switchFx = "bonusFx";
    engine::RandomRange fallStartSpeed{48.0f, 72.0f};
    engine::RandomRange fallAccel{720.0f, 1080.0f};
    bool minotaurCrushable = true;
    engine::RandomRange lifetime{63072000.0f, 63072000.0f};
    std::string frenzyReward = "frenzyreward";
    std::string switchToOnPop;
    std::map<std::string, CellEffectEntry> energizeMap;

    // The sounds of an event or loop name; null when the class has none.
    const std::list<engine::Ref<CellSoundEvent>>* findSounds(const std::string& name) const;
    // The energize entry of a colour; null when the class has none.
    const CellEffectEntry* findEnergizeEntry(const std::string& colour) const;

    void writeFields(FieldWriter& out) const override;

    static constexpr float kPi = 3.14159265f;
};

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
struct CellWeightedItem {
    std::string name;
    engine::Params attributes;
};

// Named items with cumulative weights, in the order added: each pair holds the running total up to its item.
struct WeightedItemList {
    std::vector<std::pair<CellWeightedItem, float>> items;
    float totalWeight = 0.0f;

    void add(CellWeightedItem item, float weight);
};

// The energize entry of one colour: what a cell of that energy colour shows and gives when it pops.
struct CellEffectEntry {
    static const RecordTable<CellEffectEntry>& fields();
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
    CellSoundEvent() { fields().initialise(*this); }
    static const RecordTable<CellSoundEvent>& fields();
    engine::RandomRange pitch;
    float volume;
    std::string sound;
};

class CellClass : public DataClassRecord {
public:
    using WeightedItem = CellWeightedItem;

    CellClass() { fields().initialise(*this); }
    static const RecordTable<CellClass>& fields();
    // The attributes of an "energizeparms" element: the entry's own and every key the game reads from the
    // class's or a colour's attributes.
    static const FieldTable& energizeAttributes();

    std::string type;
    float fastRotateSpeed;
    float rotateSpeed;
    bool canHostPaths;
    bool pathVisible;
    std::string explicitPathId;
    std::string explicitPathClass;
    bool indestructable;
    bool noRotate;
    int endpointRank;
    std::string cloneSpawn;
    bool scaleUnderPathOnMouseOver;
    bool scaleOverPathOnMouseOver;
    engine::RandomRange timeBombTimeRange;
    std::string explodeFx;
    std::string unlockProcessor;
    std::string previewPathImageClass;
    std::string sparklePathImageClass;
    std::set<std::string> gameStats;
    bool cellSwitchAllowed;
    bool advancesPathMeter;
    bool limitPathIds;
    std::string betaNotifyTag;
    bool notifyMouseCursorMgr;
    bool countInPathLength;
    bool canMedusaZap;
    engine::Params classAttributes;
    WeightedItemList randomItems;
    CellLayers layers;
    // Sounds by event name. "soundloop" elements share the table, so a loop is found under its loop name.
    std::map<std::string, std::list<engine::Ref<CellSoundEvent>>> soundTable;
    std::set<std::string> spawnAvoidClasses;
    std::set<std::string> pathTags;
    std::string midasSpawnEvent;
    std::string midasPopEvent;
    std::string tooltip;
    bool canFall;
    std::string switchFx;
    engine::RandomRange fallStartSpeed;
    engine::RandomRange fallAccel;
    bool minotaurCrushable;
    engine::RandomRange lifetime;
    std::string frenzyReward;
    std::string switchToOnPop;
    std::map<std::string, CellEffectEntry> energizeMap;

    // The sounds of an event or loop name; null when the class has none.
    const std::list<engine::Ref<CellSoundEvent>>* findSounds(const std::string& name) const;
    // The energize entry of a colour; null when the class has none.
    const CellEffectEntry* findEnergizeEntry(const std::string& colour) const;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }

    static constexpr float kPi = 3.14159265f;
};

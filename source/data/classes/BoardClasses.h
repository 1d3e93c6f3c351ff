// The records of the board's data classes: the board layout, cell kinds, path kinds, path images and
// unlock processors (the spawning and path-id pools are parameter sequences).
#pragma once

#include "data/DataClassRecord.h"
#include "data/Direction.h"
#include "data/classes/CellClass.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/RandomRange.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The attributes of one "pot" element: what kind of pot stands at a grid place and its first cell.
// Pure data, copied by value into span classes and layout entries.
class PotClass : public engine::Object, public IBaseDataItem, public IRecordFields {
public:
    enum class Kind { Hole, Side, Normal, Dead };

    PotClass() { fields().initialise(*this); }
    static const RecordTable<PotClass>& fields();
    std::string sourcePool;
    std::string initialCellClass;
    std::string initialPathClass;
    std::string initialPathId;
    std::string spawningPool;
    std::string sidePotPathId;
    bool sidePot;
    std::string overlayImage;
    bool stayEmpty;
    bool solid;
    float tooltipDelay;
    std::string tooltip;
    std::set<std::string> spawnTags;

    // A new pot's attributes over its defaults: a pot never inherits.
    void read(const engine::Params& attributes);
    // The kind of pot the pot factory makes: a side pot, else a normal pot unless it stays empty,
    // else a dead pot when it shows an image or spawns, else no pot at all.
    Kind getKind() const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// One named column of pot descriptions.
class VSpanClass : public engine::Object {
public:
    std::vector<PotClass> pots;
};

class GameboardClass;

// One layout entry: a single pot, or a span class placed downward from its position.
class VSpanInstance : public engine::Object {
public:
    std::string className;
    // Not counted, and only a note of where the entry was read: the board looks the span class up in
    // the record it is built from.
    GameboardClass* board = nullptr;
    PotClass pot;
    bool single = false;
    engine::Vector2<int> position{-500, -500};
};

// A board's layout read into grid places, as the board builds itself from it.
struct BoardGrid {
    struct Place {
        int column = 0;
        int row = 0;
        const PotClass* pot = nullptr;
    };
    // The rectangle the layout's entries span (a span naming no class still counts at its position); wide enough
    // for any values a record may hold.
    int64_t lowColumn = 0;
    int64_t highColumn = -1;
    int64_t lowRow = 0;
    int64_t highRow = -1;
    // The pots the board makes, in the order it makes them. A pot takes its place from one made there before; a hole
    // (PotClass::Kind::Hole) makes no pot and leaves the place as it was.
    std::vector<Place> pots;

    int64_t columns() const { return highColumn - lowColumn + 1; }
    int64_t rows() const { return highRow - lowRow + 1; }
};

// "board": a hexagonal grid of pots, column x and row y, odd columns half a pot lower.
class GameboardClass : public DataClassRecord {
public:
    // The grid holds at most this many places each way.
    static constexpr int kMaxPlaces = 64;
    // No place lies farther from 0 either way: the board's search for its lowest and highest places starts there.
    static constexpr int kFarthestPlace = 10000;
    // The largest pot, in pixels each way.
    static constexpr int kMaxPotSize = 1024;

    static const RecordTable<GameboardClass>& fields();
    engine::Vector2<int> potSize{48, 56};
    std::map<std::string, std::string> spawningPools;
    std::map<std::string, std::string> pathIdPools;
    std::vector<engine::Ref<VSpanInstance>> layout;
    std::map<std::string, engine::Ref<VSpanClass>> spanClasses;
    engine::Vector2<int> offset{0, 0};

    // The layout read into grid places, the one reading the board and the developer tools share: spans stacked
    // downward from their position, later entries over earlier ones. Span classes are looked up in this record; a
    // span naming none places nothing.
    BoardGrid readGrid() const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "pathclass": which path object a cell gets and which image class draws it.
class PathClass : public DataClassRecord {
public:
    PathClass() { fields().initialise(*this); }
    static const RecordTable<PathClass>& fields();
    std::string type;
    std::string pathImageClass;
    // Every attribute of the element over the base's.
    engine::Params params;
    int constEnergizeRank;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "pathimageclass": the images and effects of a path by side.
class PathImageClass : public DataClassRecord {
public:
    PathImageClass() { fields().initialise(*this); }
    static const RecordTable<PathImageClass>& fields();
    float overlayPriority;
    std::string energizeColour;
    engine::Params params;
    std::map<Direction, std::string> endpointFx;
    std::map<Direction, std::string> endpointImages;
    std::map<Direction, std::string> connectionImages;
    std::set<std::string> compatibleWith;
    std::string popFx;
    std::string clashFx;
    int energizeRank;

    // The same class, or either lists the other's name.
    bool isCompatibleWith(const PathImageClass& other) const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "unlockprocessor": timings, sounds, sparkles, comments and bonuses of unlocking completed paths.
class UnlockProcessorClass : public DataClassRecord {
public:
    UnlockProcessorClass() { fields().initialise(*this); }
    static const RecordTable<UnlockProcessorClass>& fields();
    class SparkleDesc : public engine::Object {
    public:
        SparkleDesc() { fields().initialise(*this); }
        static const RecordTable<SparkleDesc>& fields();
        std::string img;
        std::string fx;
        engine::RandomRange delay;
        engine::RandomRange speed;
        engine::RandomRange accel;
        engine::RandomRange accelDelay;
        engine::RandomRange maxSpeed;
        std::string fireSound;
    };
    struct WeightedSparkle {
        engine::Ref<SparkleDesc> sparkle;
        float cumulativeWeight = 0.0f;
    };
    // Path tag, as written, to the least number of counted tags.
    using Trigger = std::map<std::string, int>;
    struct ComboEmote {
        std::set<std::string> gameStats;
        std::string midasEvent;
        std::vector<Trigger> triggers;
    };
    struct TagEvent {
        std::set<std::string> tags;
        std::string splat;
        int points = 0;
    };

    float loopCompleteGraceTime;
    std::vector<WeightedSparkle> sparkles;
    float sparkleTotalWeight = 0.0f;
    float preRewardDelay;
    std::set<std::string> previewSounds;
    std::set<std::string> pathLockedInSounds;
    std::set<std::string> rewardSounds;
    std::set<std::string> pathGameStats;
    engine::RandomRange rewardDelayRange;
    // The element's own "endpointbonus" attribute, apart from the table its children fill.
    int endpointBonus;
    std::string tallySplat;
    std::string betaNotifyTag;
    std::string pathEndScoreEvent;
    std::vector<ComboEmote> comboEmotes;
    std::vector<TagEvent> tagEvents;
    std::map<int, std::string> lengthPopSounds;
    std::vector<int> endpointBonuses{0, 0};

    // The bonus of a network with that many distinct end cells: entry min(heads + 1, entries - 1).
    int getEndpointBonus(int heads) const;
    // The pop sound of a path that long: the greatest length not above it, else the smallest, else "pop".
    std::string getPopSound(int length) const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// Adds 1 to counts[name] for every name.
void countNames(std::map<std::string, int>& counts, const std::set<std::string>& names);
// Every tag the trigger names was counted at least its number of times.
bool checkNamedLimits(const std::map<std::string, int>& counts, const UnlockProcessorClass::Trigger& trigger);

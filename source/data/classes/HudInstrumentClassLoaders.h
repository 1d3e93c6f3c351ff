// The class loaders of the scoring-event and HUD data classes. Each registers its class's element
// grammar and reads the elements into the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/HudInstrumentClasses.h"

#include <set>
#include <string>
#include <vector>

// "clickfrenzymeter"
class ClickFrenzyMeterClassLoader : public RecordLoader<ClickFrenzyMeterClass, ClickFrenzyMeterClassLoader> {
public:
    using RecordLoader::RecordLoader;

    // The table's attributes; "minstarstoactivate" 0 to the star count.
    void readItemAttributes(const engine::Params& attributes) override;
};

// "scoringevent"
class VelmarisScoringEventClassLoader
    : public RecordLoader<VelmarisScoringEventClass, VelmarisScoringEventClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // The item's attributes; the entries of "sounds", "splats" and "fx" come before the elements'.
    void readItemAttributes(const engine::Params& attributes) override;
    // Refuses an event that reaches itself through sub-events at delay 0 (each would fire the next inside its own
    // fire, without end): a data error naming the cycle. Then stores the item.
    bool endItem() override;

private:
    // The zero-delay sub-event chain from event that leads back to the item being read, or empty.
    std::vector<std::string> findCycle(const VelmarisScoringEventClass& event, std::set<std::string>& visited);

    bool readMessage(const engine::Params& attributes);
    // An entry that names something joins entries.
    void readEntry(std::vector<ScoringEventEntry>& entries, const RecordTable<ScoringEventEntry>& fields,
                   const engine::Params& attributes);
    bool readSubEvent(const engine::Params& attributes);
    bool readSound(const engine::Params& attributes);
    bool readEffect(const engine::Params& attributes);
    bool readSplat(const engine::Params& attributes);
    bool readCoin(const engine::Params& attributes);
    bool readStar(const engine::Params& attributes);
};

// "coinscale"
class CoinScaleClassLoader : public RecordLoader<CoinScaleClass, CoinScaleClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "baseclass" (stacks included), the attributes over it, then "clearstacks".
    void readItemAttributes(const engine::Params& attributes) override;

private:
    // One stack, its defaults taken from the last stack held; every stack needs "layoutattach".
    bool readStack(const engine::Params& attributes);
};

// "gametimer"
class GameTimerClassLoader : public RecordLoader<GameTimerClass, GameTimerClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    void readItemAttributes(const engine::Params& attributes) override;

    // The default of a segment without "rotationmark" or "timealpha" counts up by 10 per segment
    // read in the process, across timer classes and data sets; tests start it again at 0.
    static void resetSegmentCounter();

private:
    bool readSegment(const engine::Params& attributes);
};

// "pathlengthmeterclass"
class PathLengthMeterClassLoader : public RecordLoader<PathLengthMeterClass, PathLengthMeterClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool readTier(const engine::Params& attributes);
    // Joins the tier whose element encloses it, the last one read.
    bool readLevel(const engine::Params& attributes);
};

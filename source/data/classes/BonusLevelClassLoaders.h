// The class loaders of the bonus level and its thingy sequence.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/BonusLevelClasses.h"

// "bonuslevel", at the top level of a file or inside a "chapter"
class BonusLevelClassLoader : public RecordLoader<BonusLevelClass, BonusLevelClassLoader> {
public:
    using RecordLoader::RecordLoader;

    // "baseclass" (a base that is not found is reported by the look-up), then the table's attributes
    // over the current values; the two sound lists add to the inherited sets.
    void readItemAttributes(const engine::Params& attributes) override;
};

// "bonuslevelsequence"
class BonusLevelThingySequenceClassLoader
    : public RecordLoader<BonusLevelThingySequenceClass, BonusLevelThingySequenceClassLoader> {
public:
    // Bounds a single event's times, so that one attribute cannot fill the schedule without end.
    static constexpr int kMaxTimesPerEvent = 1000;

    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

private:
    // One thingy kind, every attribute with its fixed default; a kind without a name is dropped.
    bool onThingyDef(const engine::Params& attributes);
    // One event at each of its distinct times; a "spline" file that cannot be opened is a data error.
    bool onThingyEvent(const engine::Params& attributes);
};

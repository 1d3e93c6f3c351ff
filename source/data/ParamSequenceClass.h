// ParamSequenceClass and its entries: a data class whose items hand out attribute dictionaries in
// turn (single sets, weighted random choices, selectors), with the two classes built on it.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/DataClassRecord.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/Ref.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

class ParamSequenceInstanceBase;

class ParamSequenceEntryBase : public engine::Object {
public:
    // The set this entry hands out now (null: nothing); it stays owned by the entry. Whatever a
    // draw must remember lives in the instance, so instances of one class draw independently.
    virtual engine::Params* next(ParamSequenceInstanceBase* instance) = 0;
};

// One parameter set, kept in the entry: what it hands out is only ever borrowed.
class ParamSequenceEntrySingle : public ParamSequenceEntryBase {
public:
    explicit ParamSequenceEntrySingle(engine::Params params) : m_params(std::move(params)) {}
    const engine::Params& getParams() const { return m_params; }
    engine::Params* next(ParamSequenceInstanceBase*) override { return &m_params; }

private:
    engine::Params m_params;
};

// A weighted choice among parameter sets: each entry keeps the total weight up to and including it.
class ParamSequenceRandom : public ParamSequenceEntryBase {
public:
    struct WeightedEntry {
        engine::Ref<engine::Params> params;
        float cumulativeWeight = 0.0f;
    };

    // A weight that is not a finite number above 0 is dropped with a log line; false then.
    bool addWeighted(engine::Params* params, float weight);
    const std::vector<WeightedEntry>& getEntries() const { return m_entries; }
    float getTotalWeight() const { return m_totalWeight; }

    // Null without entries; the only entry without drawing a number; otherwise one engine::rand()
    // draw of the calling thread's stream goes to pickAt.
    engine::Params* pick() const;
    // The first entry whose running total is not below randValue * 32769 / 2^30 * total (so the
    // earlier entry wins a tie); the last one should rounding leave the value above every total.
    engine::Params* pickAt(int randValue) const;
    engine::Params* next(ParamSequenceInstanceBase*) override { return pick(); }

private:
    std::vector<WeightedEntry> m_entries;
    float m_totalWeight = 0.0f;
};

// Parameter sets handed out one after the other.
class ParamSequenceSelector : public ParamSequenceEntryBase {
public:
    void addItem(engine::Params* params) { m_items.emplace_back(params); }
    const std::vector<engine::Ref<engine::Params>>& getItems() const { return m_items; }

    // Steps the instance's index for this selector first, so the first draw is the second item and
    // the first item follows the last.
    engine::Params* next(ParamSequenceInstanceBase* instance) override;

private:
    std::vector<engine::Ref<engine::Params>> m_items;
};

class ParamSequenceClass : public DataClassRecord {
public:
    // No attributes of its own: a path-id pool's element carries none.
    static const RecordTable<ParamSequenceClass>& fields();
    void addEntry(ParamSequenceEntryBase* entry);
    const std::vector<engine::Ref<ParamSequenceEntryBase>>& getEntries() const { return m_entries; }
    void writeFields(FieldWriter& out) const override;

private:
    std::vector<engine::Ref<ParamSequenceEntryBase>> m_entries;
};

// What cells a spawning pool produces.
class CellSpawningPoolClass : public ParamSequenceClass {
public:
    CellSpawningPoolClass() { fields().initialise(*this); }
    // Its attributes and defaults, described once.
    static const RecordTable<CellSpawningPoolClass>& fields();
    bool autoAdvanceOnLimited;
    int maxAdvance;

    void writeFields(FieldWriter& out) const override;
};

// What path shapes a path-id pool hands out.
class PathIDPoolClass : public ParamSequenceClass {};

// The draw cursor of one runtime pool: where it stands in its class's entries and which item each
// selector last gave it.
class ParamSequenceInstanceBase : public engine::Object {
public:
    explicit ParamSequenceInstanceBase(ParamSequenceClass* sequence) : m_sequence(sequence) {}

    // The entry at the cursor (back at the first after the last) gives the set; the cursor moves
    // one on. Null for an empty sequence or an entry that gives nothing.
    engine::Params* draw();

    ParamSequenceClass* getSequence() const { return m_sequence.get(); }
    size_t getPosition() const { return m_position; }
    // Puts the cursor back where a peek found it.
    void setPosition(size_t position) { m_position = position; }
    std::map<const ParamSequenceSelector*, unsigned> selectorIndex;

private:
    engine::Ref<ParamSequenceClass> m_sequence;
    size_t m_position = 0;
};

// The base of the runtime pools made from T.
template <typename T>
class ParamSequenceInstance : public VelmarisClassInstance<T>, public ParamSequenceInstanceBase {
protected:
    explicit ParamSequenceInstance(T* dataClass)
        : VelmarisClassInstance<T>(dataClass), ParamSequenceInstanceBase(dataClass) {}
};

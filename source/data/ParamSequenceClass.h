// ParamSequenceClass and its entries: a data class whose items hand out attribute dictionaries in
// turn (single sets, weighted random choices, selectors), with the two classes built on it.
#pragma once

#include "data/DataClassRecord.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/Ref.h"

#include <vector>

class ParamSequenceEntryBase : public engine::Object {};

// One parameter set.
class ParamSequenceEntrySingle : public ParamSequenceEntryBase {
public:
    explicit ParamSequenceEntrySingle(engine::Params* params) : m_params(params) {}
    const engine::Params& getParams() const { return *m_params; }

private:
    engine::Ref<engine::Params> m_params;
};

// A weighted choice among parameter sets: each entry keeps the total weight up to and including it.
class ParamSequenceRandom : public ParamSequenceEntryBase {
public:
    struct WeightedEntry {
        engine::Ref<engine::Params> params;
        float cumulativeWeight = 0.0f;
    };

    void addWeighted(engine::Params* params, float weight);
    const std::vector<WeightedEntry>& getEntries() const { return m_entries; }
    float getTotalWeight() const { return m_totalWeight; }

private:
    std::vector<WeightedEntry> m_entries;
    float m_totalWeight = 0.0f;
};

// Parameter sets handed out one after the other.
class ParamSequenceSelector : public ParamSequenceEntryBase {
public:
    void addItem(engine::Params* params) { m_items.emplace_back(params); }
    const std::vector<engine::Ref<engine::Params>>& getItems() const { return m_items; }

private:
    std::vector<engine::Ref<engine::Params>> m_items;
};

class ParamSequenceClass : public DataClassRecord {
public:
    void addEntry(ParamSequenceEntryBase* entry) { m_entries.emplace_back(entry); }
    const std::vector<engine::Ref<ParamSequenceEntryBase>>& getEntries() const { return m_entries; }

private:
    std::vector<engine::Ref<ParamSequenceEntryBase>> m_entries;
};

// What cells a spawning pool produces.
class CellSpawningPoolClass : public ParamSequenceClass {
public:
    bool autoAdvanceOnLimited = true;
    int maxAdvance = 10;
};

// What path shapes a path-id pool hands out.
class PathIDPoolClass : public ParamSequenceClass {};

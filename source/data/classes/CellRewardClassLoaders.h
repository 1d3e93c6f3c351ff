// The class loaders of the cell-reward data classes.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/CellImageLayerDesc.h"
#include "data/classes/CellRewardClasses.h"

#include <map>
#include <set>

// "cellreward"
class CellRewardClassLoader : public RecordLoader<CellRewardClass, CellRewardClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool onLayers(const engine::Params& attributes);
    bool onLayer(const engine::Params& attributes);
    bool onPrepareAction(const engine::Params& attributes);
    bool onGiveAction(const engine::Params& attributes);
    void addAction(std::set<float>& delays, std::map<float, CellRewardClass::ActionSet>& actions,
                   const engine::Params& attributes);

    CellLayerReader m_layers{CellLayerReader::Flavour::CellReward};
};

// "cellrewardsequence"
class CellRewardSequenceClassLoader : public RecordLoader<CellRewardSequenceClass, CellRewardSequenceClassLoader> {
public:
    using RecordLoader::RecordLoader;

    void readItemAttributes(const engine::Params& attributes) override;
    // Refuses a sequence that reaches itself through its names (directly or through other sequences and random
    // rewards): a data error naming the cycle. Then stores the item.
    bool endItem() override;
};

// "cellrewardrandom"
class CellRewardRandomClassLoader : public RecordLoader<CellRewardRandomClass, CellRewardRandomClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // Refuses a random reward that can pick itself through its choices: a data error naming the cycle.
    bool endItem() override;

private:
    bool onReward(const engine::Params& attributes);
};

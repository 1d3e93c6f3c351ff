// ParamSequenceClassLoader<T>: the loader of the parameter-sequence classes, and
// CellSpawningPoolClassLoader, which also reads the spawning pool's own attributes.
#pragma once

#include "data/DataItemLoader.h"
#include "data/ParamSequenceClass.h"
#include "engine/Ref.h"

// Built for CellSpawningPoolClass and PathIDPoolClass only. Entries join the sequence in document
// order: a single set at its start tag, a random choice or a selector at its end tag.
template <typename T>
class ParamSequenceClassLoader : public DataItemLoader<T> {
public:
    explicit ParamSequenceClassLoader(DataSet* target) : ParamSequenceClassLoader(target, s_tagTable) {}
    static AbstractDataItemLoader* create(DataSet* target) { return new ParamSequenceClassLoader(target); }

protected:
    ParamSequenceClassLoader(DataSet* target, TagTable& table) : DataItemLoader<T>(target, table) {}

    static TagTable s_tagTable;

private:
    static void registerTagHandlers(TagTable& table);

    bool openItem(const engine::Params& attributes);
    bool openRandom(const engine::Params& attributes);
    bool openSelector(const engine::Params& attributes);
    bool openRandomItem(const engine::Params& attributes);
    bool openSelectorItem(const engine::Params& attributes);
    bool closeRandom();
    bool closeSelector();
    // A path-id pool's "pathid" must hold the sides 0 to 5, each at most once; other pools check nothing.
    void checkEntry(const engine::Params& attributes);

    engine::Ref<ParamSequenceRandom> m_currentRandom;
    engine::Ref<ParamSequenceSelector> m_currentSelector;
};

extern template class ParamSequenceClassLoader<CellSpawningPoolClass>;
extern template class ParamSequenceClassLoader<PathIDPoolClass>;

class CellSpawningPoolClassLoader : public ParamSequenceClassLoader<CellSpawningPoolClass> {
public:
    explicit CellSpawningPoolClassLoader(DataSet* target) : ParamSequenceClassLoader(target, s_tagTable) {}
    static AbstractDataItemLoader* create(DataSet* target) { return new CellSpawningPoolClassLoader(target); }

    // Also the pool's own attributes.
    void readItemAttributes(const engine::Params& attributes) override;
};

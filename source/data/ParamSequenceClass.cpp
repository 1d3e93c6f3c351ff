// The weighted entries of parameter sequences.
#include "data/ParamSequenceClass.h"

void ParamSequenceRandom::addWeighted(engine::Params* params, float weight) {
    m_totalWeight += weight;
    m_entries.push_back(WeightedEntry{engine::Ref<engine::Params>(params), m_totalWeight});
}

// The weighted pick shared by cell rewards and random music.
#include "data/WeightedNameTable.h"

#include "engine/Random.h"

void WeightedNameTable::add(const std::string& name, float weight) {
    m_total += weight;
    m_entries.push_back(Entry{name, m_total});
}

void WeightedNameTable::clear() {
    m_entries.clear();
    m_total = 0.0f;
}

std::string WeightedNameTable::pick() const {
    if (m_entries.size() < 2) {
        return m_entries.empty() ? std::string() : m_entries.front().name;
    }
    return pickWith(engine::rand());
}

std::string WeightedNameTable::pickWith(int draw) const {
    if (m_entries.empty()) {
        return std::string();
    }
    if (m_entries.size() == 1) {
        return m_entries.front().name;
    }
    const float r = static_cast<float>(draw) * (1.0f / static_cast<float>(engine::kRandMax)) * m_total;
    // A linear scan: with weights below 0 the running totals are not sorted, so bisection could
    // skip the first entry that qualifies.
    for (const Entry& entry : m_entries) {
        if (!(entry.cumulativeWeight < r)) {
            return entry.name;
        }
    }
    return m_entries.back().name;
}

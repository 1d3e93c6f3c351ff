// Draws from parameter sequences: weighted picks, selector steps and the per-instance cursor.
#include "data/ParamSequenceClass.h"

#include "data/PrintLog.h"
#include "data/RecordTable.h"
#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

bool ParamSequenceRandom::addWeighted(engine::Params* params, float weight) {
    const engine::Ref<engine::Params> held(params);
    // isfinite is needed because a NaN weight would slip past the comparison alone: every
    // comparison with NaN is false.
    if (!std::isfinite(weight) || weight <= 0.0f) {
        printLog("Random entry: dropped an item whose weight %g is not above 0\n", static_cast<double>(weight));
        return false;
    }
    // Random entries hold a few items: room for four at once spares the steps of growing one by one.
    if (m_entries.empty()) {
        m_entries.reserve(4);
    }
    // The totals only ever rise because every accepted weight is above 0, which the binary search
    // in pickAt relies on; weights 1 and 3 store totals 1 and 4.
    m_totalWeight += weight;
    m_entries.push_back(WeightedEntry{held, m_totalWeight});
    return true;
}

void ParamSequenceClass::addEntry(ParamSequenceEntryBase* entry) {
    // Sequences hold a few entries: room for four at once spares the steps of growing one by one.
    if (m_entries.empty()) {
        m_entries.reserve(4);
    }
    m_entries.emplace_back(entry);
}

engine::Params* ParamSequenceRandom::pick() const {
    if (m_entries.empty()) {
        return nullptr;
    }
    // A single entry is returned without calling engine::rand, so the thread's random stream does
    // not advance.
    if (m_entries.size() == 1) {
        return m_entries.front().params.get();
    }
    return pickAt(engine::rand());
}

engine::Params* ParamSequenceRandom::pickAt(int randValue) const {
    if (m_entries.empty()) {
        return nullptr;
    }
    // 32769 / 2^30 is just below 1/32767, so the drawn value never passes the total.
    const float r = static_cast<float>(randValue) * (32769.0f / 1073741824.0f) * m_totalWeight;
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), r,
                                        [](const WeightedEntry& e, float value) { return e.cumulativeWeight < value; });
    // The end is reached only when float rounding leaves r above the last total.
    return (found == m_entries.end() ? m_entries.back() : *found).params.get();
}

engine::Params* ParamSequenceSelector::next(ParamSequenceInstanceBase* instance) {
    if (m_items.empty() || !instance) {
        return nullptr;
    }
    // operator[] starts a selector this instance has not used yet at index 0, and the index is
    // stepped before it is read: with three items the draws run 1, 2, 0, 1.
    unsigned& index = instance->selectorIndex[this];
    index = static_cast<unsigned>((index + 1) % m_items.size());
    return m_items[index].get();
}

engine::Params* ParamSequenceInstanceBase::draw() {
    const auto& entries = m_sequence->getEntries();
    if (entries.empty()) {
        return nullptr;
    }
    // A cursor at or past the end starts over, including one that setPosition placed there; with 3
    // entries, position 3 draws entry 0.
    if (m_position >= entries.size()) {
        m_position = 0;
    }
    // The post-increment moves the cursor on even when the entry is null or gives nothing.
    ParamSequenceEntryBase* const entry = entries[m_position++].get();
    return entry ? entry->next(this) : nullptr;
}

namespace {

// Key=value pairs joined by single spaces, in the order the Params iterates, such as "a=1 b=2"; an
// empty set gives empty text.
std::string describe(const engine::Params& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        text += (text.empty() ? "" : " ") + key + "=" + value;
    }
    return text;
}

} // namespace

void ParamSequenceClass::writeFields(FieldWriter& out) const {
    out.beginGroup("entries");
    for (const auto& entry : m_entries) {
        // The casts are tried in turn, so an entry of any other type writes nothing to the
        // listing.
        if (const auto* const single = dynamic_cast<const ParamSequenceEntrySingle*>(entry.get())) {
            out.field("item", describe(single->getParams()));
        } else if (const auto* const random = dynamic_cast<const ParamSequenceRandom*>(entry.get())) {
            out.beginGroup("random");
            for (const auto& weighted : random->getEntries()) {
                char total[32];
                // Nine significant digits are enough to print any float exactly, so each label
                // such as "up to 4" shows the stored running total.
                std::snprintf(total, sizeof total, "up to %.9g", static_cast<double>(weighted.cumulativeWeight));
                out.field(total, describe(*weighted.params));
            }
            out.endGroup();
        } else if (const auto* const selector = dynamic_cast<const ParamSequenceSelector*>(entry.get())) {
            out.beginGroup("selector");
            for (const auto& item : selector->getItems()) {
                out.field("item", describe(*item));
            }
            out.endGroup();
        }
    }
    out.endGroup();
}

const RecordTable<ParamSequenceClass>& ParamSequenceClass::fields() {
    // An empty table, because the base class has no attributes of its own.
    static const RecordTable<ParamSequenceClass> table{};
    return table;
}

const RecordTable<CellSpawningPoolClass>& CellSpawningPoolClass::fields() {
    using R = CellSpawningPoolClass;
    // Each field ties a member to its two names and a default, here true and 10, which the
    // constructor's initialise call sets.
    static const RecordTable<R> table{
        field<&R::autoAdvanceOnLimited>("autoadvanceonlimited", "autoAdvanceOnLimited", true),
        field<&R::maxAdvance>("maxadvance", "maxAdvance", 10),
    };
    return table;
}

void CellSpawningPoolClass::writeFields(FieldWriter& out) const {
    // The pool's own fields are written first, then the group of entries.
    fields().write(out, *this);
    ParamSequenceClass::writeFields(out);
}

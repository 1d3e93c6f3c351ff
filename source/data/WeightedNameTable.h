// WeightedNameTable: names with weights, from which one name is drawn at random in proportion to
// its weight. Cell rewards pick a reward with it and themes pick random music with it.
#pragma once

#include <string>
#include <vector>

class WeightedNameTable {
public:
    struct Entry {
        std::string name;
        float cumulativeWeight = 0.0f; // the total after this entry's weight was added
    };

    // Appends name with the running total. Weights are added as given, whatever their sign.
    void add(const std::string& name, float weight);
    void clear();

    // A name drawn with the engine's random stream: none for an empty table, the only name of a
    // one-entry table, else the first entry whose cumulative weight is not below
    // rand() / 32767 x total. A draw that finds no such entry (weights below 0) takes the last.
    std::string pick() const;
    // The same pick for a given draw of 0..32767, so that callers can replay a choice.
    std::string pickWith(int draw) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    float total() const { return m_total; }
    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }

private:
    std::vector<Entry> m_entries;
    float m_total = 0.0f;
};

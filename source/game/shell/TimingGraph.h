// TimingGraph: a plain black timing panel with an empty graph, kept by the debug manager beside its HUD.
#pragma once

#include "engine/Container.h"
#include "engine/Ref.h"
#include "engine/TimingRing.h"

#include <map>
#include <string>
#include <vector>

class Graph;
class RectangleItem;

class TimingGraph : public engine::Container {
public:
    // A timed quantity the panel could plot: its own copy of the samples, a name and the component it
    // belongs to.
    struct Entry {
        engine::TimingRing ring;
        std::string name;
        engine::Ref<engine::Component> component;
    };

    TimingGraph();
    ~TimingGraph() override;

    std::string getClassName() override { return "TimingGraph"; }

    const std::vector<Entry>& getEntries() const { return m_entries; }
    Graph* getGraph() const { return m_graph.get(); }
    RectangleItem* getBackground() const { return m_background.get(); }

private:
    std::vector<Entry> m_entries;
    engine::Ref<RectangleItem> m_background;
    engine::Ref<Graph> m_graph;
    std::map<std::string, int> m_entryIndex;
};

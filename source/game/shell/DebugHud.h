// DebugHud: the developer's frame-timing overlay: six lines of frame rates and update, draw and present
// times on a small black panel, and below it a graph of the engine's timing rings.
#pragma once

#include "engine/Ref.h"
#include "tools/ScreenLayout.h"

#include <array>
#include <string>

class Graph;
class TextItem;

namespace engine {
class Container;
struct UpdateContext;
} // namespace engine

class DebugHud : public ScreenLayout {
public:
    enum Line { kFps = 0, kAverageFps, kFrameTime, kUpdateTime, kDrawTime, kPresentTime, kLineCount };

    // fontName names the engine font of the six lines.
    explicit DebugHud(const std::string& fontName);
    ~DebugHud() override;

    std::string getClassName() override { return "DebugHud"; }
    void update(engine::UpdateContext* ctx) override { updateTexts(ctx); }

    // Off, then the texts, then the texts and the graph, then off again; true when the graph has just
    // been shown.
    bool cycle();
    // The per-frame update: the lines from the engine's numbers, then the children.
    void updateTexts(engine::UpdateContext* ctx);

    int getDisplayMode() const { return m_displayMode; }
    TextItem* getLine(Line line) const { return m_lines[line].get(); }
    engine::Container* getGraphGroup() const { return m_graphGroup.get(); }
    engine::Container* getPerfGroup() const { return m_perfGroup.get(); }
    Graph* getGraph() const { return m_graph.get(); }

    // The recent frame rates are one list for the whole program; this empties it, as at the start.
    static void clearRecentFrameRates();

private:
    void setShown(engine::Component* component, bool shown);

    std::array<engine::Ref<TextItem>, kLineCount> m_lines;
    engine::Ref<engine::Container> m_graphGroup;
    engine::Ref<engine::Container> m_perfGroup;
    engine::Ref<Graph> m_graph;
    int m_displayMode = 0;
};

// TimingGraph: built once, black, with room for twenty entries that nothing adds yet.
#include "game/shell/TimingGraph.h"

#include "tools/Graph.h"
#include "tools/RectangleItem.h"

namespace {

constexpr size_t kEntryRoom = 20;
constexpr float kSide = 200.0f;

} // namespace

TimingGraph::TimingGraph() {
    m_entries.reserve(kEntryRoom);
    m_background = engine::Ref<RectangleItem>(new RectangleItem(0.0f, 0.0f, kSide, kSide));
    m_background->setColor(engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    m_background->setOpacity(1.0f);
    addChild(m_background.get());
    m_graph = engine::Ref<Graph>(new Graph(engine::Rect<float>(0.0f, 0.0f, kSide, kSide)));
    addChild(m_graph.get());
}

TimingGraph::~TimingGraph() = default;

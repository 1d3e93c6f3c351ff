// engine::PathImpl: the node list of a path kind, which owns its nodes through counted references
// and recomputes the path after every change made through it.
#pragma once

#include "engine/Path.h"
#include "engine/PathNode.h"
#include "engine/Ref.h"

#include <vector>

namespace engine {

template <typename Node>
class PathImpl : public Path {
public:
    Vector2<float> getNodePosition(int index) override;
    int getNodeCount() override { return static_cast<int>(m_nodes.size()); }
    void setNodePosition(int index, const Vector2<float>& position) override;
    // length = computeLength (), then changedSignal.
    void recompute() override;

    virtual void clearNodes();
    // Removes every entry that is node; recomputes even when there was none.
    virtual void removeNode(PathNode* node);
    // Appends node. A node of the other kind, or none, is refused and changes nothing.
    virtual void addNode(PathNode* node);
    // Null for an index past the end. Changing the node directly needs a recompute afterwards.
    virtual PathNode* getNode(int index);
    virtual float computeLength() = 0;

protected:
    bool hasNode(int index) const { return index >= 0 && index < static_cast<int>(m_nodes.size()); }
    Node& node(int index) const { return *m_nodes[static_cast<size_t>(index)]; }
    // The path element named element with every node's element inside, in path order.
    void writeNodes(XmlElementWriter* writer, const char* element);

    std::vector<Ref<Node>> m_nodes;
};

extern template class PathImpl<PathNodeSpline>;
extern template class PathImpl<PathNodeLinear>;

} // namespace engine

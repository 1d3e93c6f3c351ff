// engine::PathImpl: node list operations of both path kinds.
#include "engine/PathImpl.h"

#include "engine/XmlElementWriter.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine {

template <typename Node>
Vector2<float> PathImpl<Node>::getNodePosition(int index) {
    return hasNode(index) ? node(index).position : Vector2<float>(0.0f, 0.0f);
}

template <typename Node>
void PathImpl<Node>::setNodePosition(int index, const Vector2<float>& position) {
    if (!hasNode(index)) {
        return;
    }
    node(index).position = position;
    recompute();
}

template <typename Node>
void PathImpl<Node>::recompute() {
    m_length = computeLength();
    changedSignal.emit();
}

template <typename Node>
void PathImpl<Node>::clearNodes() {
    // Swapped out first: a node's destruction must not find the list half cleared.
    std::vector<Ref<Node>> released;
    released.swap(m_nodes);
    released.clear();
    recompute();
}

template <typename Node>
void PathImpl<Node>::removeNode(PathNode* removed) {
    std::vector<Ref<Node>> released;
    auto kept = std::stable_partition(m_nodes.begin(), m_nodes.end(),
                                      [removed](const Ref<Node>& n) { return n.get() != removed; });
    std::move(kept, m_nodes.end(), std::back_inserter(released));
    m_nodes.erase(kept, m_nodes.end());
    released.clear();
    recompute();
}

template <typename Node>
void PathImpl<Node>::addNode(PathNode* added) {
    // Held here so that a new node this path refuses is not left without an owner.
    const Ref<PathNode> hold(added);
    auto* own = dynamic_cast<Node*>(added);
    if (!own) {
        return;
    }
    m_nodes.emplace_back(own);
    recompute();
}

template <typename Node>
PathNode* PathImpl<Node>::getNode(int index) {
    return hasNode(index) ? &node(index) : nullptr;
}

template <typename Node>
void PathImpl<Node>::writeNodes(XmlElementWriter* writer, const char* element) {
    writer->beginElement(element);
    for (const Ref<Node>& n : m_nodes) {
        n->writeXml(writer);
    }
    writer->endElement();
}

template class PathImpl<PathNodeSpline>;
template class PathImpl<PathNodeLinear>;

} // namespace engine

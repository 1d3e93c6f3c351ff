// Building, switching, turning and updating a chain of cell image layer stacks.
#include "game/board/CellImageLayerStack.h"

CellImageLayerStack::CellImageLayerStack() = default;

CellImageLayerStack::~CellImageLayerStack() {
    // The next link is dropped and every node detached before the layers, the lookup and the
    // active set are released.
    m_next = nullptr;
    container->removeAllChildren();
    m_activeLayers.clear();
    m_layersByName.clear();
    m_layers.clear();
}

void CellImageLayerStack::addLayer(const std::string& name, CellImageLayerDesc* desc) {
    // A repeated name keeps the first layer; a description whose type gives no layer is skipped.
    if (m_layersByName.count(name)) {
        return;
    }
    const engine::Ref<ICellImageLayer> layer(createCellImageLayer(desc));
    if (!layer) {
        return;
    }
    m_layers.push_back(layer);
    m_layersByName[name] = layer;
    // Linking host and stack lets the layer report its activity here and reach its cell.
    layer->setHost(m_host);
    layer->setStack(this);
}

void CellImageLayerStack::addLayers(const CellLayers& layers) {
    m_layers.reserve(m_layers.size() + layers.size());
    for (const engine::Ref<CellImageLayerDesc>& layer : layers) {
        addLayer(layer->name, layer.get());
    }
}

void CellImageLayerStack::setHost(IGameCell* host) {
    // Sets the host on this stack, on every stack after it, and on each of their layers.
    for (CellImageLayerStack* stack = this; stack; stack = stack->m_next.get()) {
        stack->m_host = host;
        for (const auto& layer : stack->m_layers) {
            layer->setHost(host);
        }
    }
}

bool CellImageLayerStack::setViewMode(std::string name, bool flag) {
    // An empty name changes nothing, here or further down the chain.
    if (name.empty()) {
        return false;
    }
    bool changed = false;
    if (name != m_currentViewMode) {
        m_currentViewMode = name;
        for (const auto& layer : m_layers) {
            layer->setViewMode(name);
        }
        // The node list is rebuilt in layer order after all layers have taken the mode, so draw
        // order follows m_layers and only the nodes that keepsNode approves remain.
        container->removeAllChildren();
        for (const auto& layer : m_layers) {
            if (layer->keepsNode()) {
                container->addChild(layer->getNode());
            }
        }
        changed = true;
    }
    // Passed down the chain even when this stack kept its mode; the result is true when any stack
    // changed.
    if (m_next && m_next->setViewMode(name, flag)) {
        return true;
    }
    return changed;
}

void CellImageLayerStack::update(float dt) {
    // In the stack's own order, not the set's: a layer that becomes visible starts its effects in the scene as it
    // is updated, and the order they were added in is the order they are drawn in.
    std::vector<engine::Ref<ICellImageLayer>> active;
    // Copied as Refs because a layer that hides during its update leaves m_activeLayers, which
    // would disturb iteration over the set.
    active.reserve(m_activeLayers.size());
    for (const auto& layer : m_layers) {
        if (m_activeLayers.count(layer.get())) {
            active.push_back(layer);
        }
    }
    for (const auto& layer : active) {
        layer->update(dt);
    }
    if (m_next) {
        m_next->update(dt);
    }
}

bool CellImageLayerStack::setViewGroup(const std::string& group, bool on) {
    bool any = false;
    for (const auto& layer : m_layers) {
        // The call comes before ||, so every layer receives it even after one has reported a
        // change.
        any = layer->setViewGroup(group, on) || any;
    }
    if (m_next) {
        any = m_next->setViewGroup(group, on) || any;
    }
    return any;
}

ICellImageLayer* CellImageLayerStack::findLayer(const std::string& name) const {
    // Searches this stack only; findLayerNode walks the chain, and the first stack that holds the
    // name wins.
    const auto found = m_layersByName.find(name);
    return found == m_layersByName.end() ? nullptr : found->second.get();
}

engine::Component* CellImageLayerStack::findLayerNode(const std::string& name) {
    for (CellImageLayerStack* stack = this; stack; stack = stack->m_next.get()) {
        if (ICellImageLayer* const layer = stack->findLayer(name)) {
            return layer->getNode();
        }
    }
    return nullptr;
}

void CellImageLayerStack::beginRotation(float startAngle) {
    for (CellImageLayerStack* stack = this; stack; stack = stack->m_next.get()) {
        for (const auto& layer : stack->m_layers) {
            layer->beginRotation(startAngle);
        }
    }
}

void CellImageLayerStack::setRotation(float angle) {
    for (CellImageLayerStack* stack = this; stack; stack = stack->m_next.get()) {
        for (const auto& layer : stack->m_layers) {
            layer->setRotation(angle);
        }
    }
}

void CellImageLayerStack::endRotation() {
    for (CellImageLayerStack* stack = this; stack; stack = stack->m_next.get()) {
        for (const auto& layer : stack->m_layers) {
            layer->endRotation();
        }
    }
}

bool CellImageLayerStack::setViewModeParts(const std::vector<std::string>& parts, bool flag) {
    std::string joined;
    for (const std::string& part : parts) {
        // Non-empty parts are joined with "_", so {"gold", "", "crossed"} gives "gold_crossed"; if
        // all parts are empty, the result is false and setViewMode is never called.
        if (!part.empty()) {
            joined += (joined.empty() ? "" : "_") + part;
        }
    }
    return !joined.empty() && setViewMode(joined, flag);
}

bool CellImageLayerStack::setViewModeParts(const std::string& a, const std::string& b) {
    // The two- and three-part forms pass false as the flag.
    return setViewModeParts(std::vector<std::string>{a, b}, false);
}

bool CellImageLayerStack::setViewModeParts(const std::string& a, const std::string& b, const std::string& c) {
    return setViewModeParts(std::vector<std::string>{a, b, c}, false);
}

bool CellImageLayerStack::setViewModeParts(const std::string& a, const std::string& b, const std::string& c,
                                           const std::string& d, bool flag) {
    return setViewModeParts(std::vector<std::string>{a, b, c, d}, flag);
}

void CellImageLayerStack::setLayerActive(ICellImageLayer* layer, bool active) {
    // Called by the layers themselves through setActive and setStack.
    if (active) {
        m_activeLayers.insert(layer);
    } else {
        m_activeLayers.erase(layer);
    }
}

engine::Ref<CellImageLayerStack> buildCellLayerStacks(const CellLayers& layers, IGameCell* host) {
    // Three stacks are chained in order: layers before the "path" layer go to the first, "path"
    // goes to the second, and every later layer goes to the third. With no "path" layer, all
    // layers go to the first.
    const engine::Ref<CellImageLayerStack> stacks[] = {engine::Ref<CellImageLayerStack>(new CellImageLayerStack()),
                                                       engine::Ref<CellImageLayerStack>(new CellImageLayerStack()),
                                                       engine::Ref<CellImageLayerStack>(new CellImageLayerStack())};
    stacks[0]->setNext(stacks[1].get());
    stacks[1]->setNext(stacks[2].get());
    // The host is set on all three stacks before any layer is added, so addLayer hands it to every
    // layer.
    stacks[0]->setHost(host);
    size_t current = 0;
    for (const engine::Ref<CellImageLayerDesc>& layer : layers) {
        if (layer->name == "path") {
            stacks[1]->addLayer(layer->name, layer.get());
            current = 2;
            continue;
        }
        stacks[current]->addLayer(layer->name, layer.get());
    }
    // Only the head is returned; the other stacks are reached through the chain.
    return stacks[0];
}

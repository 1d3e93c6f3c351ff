// CellImageLayerStack: an ordered set of cell image layers under one scene node, driven together and chained to
// the next stack, so that a cell's three stacks switch, turn and update as one picture.
#pragma once

#include "data/classes/CellImageLayerDesc.h"
#include "engine/Container.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "game/board/CellImageLayer.h"
#include "tools/SceneObjectMixin.h"

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

class IGameCell;

class CellImageLayerStack : public engine::Object, public SceneObjectMixin {
public:
    CellImageLayerStack();
    ~CellImageLayerStack() override;

    virtual bool setViewMode(std::string name) { return setViewMode(std::move(name), false); }
    // Applies a new view mode to this stack's layers and rebuilds its node; then asks the next stack.
    virtual bool setViewMode(std::string name, bool flag);

    void addLayer(const std::string& name, CellImageLayerDesc* desc);
    void addLayers(const CellLayers& layers);
    // On every stack of the chain.
    void setHost(IGameCell* host);
    void update(float dt);
    bool setViewGroup(const std::string& group, bool on);
    engine::Component* findLayerNode(const std::string& name);
    void beginRotation(float startAngle);
    void setRotation(float angle);
    void endRotation();
    // Joins the non-empty parts with "_"; false (and nothing changes) when none is left.
    bool setViewModeParts(const std::vector<std::string>& parts, bool flag);
    bool setViewModeParts(const std::string& a, const std::string& b);
    bool setViewModeParts(const std::string& a, const std::string& b, const std::string& c);
    bool setViewModeParts(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                          bool flag);
    // Called by the layers when they become active or idle.
    void setLayerActive(ICellImageLayer* layer, bool active);

    void setNext(CellImageLayerStack* next) { m_next = next; }
    CellImageLayerStack* getNext() const { return m_next.get(); }
    engine::Container* getNode() const { return container.get(); }
    const std::vector<engine::Ref<ICellImageLayer>>& getLayers() const { return m_layers; }
    ICellImageLayer* findLayer(const std::string& name) const;
    bool isLayerActive(ICellImageLayer* layer) const { return m_activeLayers.count(layer) != 0; }
    const std::string& getCurrentViewMode() const { return m_currentViewMode; }

private:
    std::vector<engine::Ref<ICellImageLayer>> m_layers;
    // Only membership matters; the layers vector holds the references.
    std::set<ICellImageLayer*> m_activeLayers;
    std::string m_currentViewMode;
    std::map<std::string, engine::Ref<ICellImageLayer>> m_layersByName;
    engine::Ref<CellImageLayerStack> m_next;
    IGameCell* m_host = nullptr;
};

// The three chained stacks of a cell (below the path, the path, above the path), filled from a cell's layers: the
// layer named exactly "path" gets the middle stack, the layers before it the first and those after it the third
// (without a "path" layer all go into the first). Every layer gets host as it is added. Returns the first stack.
engine::Ref<CellImageLayerStack> buildCellLayerStacks(const CellLayers& layers, IGameCell* host);

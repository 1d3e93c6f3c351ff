// CBasePath: the base of every path segment kind: the shape it joins, one endpoint image per joined side, its
// links to the neighbours' segments, its energize rank and colour, and the walks over everything linked to it.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/PathId.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "game/board/ICellPathSegment.h"
#include "tools/SceneObjectMixin.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FreezableContainer;
class IGameCell;
class INormalGameLevel;
class PathClass;
class PathImageClass;

class CBasePath : public VelmarisClassInstance<PathClass>,
                  public engine::Object,
                  public ICellPathSegment,
                  public SceneObjectMixin {
public:
    explicit CBasePath(PathClass* pathClass);
    ~CBasePath() override;

    // Links, unlinks and reports activity; every change of activity runs it.
    virtual void refresh();
    // Empties the closed sides and every endpoint image, and sets the path id to "invalid".
    virtual void clearEndpoints();
    // The scene node that holds the endpoint images.
    engine::Container* getEndpointContainer() const;

    // ICellPathSegment.
    void setActive(bool active) override;
    bool isActive() override { return m_active; }
    IPathHost* getHost() override { return m_host; }
    PathClass* getPathClass() override { return getDataClass(); }
    const PathId& getPathId() override { return m_pathId; }
    void setPathId(const PathId& id) override;
    void setHost(IPathHost* host) override;
    ISceneObject* asObject() override { return this; }
    SideIterator sidesBegin() override;
    SideIterator sidesEnd() override;
    ICellPathSegment* getLinkedSegment(const Direction& side, bool mutual) override;
    void relink() override;
    void addEndpointImageClass(const std::string& name, ICellPathSegment* from, ICellPathSegment* source) override;
    void raiseEnergizeRank(int rank) override;
    void removeEndpointImageClass(const std::string& name, ICellPathSegment* source) override;
    bool isEnergized() override { return m_energized; }
    bool walk(PathWalk& walk) override;
    void update(float dt) override;
    sigslot::signal1<ICellPathSegment*>& getDeactivatedSignal() override { return deactivatedSignal; }
    void notifyHost(ICellPathSegment* segment, const SegmentList& path) override;
    void detachHost() override;
    PathEndpointImage* getEndpoint(const Direction& side) override;
    void setSideOpen(const Direction& side, bool open) override;
    void clearClosedSides(bool open) override;
    void onNeighbourUnlocking(const Direction&) override {}
    void clearEnergySources() override {}
    bool isHostStable() override;
    bool acceptsRank(int rank) override;
    bool clashesWith(int rank) override;
    void reapplyPathId() override;
    int getEnergizeRank() override { return m_rank; }
    void reserveHostForSparkle(IUnlockProcessor* processor) override;
    void refreshHostEndpoints(IUnlockProcessor* processor) override;
    void popUnusedEndpoints() override { popEndpoints(false); }
    void popAllEndpoints() override { popEndpoints(true); }
    void startPreview(IUnlockProcessor* source) override;
    void endPreview() override;
    void refreshEndpointImages() override;
    void syncEndpointLinks() override;
    bool acceptsLinks() override { return true; }
    bool isVisible() override { return true; }
    std::string getDebugName() override;
    bool isComboPath() override { return false; }

    IGameCell* getHostCell() const { return m_hostCell; }
    bool isSideClosed(const Direction& side) const;
    int getRelinkCountdown() const { return m_relinkCountdown; }

    // Emitted when the segment becomes active and inactive.
    sigslot::signal1<ICellPathSegment*> activatedSignal;
    sigslot::signal1<ICellPathSegment*> deactivatedSignal;

protected:
    // Links every endpoint image to the facing image of the mutually linked neighbour whose cell is not moving.
    void linkEndpointsToNeighbours();
    // The class of that name, looked up once per segment and kept.
    PathImageClass* resolveImageClass(const std::string& name);
    // The level of the host cell, taken the first time it is needed.
    INormalGameLevel* cachedLevel();
    void noteBoardChanged(const std::string& why);
    // Puts a fresh endpoint image with the class's own picture on side.
    PathEndpointImage* makeEndpoint(const Direction& side);
    // Whether the side joins this shape (its digit is in the path id).
    bool joinsSide(int side) const { return side >= 0 && side < 6 && (m_sideMask >> side) & 1u; }

    IPathHost* m_host = nullptr;
    IGameCell* m_hostCell = nullptr;
    INormalGameLevel* m_level = nullptr;
    PathId m_pathId;
    // Bit d for every side digit d of the path id, kept with it.
    uint32_t m_sideMask = 0;
    // By direction; null where the shape has no endpoint.
    engine::Ref<PathEndpointImage> m_endpoints[6];
    uint32_t m_closedSides = 0;
    bool m_active = false;
    bool m_energized = false;
    int m_rank = 0;
    int m_relinkCountdown = 3;
    bool m_relinkPending = false;
    bool m_activationWalkPending = false;
    engine::Ref<FreezableContainer> m_endpointContainer;

private:
    void popEndpoints(bool all);
    void setSideMask();

    std::vector<std::pair<std::string, engine::Ref<PathImageClass>>> m_resolvedClasses;
};

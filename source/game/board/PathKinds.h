// The three kinds of path segment a path class's "type" picks: the ordinary track, the energizer of an energy cell
// that spreads its image class over everything linked to it, and the combo junction that lets a path through only
// when energy of one rank arrives at every side; and the path class's factory.
#pragma once

#include "engine/Ref.h"
#include "game/board/CBasePath.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class AbstractClassInstance;
class IBaseDataClass;

namespace engine {
class PersistKey;
}

class CNormalPath : public CBasePath {
public:
    using CBasePath::CBasePath;
};

class CEnergizingPath : public CBasePath {
public:
    explicit CEnergizingPath(PathClass* pathClass);
    ~CEnergizingPath() override;

    // Adds every segment the last pass reached to the set.
    virtual void collectEnergized(std::set<ICellPathSegment*>& segments);
    // The reached segments become the previous ones, and a new pass spreads the energizing class.
    virtual void swapAndPropagate();
    // Takes the class off every segment of the previous pass that no energizer reached in this one.
    virtual void propagateTo(const std::set<ICellPathSegment*>& reached);
    // Takes the class off every reached segment; the set stays.
    virtual void releaseEnergized(const std::set<ICellPathSegment*>& unused);

    void refresh() override;
    void addEndpointImageClass(const std::string& name, ICellPathSegment* from, ICellPathSegment* source) override;
    void raiseEnergizeRank(int rank) override;
    // The sets let go of what they hold: they hold the energizer itself and other energizers, which would
    // otherwise keep each other alive. The class was taken off the reached segments when the energizer went
    // inactive; a host going away must not reach into neighbours that may be going too.
    void detachHost() override;

    const std::string& getEnergizingImageClass() const { return m_imageClass; }
    const std::vector<engine::Ref<ICellPathSegment>>& getEnergizedSet() const { return m_energizedSet; }

private:
    // Takes the class off every reached segment and empties the set.
    void releaseAll();
    void propagate();
    static bool energizeSegment(ICellPathSegment* segment, const SegmentList& path, void* energizer);
    void addEnergized(ICellPathSegment* segment);

    std::string m_imageClass;
    // Held by counted references, each segment once, in the order the pass reached them; taken off in the
    // board's order.
    std::vector<engine::Ref<ICellPathSegment>> m_energizedSet;
    std::vector<engine::Ref<ICellPathSegment>> m_previousSet;
};

class CComboPath : public CBasePath {
public:
    explicit CComboPath(PathClass* pathClass);

    void addEndpointImageClass(const std::string& name, ICellPathSegment* from, ICellPathSegment* source) override;
    void removeEndpointImageClass(const std::string& name, ICellPathSegment* source) override;
    void update(float dt) override;
    bool acceptsRank(int rank) override;
    bool clashesWith(int rank) override;
    bool acceptsLinks() override;
    bool isVisible() override { return false; }
    bool isComboPath() override { return true; }

    const std::set<Direction>& getEnergizedSides() const { return m_energizedSides; }
    int getCombinedRank() const { return m_combinedRank; }
    bool hasEqualRanks() const { return m_equalRanks; }

private:
    void announceConnections();
    void refreshEndpointViews();
    int endpointCount() const;

    std::set<Direction> m_energizedSides;
    std::set<Direction> m_announcedSides;
    bool m_announcePending = false;
    float m_announceTimer = 0.0f;
    std::map<Direction, int> m_sideRanks;
    int m_combinedRank = 0;
    bool m_equalRanks = false;
};

// The instance factory of PathClass: "normal", "energizer" or "combo" (exactly); null for any other type.
AbstractClassInstance* createPath(IBaseDataClass& dataClass, engine::PersistKey* key);

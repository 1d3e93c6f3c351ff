// CEnergyCell: the end point of every path: a pathed cell of one colour that never turns, energizes what its
// segment reaches, and announces every route of linked segments that joins it to another energy cell of its colour.
#pragma once

#include "game/board/CPathedCell.h"
#include "game/board/IEnergyCell.h"

#include <string>

class CEnergizingPath;

class CEnergyCell : public CPathedCell, public IEnergyCell {
public:
    // One search enters at most this many segments and announces at most this many routes: the number of simple
    // routes grows exponentially with the board, and a board of six-sided cells has millions.
    static constexpr int kMaxSearchVisits = 8000;
    static constexpr int kMaxSearchRoutes = 256;

    explicit CEnergyCell(CellClass* cellClass);
    ~CEnergyCell() override;

    // IEnergyCell.
    std::string getClassStringA() override;
    std::string getClassStringB() override;
    std::string getUnlockProcessorName() override;
    const std::string& getColourName() override { return m_colour; }
    sigslot::signal1<ICellPathSegment::SegmentList&>& getPathsCompletedSignal() override { return pathsCompleted; }
    void setEnergizedFlag() override { m_energized = true; }
    void findCompletedPaths() override;
    void collectEnergized(std::set<ICellPathSegment*>& segments) override;
    void reenergize() override;
    void resolveShared(const std::set<ICellPathSegment*>& segments) override;
    void releaseEnergized(const std::set<ICellPathSegment*>& segments) override;

    // The cell interfaces.
    IEnergyCell* asEnergyCell() override { return this; }
    bool matchesColour(const std::string& colour) override { return colour == m_colour; }
    bool isSwitchable() override { return false; }
    void onSegmentEnergized(IPathHost*, const ICellPathSegment::SegmentList&) override { setEnergizedFlag(); }
    void update(float dt) override;

    bool isEnergizedFlagSet() const { return m_energized; }
    // Whether the last search ran out of its budget.
    bool lastSearchStopped() const { return m_searchStopped; }
    int lastSearchVisits() const { return m_searchVisits; }

    sigslot::signal1<ICellPathSegment::SegmentList&> pathsCompleted;

private:
    void walkPaths(ICellPathSegment* segment, ICellPathSegment::SegmentList& path);
    bool closesPath(ICellPathSegment* segment, ICellPathSegment* start);
    CEnergizingPath* energizer() const;

    bool m_energized = false;
    // The cell class's "unlockcolour".
    std::string m_colour;
    int m_searchVisits = 0;
    int m_searchRoutes = 0;
    bool m_searchStopped = false;
};

// dxdriver::RotatedRows: the per-row set-up of the rotated span (which cells of a row map inside
// the picture, and their 16.16 source position), shared by both implementations so that they
// visit exactly the same cells.
#pragma once

#include "dxdriver/LockedArea.h"
#include "dxdriver/SpanSet.h"

#include <cstdint>

namespace dxdriver {

class RotatedRows {
public:
    struct Row {
        int i = 0;  // cell row, counted from the bounding box's top
        int j0 = 0; // first and last cell column drawn
        int j1 = -1;
        int32_t x = 0; // 16.16 source position of cell j0, before clamping
        int32_t y = 0;
        uint32_t* dest = nullptr; // destination pixel of cell j0
    };

    // A source under 2 pixels on a side has no 2 x 2 neighbourhood to sample: nothing is drawn.
    RotatedRows(const LockedArea& d, const LockedArea& s, const RotatedGeometry& g);

    int rowCount() const { return m_rowCount; }
    // False when row k draws no cell.
    bool row(int k, Row* out) const;

    int32_t dxStep() const { return m_dxStep; }
    int32_t dyStep() const { return m_dyStep; }
    int32_t maxX() const { return m_maxX; }
    int32_t maxY() const { return m_maxY; }
    // +1 or -1: the destination moves left per cell when mirrored horizontally.
    int destStep() const { return m_destStep; }

private:
    const LockedArea& m_d;
    const LockedArea& m_s;
    const RotatedGeometry& m_g;
    float m_cos = 1.0f;
    float m_sin = 0.0f;
    float m_invSx = 1.0f;
    float m_invSy = 1.0f;
    float m_invC = 0.0f;
    float m_invS = 0.0f;
    int32_t m_dxStep = 0;
    int32_t m_dyStep = 0;
    int32_t m_maxX = 0;
    int32_t m_maxY = 0;
    int m_rowCount = 0;
    int m_i0 = 0;
    int m_destCol = 0;
    int m_destRow = 0;
    int m_destStep = 1;
    int m_rowStep = 1;
    float m_boxTop = 0.0f;
    float m_dxCos = 0.0f;
    float m_dxSin = 0.0f;
    float m_jOff = 0.0f;
    float m_jLast = 0.0f;
    int m_jOffInt = 0;
    int m_jLastInt = 0;
};

} // namespace dxdriver

// The rotated span's geometry, worked out per call and per row in floating point.
#include "dxdriver/RotatedRows.h"

#include "dxdriver/FloatToInt.h"

#include <algorithm>
#include <cmath>

namespace dxdriver {

namespace {

// Below this the source position hardly changes along a row, and the row is taken whole or not
// at all.
constexpr float kFlat = 0.0001f;

} // namespace

RotatedRows::RotatedRows(const LockedArea& d, const LockedArea& s, const RotatedGeometry& g) : m_d(d), m_s(s), m_g(g) {
    if (s.width < 2 || s.height < 2 || !(g.sx > 0.0f) || !(g.sy > 0.0f) || !d.bits || !s.bits) {
        return;
    }
    const engine::Rect<float>& c = g.clipped;
    if (!(c.left < c.right) || !(c.top < c.bottom)) {
        return;
    }
    m_cos = g.cos;
    m_sin = g.sin;
    m_invSx = 1.0f / g.sx;
    m_invSy = 1.0f / g.sy;
    // The reciprocals are only used beyond the flat threshold, where they exist.
    m_invC = std::fabs(m_cos) >= kFlat ? 1.0f / m_cos : 0.0f;
    m_invS = std::fabs(m_sin) >= kFlat ? 1.0f / m_sin : 0.0f;
    m_dxStep = truncToInt(m_cos / g.sx * 65536.0f);
    m_dyStep = truncToInt(m_sin / g.sy * 65536.0f);
    m_maxX = truncToInt((static_cast<float>(s.width) - 1.1f) * 65536.0f);
    m_maxY = truncToInt((static_cast<float>(s.height) - 1.1f) * 65536.0f);

    const bool flipH = (g.flip & kFlipHorizontal) != 0;
    const bool flipV = (g.flip & kFlipVertical) != 0;
    m_destCol = truncToInt(c.left) + (flipH ? truncToInt(c.right - c.left - 1.0f) : 0);
    m_destRow = truncToInt(c.top) + (flipV ? truncToInt(c.bottom - c.top - 1.0f) : 0);
    m_destStep = flipH ? -1 : 1;
    m_rowStep = flipV ? -1 : 1;
    m_i0 = flipV ? truncToInt(g.box.bottom - c.bottom) : truncToInt(c.top - g.box.top);
    m_rowCount = truncToInt(c.bottom - c.top);

    // What every row shares, computed once with the same float operations the rows would do.
    m_boxTop = std::trunc(g.box.top);
    const float dx = std::trunc(g.box.left) - g.position.x;
    m_dxCos = dx * m_cos;
    m_dxSin = dx * m_sin;
    m_jOff = flipH ? g.box.right - c.right : c.left - g.box.left;
    m_jLast = m_jOff + (c.right - c.left) - 1.0f;
    m_jOffInt = truncToInt(m_jOff);
    m_jLastInt = m_jOffInt + truncToInt(c.right - c.left) - 1;
}

bool RotatedRows::row(int k, Row* out) const {
    const RotatedGeometry& g = m_g;
    const int i = m_i0 + k;
    const float dy = m_boxTop + static_cast<float>(i) - g.position.y;
    const float x0 = (m_dxCos - dy * m_sin + g.anchor.x) * m_invSx;
    const float y0 = (m_dxSin + dy * m_cos + g.anchor.y) * m_invSy;
    float jStart = m_jOff;
    float jEnd = m_jLast;
    const float width = static_cast<float>(m_s.width);
    const float height = static_cast<float>(m_s.height);
    // Horizontally the source x is held between 0.5 and width - 2.5 where it falls along the row,
    // and between 1 and width - 1.5 where it rises; vertically between 0 and height - 2.5, and
    // between 1 and height - 1.5. The clamp per cell keeps whatever truncation lets through inside.
    if (m_cos < -kFlat) {
        jStart = std::max(jStart, (width - 2.5f - x0) * m_invC * g.sx);
        jEnd = std::min(jEnd, (0.5f - x0) * m_invC * g.sx);
    } else if (m_cos >= kFlat) {
        jStart = std::max(jStart, (1.0f - x0) * m_invC * g.sx);
        jEnd = std::min(jEnd, (width - 1.5f - x0) * m_invC * g.sx);
    } else if (x0 < 0.0f || x0 >= width - 1.0f) {
        return false;
    }
    if (m_sin <= -kFlat) {
        jStart = std::max(jStart, (height - 2.5f - y0) * m_invS * g.sy);
        jEnd = std::min(jEnd, (0.0f - y0) * m_invS * g.sy);
    } else if (m_sin >= kFlat) {
        jStart = std::max(jStart, (1.0f - y0) * m_invS * g.sy);
        jEnd = std::min(jEnd, (height - 1.5f - y0) * m_invS * g.sy);
    } else if (y0 < 0.0f || y0 >= height - 1.0f) {
        return false;
    }
    // Whole-number floats beyond 2^24 round; the integer bounds keep every cell inside the clip.
    const int j0 = std::max(truncToInt(jStart), m_jOffInt);
    const int j1 = std::min(truncToInt(jEnd), m_jLastInt);
    if (j0 > j1) {
        return false;
    }
    out->i = i;
    out->j0 = j0;
    out->j1 = j1;
    const float j0f = static_cast<float>(j0);
    out->x = truncToInt((x0 + j0f * m_invSx * m_cos) * 65536.0f);
    out->y = truncToInt((y0 + j0f * m_invSy * m_sin) * 65536.0f);
    const int destCol = m_destCol + (j0 - m_jOffInt) * m_destStep;
    const int destRow = m_destRow + k * m_rowStep;
    out->dest = m_d.row(destRow) + destCol;
    return true;
}

} // namespace dxdriver

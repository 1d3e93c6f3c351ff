// The size-only test surface.
#include "tests/support/MemorySurface.h"

namespace testsupport {

// The whole surface counts as opaque, from (0, 0) to width by height.
engine::Rect<int>* MemorySurface::getOpaqueBounds(engine::Rect<int>* out) {
    *out = engine::Rect<int>(0, 0, m_width, m_height);
    return out;
}

// The twin keeps size, name and pixel kind; its origin starts again at (0, 0).
engine::Surface* MemorySurface::copy() {
    auto* twin = new MemorySurface(m_width, m_height);
    twin->m_name = m_name;
    twin->m_kind = m_kind;
    return twin;
}

} // namespace testsupport

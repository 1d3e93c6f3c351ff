// The shared surface behaviour.
#include "dxdriver/AbstractSurface.h"

#include "engine/Engine.h"

namespace dxdriver {

engine::Rect<int>* AbstractSurface::getOpaqueBounds(engine::Rect<int>* out) {
    *out = engine::Rect<int>();
    return out;
}

void AbstractSurface::setAnchor(int anchor) {
    // When trimmed, anchors use the untrimmed size, so setOrigin then shifts by the trim offset: a
    // 64x32 picture trimmed by 8 left and 4 top, centred, gives setOrigin(32, 16) and a stored
    // origin of (24, 12).
    const float w = static_cast<float>(m_trimmed ? m_untrimmedWidth : getWidth());
    const float h = static_cast<float>(m_trimmed ? m_untrimmedHeight : getHeight());
    switch (anchor) {
    case kAnchorCenter:
        setOrigin(w / 2.0f, h / 2.0f);
        break;
    case kAnchorBottomCenter:
        setOrigin(w / 2.0f, h - 1.0f);
        break;
    case kAnchorTopCenter:
        setOrigin(w / 2.0f, 0.0f);
        break;
    case kAnchorUpperRight:
        setOrigin(w, 0.0f);
        break;
    case kAnchorLowerLeft:
        setOrigin(0.0f, h - 1.0f);
        break;
    case kAnchorLowerRight:
        setOrigin(w, h - 1.0f);
        break;
    // Covers kAnchorUpperLeft and any unknown value alike.
    default:
        setOrigin(0.0f, 0.0f);
        break;
    }
}

void AbstractSurface::setOrigin(float x, float y) {
    m_origin[0] = x - static_cast<float>(m_trimLeft);
    m_origin[1] = y - static_cast<float>(m_trimTop);
}

void AbstractSurface::setPixelKind(int kind, uint8_t param) {
    m_pixelKind = kind;
    m_pixelParam = param;
}

void AbstractSurface::debugDump() {
    // Without an engine nothing is logged.
    if (engine::gEngine) {
        // Components read 4 for every pixel kind other than opaque, 3 for opaque, while the byte
        // size always counts four bytes a pixel.
        engine::gEngine->logPrintf("(%4dx%4d)\t%7d bytes\t%2d refs\t%1d components\t%s\n", getWidth(), getHeight(),
                                   getByteSize(), getRefCount(), m_pixelKind != engine::kPixelOpaque ? 4 : 3,
                                   m_name.c_str());
    }
}

} // namespace dxdriver

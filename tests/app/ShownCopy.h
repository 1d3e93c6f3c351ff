// The picture the window shows, copied for golden comparisons by the tests that run the real program on X.
#pragma once

#include "dxdriver/EngineImpl.h"
#include "tests/support/HeadlessRender.h"

namespace gametest {

// The copy of a picture as the window shows it: every pixel opaque.
inline engine::Ref<dxdriver::EngineSurface> shownCopy(dxdriver::EngineSurface& surface) {
    engine::Ref<dxdriver::EngineSurface> copy =
        testsupport::blankSurface(surface.getWidth(), surface.getHeight(), engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    const dxdriver::LockedArea from = *surface.lockAll();
    const dxdriver::LockedArea to = *copy->lockAll();
    for (int y = 0; y < from.height; ++y) {
        for (int x = 0; x < from.width; ++x) {
            to.row(y)[x] = from.row(y)[x] | 0xff000000u;
        }
    }
    copy->unlock();
    surface.unlock();
    return copy;
}

} // namespace gametest

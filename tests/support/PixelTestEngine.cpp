// PixelTestEngine: the test engine with real pixels.
#include "tests/support/PixelTestEngine.h"

#include "dxdriver/DXDrawContext.h"

namespace testsupport {

// Registering the same name again replaces the earlier picture; the map's Ref holds each picture
// for the engine's lifetime.
void PixelTestEngine::addPixelImage(const std::string& name, dxdriver::EngineSurface* picture) {
    m_pictures[name] = picture;
}

// Only registered names count in imageLoads. Each load returns a new copy named after the request,
// so callers never get the registered picture itself.
engine::Surface* PixelTestEngine::createImageSurface(const std::string& name) {
    const auto found = m_pictures.find(name);
    if (found == m_pictures.end()) {
        return TestEngine::createImageSurface(name);
    }
    ++imageLoads;
    engine::Surface* const copy = found->second->copy();
    copy->setName(name);
    return copy;
}

engine::Surface* PixelTestEngine::createSurface(int width, int height) {
    auto* surface = new dxdriver::EngineSurface();
    surface->resize(width, height);
    return surface;
}

// Targets that are not dxdriver AbstractSurfaces get no context, and the caller receives null.
engine::DrawContext* PixelTestEngine::createDrawContext(engine::Surface* target) {
    auto* surface = dynamic_cast<dxdriver::AbstractSurface*>(target);
    return surface ? new dxdriver::DXDrawContext(surface) : nullptr;
}

// Every pixel is written row by row through the locked area, which must be unlocked before the
// picture is handed out.
engine::Ref<dxdriver::EngineSurface> solidPicture(int width, int height, uint32_t pixel) {
    engine::Ref<dxdriver::EngineSurface> picture(new dxdriver::EngineSurface());
    picture->resize(width, height);
    const dxdriver::LockedArea area = *picture->lockAll();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            area.row(y)[x] = pixel;
        }
    }
    picture->unlock();
    return picture;
}

} // namespace testsupport

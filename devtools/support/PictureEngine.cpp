// The tools' drawing engine: engine surfaces and the software renderer's draw context.
#include "devtools/support/PictureEngine.h"

#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Ref.h"

namespace devtools {

engine::Surface* PictureEngine::createImageSurface(const std::string& name) {
    auto* surface = new dxdriver::EngineSurface();
    try {
        surface->load(name, false);
    } catch (...) {
        engine::Ref<engine::Surface> drop(surface);
        throw;
    }
    return surface;
}

engine::Surface* PictureEngine::createFileImageSurface(const std::string& path) {
    return createImageSurface(path);
}

engine::Surface* PictureEngine::createSurface(int width, int height) {
    auto* surface = new dxdriver::EngineSurface();
    if (width > 0 && height > 0) {
        surface->resize(width, height);
    }
    return surface;
}

engine::DrawContext* PictureEngine::createDrawContext(engine::Surface* target) {
    return new dxdriver::DXDrawContext(dynamic_cast<dxdriver::AbstractSurface*>(target));
}

} // namespace devtools

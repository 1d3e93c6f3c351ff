// Surfaces in memory and the software draw contexts over them.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineImpl.h"
#include "dxdriver/EngineSurface.h"

#include <memory>

namespace dxdriver {

namespace {

// The surface is handed out with no reference taken, as the engine's factories do; until then it is owned
// here, so that a load that throws leaves nothing behind.
engine::Surface* loadedSurface(const std::string& name, bool fromFile) {
    auto surface = std::make_unique<EngineSurface>();
    surface->load(name, fromFile);
    return surface.release();
}

} // namespace

engine::Surface* EngineImpl::createImageSurface(const std::string& name) {
    return loadedSurface(name, false);
}

engine::Surface* EngineImpl::createFileImageSurface(const std::string& path) {
    return loadedSurface(path, true);
}

engine::Surface* EngineImpl::createSurface(int width, int height) {
    auto surface = std::make_unique<EngineSurface>();
    if (width > 0 && height > 0) {
        surface->resize(width, height);
    }
    return surface.release();
}

// A target that is not one of the engine's own surfaces gets a context that draws nothing.
engine::DrawContext* EngineImpl::createDrawContext(engine::Surface* target) {
    return new DXDrawContext(dynamic_cast<AbstractSurface*>(target));
}

} // namespace dxdriver

// Numbered image look-up of particle streams.
#include "tools/ParticleSystemDef.h"

#include "engine/Engine.h"

#include <cstdio>

namespace {

std::string numberedName(const std::string& root, int index, const char* extension) {
    return root + std::to_string(index) + extension;
}

} // namespace

bool ParticleStreamDef::loadImages() {
    images.clear();
    for (int i = 0;; ++i) {
        std::string name = numberedName(imageRoot, i, ".png");
        if (!engine::gEngine->resourceExists(name)) {
            name = numberedName(imageRoot, i, ".jpg");
            if (!engine::gEngine->resourceExists(name)) {
                break;
            }
        }
        // A copy of our own: the loading thread must not change the anchor or pixel kind of a
        // surface that other users share through the engine's cache.
        engine::Ref<engine::Surface> surface(engine::gEngine->createImageSurface(name));
        if (!surface) {
            break;
        }
        if (absolutePivotSet) {
            surface->setOrigin(absolutePivot.x, absolutePivot.y);
        } else {
            surface->setAnchor(pivot);
        }
        surface->setPixelKind(pixelKind, 0);
        images.push_back(surface);
    }
    return !images.empty();
}

bool ParticleSystemDef::loadImages() {
    for (const auto& stream : streams) {
        if (!stream->loadImages()) {
            return false;
        }
    }
    return true;
}

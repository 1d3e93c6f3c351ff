// A test engine whose images have real pixels: registered pictures load as engine surfaces,
// new surfaces are engine surfaces, and draw contexts are the software renderer.
#pragma once

#include "dxdriver/EngineSurface.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <map>
#include <string>

namespace testsupport {

class PixelTestEngine : public TestEngine {
public:
    // createImageSurface(name) gives a new copy of picture from now on.
    void addPixelImage(const std::string& name, dxdriver::EngineSurface* picture);

    // Registered pictures as copies; other names as the plain test engine makes them.
    engine::Surface* createImageSurface(const std::string& name) override;
    engine::Surface* createSurface(int width, int height) override;
    engine::DrawContext* createDrawContext(engine::Surface* target) override;

private:
    std::map<std::string, engine::Ref<dxdriver::EngineSurface>> m_pictures;
};

// A width x height picture filled with one stored pixel word (0xAARRGGBB).
engine::Ref<dxdriver::EngineSurface> solidPicture(int width, int height, uint32_t pixel);

} // namespace testsupport

// A surface that is only a size, a name, an origin and a pixel kind: what tests of the engine's
// caches, fonts and scene need before real pixels matter.
#pragma once

#include "engine/Object.h"
#include "engine/Surface.h"

#include <string>

namespace testsupport {

// Drawing, loading, effects and scaling do nothing here. Only the size, name, origin and pixel
// kind are kept, so tests can check what the engine asked for without any pixel work.
class MemorySurface : public engine::Object, public engine::Surface {
public:
    MemorySurface(int width, int height) : m_width(width), m_height(height) {}

    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }
    engine::Rect<int>* getOpaqueBounds(engine::Rect<int>* out) override;
    void reserved(int, int, int) override {}
    void setAnchor(int) override {}
    void setOrigin(float x, float y) override {
        m_origin[0] = x;
        m_origin[1] = y;
    }
    const float* getOrigin() const override { return m_origin; }
    // Only the kind is kept; the second argument is ignored.
    void setPixelKind(int kind, uint8_t) override { m_kind = kind; }
    int getPixelKind() const override { return m_kind; }
    void loadAlpha(const std::string&, bool, bool) override {}
    void fillRect(const engine::Color&, const engine::Rect<int>&) override {}
    void fill(const engine::Color&) override {}
    // Every copying form ignores its scale and effect and returns a same-size copy made by copy(),
    // so scaled results keep the original width and height.
    engine::Surface* scaledFxCopy(float, engine::PixelFx*) override { return copy(); }
    engine::Surface* fxCopy(engine::PixelFx*) override { return copy(); }
    engine::Surface* scaledCopy(float, float) override { return copy(); }
    engine::Surface* scaledCopy(float) override { return copy(); }
    engine::Surface* copy() override;
    void scale(float, float) override {}
    void scale(float) override {}
    void applyFx(engine::PixelFx*, const engine::Rect<int>&) override {}
    void applyFx(engine::PixelFx*) override {}
    void saveAsPng(engine::Writer*) override {}
    void loadPng(engine::InputStream*) override {}
    void trimToOpaque() override {}
    void debugDump() override {}
    // Counts four bytes per pixel whether or not pixels exist: a 10 x 20 surface reports 800.
    int getByteSize() const override { return m_width * m_height * 4; }

private:
    std::string m_name;
    int m_width;
    int m_height;
    // A new surface reports kPixelOpaque until setPixelKind changes it.
    int m_kind = engine::kPixelOpaque;
    // Held as an array so getOrigin can hand out both coordinates through one pointer.
    float m_origin[2] = {0.0f, 0.0f};
};

} // namespace testsupport

// engine::Surface: a picture of 32-bit pixels with a name, an origin and a pixel kind.
#pragma once

#include "engine/Color.h"
#include "engine/Interface.h"
#include "engine/Rect.h"

#include <cstdint>
#include <string>

namespace engine {

class InputStream;
class PixelFx;
class Writer;

// Pixel kinds: how the software draw context combines a surface with its destination.
inline constexpr int kPixelOpaque = 0;
inline constexpr int kPixelAlphaTest = 1;
inline constexpr int kPixelAlphaBlend = 2; // colour stored premultiplied by alpha
inline constexpr int kPixelAlphaAdd = 3;
inline constexpr int kPixelAlphaIntersect = 4;

class Surface : public virtual Interface {
public:
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // Bounding box of the pixels whose alpha is not 0; returns out.
    virtual Rect<int>* getOpaqueBounds(Rect<int>* out) = 0;
    virtual void reserved(int, int, int) = 0;
    virtual void setAnchor(int anchor) = 0;
    virtual void setOrigin(float x, float y) = 0;
    // Origin x followed by origin y.
    virtual const float* getOrigin() const = 0;
    virtual void setPixelKind(int kind, uint8_t param) = 0;
    virtual int getPixelKind() const = 0;
    virtual void loadAlpha(const std::string& name, bool fromFile, bool premultiply) = 0;
    virtual void fillRect(const Color& color, const Rect<int>& rect) = 0;
    virtual void fill(const Color& color) = 0;
    virtual Surface* scaledFxCopy(float scale, PixelFx* fx) = 0;
    virtual Surface* fxCopy(PixelFx* fx) = 0;
    virtual Surface* scaledCopy(float sx, float sy) = 0;
    virtual Surface* scaledCopy(float s) = 0;
    virtual Surface* copy() = 0;
    virtual void scale(float sx, float sy) = 0;
    virtual void scale(float s) = 0;
    virtual void applyFx(PixelFx* fx, const Rect<int>& rect) = 0;
    virtual void applyFx(PixelFx* fx) = 0;
    virtual void saveAsPng(Writer* writer) = 0;
    virtual void loadPng(InputStream* stream) = 0;
    virtual void trimToOpaque() = 0;
    virtual void debugDump() = 0;
    virtual int getByteSize() const = 0;
};

} // namespace engine

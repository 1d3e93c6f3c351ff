// dxdriver::AbstractSurface: what the memory surface and the display share: name, origin and
// anchors (kept in untrimmed coordinates), pixel kind, the lock record and the debug line.
#pragma once

#include "dxdriver/LockedArea.h"
#include "engine/Object.h"
#include "engine/Surface.h"

#include <cstdint>
#include <string>

namespace dxdriver {

// Anchors of setAnchor, by the words the screen layouts use for them ("pivotPoint").
inline constexpr int kAnchorUpperLeft = 0;
inline constexpr int kAnchorCenter = 1;
inline constexpr int kAnchorBottomCenter = 2;
inline constexpr int kAnchorTopCenter = 3;
inline constexpr int kAnchorUpperRight = 4;
inline constexpr int kAnchorLowerLeft = 5;
inline constexpr int kAnchorLowerRight = 6;

class AbstractSurface : public engine::Object, public engine::Surface {
public:
    AbstractSurface() = default;
    ~AbstractSurface() override = default;
    AbstractSurface(const AbstractSurface&) = delete;
    AbstractSurface& operator=(const AbstractSurface&) = delete;

    // Direct pixel access. Each surface owns one record: a second lock overwrites the first.
    virtual LockedArea* lock(const engine::Rect<int>* rect) = 0;
    virtual LockedArea* lockAll() = 0;
    virtual void unlock() = 0;
    // Access for drawing from this surface: unlike lock, it promises that the pixels stay as they
    // are.
    virtual LockedArea* lockToRead(const engine::Rect<int>* rect) { return lock(rect); }
    // What is known of the pixels as they are, or null. A surface that has one makes it when a
    // draw finds its pixels unchanged since the draw before, so pictures redrawn between draws
    // are never scanned.
    virtual const PixelSummary* getPixelSummary() { return nullptr; }
    virtual uint8_t getPixelParam() const { return m_pixelParam; }

    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    // The base knows no pixels: the all-zero rectangle.
    engine::Rect<int>* getOpaqueBounds(engine::Rect<int>* out) override;
    void reserved(int, int, int) override {}
    // The origin at a named point of the untrimmed picture. The right edge is x = width while the
    // bottom edge is y = height - 1; layouts were placed with exactly these points.
    void setAnchor(int anchor) override;
    // Coordinates are of the untrimmed picture; the trim offset is taken off here.
    void setOrigin(float x, float y) override;
    const float* getOrigin() const override { return m_origin; }
    void setPixelKind(int kind, uint8_t param) override;
    int getPixelKind() const override { return m_pixelKind; }
    void fillRect(const engine::Color&, const engine::Rect<int>&) override {}
    void fill(const engine::Color&) override {}
    void applyFx(engine::PixelFx*, const engine::Rect<int>&) override {}
    void applyFx(engine::PixelFx*) override {}
    void trimToOpaque() override {}
    void debugDump() override;
    int getByteSize() const override { return getWidth() * getHeight() * 4; }

protected:
    int32_t m_untrimmedWidth = 0;
    int32_t m_untrimmedHeight = 0;
    int32_t m_trimLeft = 0;
    int32_t m_trimTop = 0;
    bool m_trimmed = false;
    int32_t m_pixelKind = engine::kPixelOpaque;
    uint8_t m_pixelParam = 0;
    float m_origin[2] = {0.0f, 0.0f};
    LockedArea m_lockedArea;
    std::string m_name;
};

} // namespace dxdriver

// SurfaceCombiner: the per-pixel effect that combines a source surface into the surface it runs
// over, one pixel at a time, by the rule of a pixel combiner; and the six rules themes use.
#pragma once

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/PixelFx.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Surface;
}

class SurfaceCombiner : public engine::PixelFx, public engine::Object {
public:
    // A combination rule on colours of 0..1 per channel (the stored, premultiplied bytes / 255).
    class IPixelCombiner : public virtual engine::Interface {
    public:
        virtual engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                       const engine::Vector2<int>& position) = 0;
        // A run of count pixels (words 0xAARRGGBB) of one row, combined in place into dst; y and
        // x are the position of the first. Gives exactly what combine gives pixel by pixel; the
        // base does just that, the combiners here override it with whole-number arithmetic.
        virtual void combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y);

    protected:
        ~IPixelCombiner() = default;
    };

    // Reads the source's pixels in place when the surface gives direct access, else once, up
    // front, through a copy; never writes to the source: another thread may be drawing from it.
    SurfaceCombiner(engine::Surface* source, IPixelCombiner* combiner);
    ~SurfaceCombiner() override;

    // Combines the source into destination where the two overlap, row by row when destination
    // gives direct access, else as its pixel effect. Pixels outside the source stay unchanged.
    void combineInto(engine::Surface* destination);

    // Pixels the source does not cover stay as they are. Each channel of the result is clamped
    // to 0..255 before it becomes a byte.
    void apply(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* outR, uint8_t* outG, uint8_t* outB,
               uint8_t* outA) override;
    std::string getName() const override { return "SurfaceCombiner"; }

    // The combination of the current destination pixel with src, kept as the result colour.
    virtual void combine(const engine::Color& src);

    // A channel of 0..1 as a byte: scaled by 255, clamped to 0..255, truncated, so that the
    // combiners give the whole-number results of their formulas on the stored bytes.
    static uint8_t toByte(float channel);
    // The float nearest to 1/255, by which bytes become channels.
    static constexpr float kByteScale = 1.0f / 255.0f;

private:
    uint32_t sourcePixel(int x, int y) const {
        return m_sourceRows[static_cast<size_t>(y) * static_cast<size_t>(m_sourcePitch) + static_cast<size_t>(x)];
    }

    engine::Ref<IPixelCombiner> m_combiner;
    engine::Ref<engine::Surface> m_source;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourcePitch = 0;
    const uint32_t* m_sourceRows = nullptr;
    std::vector<uint32_t> m_sourceCopy; // 0xAARRGGBB, when the source gives no direct access
    engine::Color m_destination{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Vector2<int> m_position{0, 0};
    engine::Color m_result{1.0f, 1.0f, 1.0f, 1.0f};
};

// out.c = src.c
class PixelCombinerOverwrite : public SurfaceCombiner::IPixelCombiner, public engine::Object {
public:
    engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                           const engine::Vector2<int>& position) override;
    void combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y) override;
};

// out.c = min(dst.c + src.c, 1)
class PixelCombinerAdd : public SurfaceCombiner::IPixelCombiner, public engine::Object {
public:
    engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                           const engine::Vector2<int>& position) override;
    void combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y) override;
};

// out.c = dst.c x src.c
class PixelCombinerMultiply : public SurfaceCombiner::IPixelCombiner, public engine::Object {
public:
    engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                           const engine::Vector2<int>& position) override;
    void combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y) override;
};

// out.c = dst.c x src.alpha, alpha included
class PixelCombinerMask : public SurfaceCombiner::IPixelCombiner, public engine::Object {
public:
    engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                           const engine::Vector2<int>& position) override;
    void combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y) override;
};

// out.c = (1 - src.alpha) x dst.c + src.alpha x src.c, alpha included
class PixelCombinerBlend : public SurfaceCombiner::IPixelCombiner, public engine::Object {
public:
    engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                           const engine::Vector2<int>& position) override;
    void combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y) override;
};

// out.c = dst.c x (1 - src.alpha)
class PixelCombinerAntiMask : public PixelCombinerMask {
public:
    engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                           const engine::Vector2<int>& position) override;
    void combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y) override;
};

// The combiner of a composite layer's action ("overwrite", "add", "multiply", "mask", "blend",
// "antimask", compared exactly), new for the caller; null for any other action.
SurfaceCombiner::IPixelCombiner* createPixelCombiner(const std::string& action);

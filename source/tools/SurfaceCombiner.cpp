// The pixel combination of composites: the source's pixels are read once through a copy, then
// the destination runs the combiner over its own pixels.
#include "tools/SurfaceCombiner.h"

#include "engine/Surface.h"

#include <algorithm>

namespace {

// Records each pixel it is shown; it runs over a private copy, so nothing it writes matters.
class PixelReader final : public engine::PixelFx {
public:
    PixelReader(std::vector<uint32_t>& pixels, int width) : m_pixels(pixels), m_width(width) {}

    void apply(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* outR, uint8_t* outG, uint8_t* outB,
               uint8_t* outA) override {
        m_pixels[static_cast<size_t>(y) * m_width + x] =
            uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | uint32_t{b};
        *outR = r;
        *outG = g;
        *outB = b;
        *outA = a;
    }
    std::string getName() const override { return "read"; }

private:
    std::vector<uint32_t>& m_pixels;
    int m_width;
};

} // namespace

SurfaceCombiner::SurfaceCombiner(engine::Surface* source, IPixelCombiner* combiner) : m_combiner(combiner) {
    if (!source || source->getWidth() < 1 || source->getHeight() < 1) {
        return;
    }
    m_sourceWidth = source->getWidth();
    m_sourceHeight = source->getHeight();
    m_sourcePixels.assign(static_cast<size_t>(m_sourceWidth) * m_sourceHeight, 0);
    PixelReader reader(m_sourcePixels, m_sourceWidth);
    // fxCopy reads the source and writes only the new copy, which is dropped at once.
    engine::Ref<engine::Surface> scratch(source->fxCopy(&reader));
}

SurfaceCombiner::~SurfaceCombiner() = default;

uint8_t SurfaceCombiner::toByte(float channel) {
    // The exact results of the combiners on bytes are multiples of 1/255 before the scaling,
    // which float arithmetic can land a hair below; half of 1/256 lifts them back without ever
    // reaching the next whole number from a true fraction (those are at least 1/255 below it).
    const float scaled = channel * 255.0f + 1.0f / 512.0f;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(scaled);
}

void SurfaceCombiner::apply(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* outR, uint8_t* outG,
                            uint8_t* outB, uint8_t* outA) {
    if (x < 0 || y < 0 || x >= m_sourceWidth || y >= m_sourceHeight) {
        *outR = r;
        *outG = g;
        *outB = b;
        *outA = a;
        return;
    }
    m_position = engine::Vector2<int>(x, y);
    m_destination = engine::Color(r * kByteScale, g * kByteScale, b * kByteScale, a * kByteScale);
    const uint32_t p = m_sourcePixels[static_cast<size_t>(y) * m_sourceWidth + x];
    combine(engine::Color(static_cast<float>((p >> 16) & 0xff) * kByteScale,
                          static_cast<float>((p >> 8) & 0xff) * kByteScale, static_cast<float>(p & 0xff) * kByteScale,
                          static_cast<float>(p >> 24) * kByteScale));
    *outR = toByte(m_result.r);
    *outG = toByte(m_result.g);
    *outB = toByte(m_result.b);
    *outA = toByte(m_result.a);
}

void SurfaceCombiner::combine(const engine::Color& src) {
    if (m_combiner) {
        m_combiner->combine(m_result, m_destination, src, m_position);
    }
}

engine::Color& PixelCombinerOverwrite::combine(engine::Color& out, const engine::Color&, const engine::Color& src,
                                               const engine::Vector2<int>&) {
    out = src;
    return out;
}

engine::Color& PixelCombinerAdd::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                         const engine::Vector2<int>&) {
    out = engine::Color(std::min(dst.r + src.r, 1.0f), std::min(dst.g + src.g, 1.0f), std::min(dst.b + src.b, 1.0f),
                        std::min(dst.a + src.a, 1.0f));
    return out;
}

engine::Color& PixelCombinerMultiply::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                              const engine::Vector2<int>&) {
    out = engine::Color(dst.r * src.r, dst.g * src.g, dst.b * src.b, dst.a * src.a);
    return out;
}

engine::Color& PixelCombinerMask::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                          const engine::Vector2<int>&) {
    out = engine::Color(dst.r * src.a, dst.g * src.a, dst.b * src.a, dst.a * src.a);
    return out;
}

engine::Color& PixelCombinerBlend::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                           const engine::Vector2<int>&) {
    const float keep = 1.0f - src.a;
    out = engine::Color(keep * dst.r + src.a * src.r, keep * dst.g + src.a * src.g, keep * dst.b + src.a * src.b,
                        keep * dst.a + src.a * src.a);
    return out;
}

engine::Color& PixelCombinerAntiMask::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                              const engine::Vector2<int>&) {
    const float keep = 1.0f - src.a;
    out = engine::Color(dst.r * keep, dst.g * keep, dst.b * keep, dst.a * keep);
    return out;
}

SurfaceCombiner::IPixelCombiner* createPixelCombiner(const std::string& action) {
    if (action == "overwrite") {
        return new PixelCombinerOverwrite();
    }
    if (action == "add") {
        return new PixelCombinerAdd();
    }
    if (action == "multiply") {
        return new PixelCombinerMultiply();
    }
    if (action == "mask") {
        return new PixelCombinerMask();
    }
    if (action == "blend") {
        return new PixelCombinerBlend();
    }
    if (action == "antimask") {
        return new PixelCombinerAntiMask();
    }
    return nullptr;
}

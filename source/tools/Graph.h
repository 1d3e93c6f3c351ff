// Graph: a black panel that plots the recent samples of timing rings as lines or as stacked bars
// over horizontal grid lines, for the developer timing views.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Rect.h"

#include <string>
#include <vector>

namespace engine {
class TimingRing;
}

class Graph : public engine::Component {
public:
    static constexpr int kLine = 0;
    static constexpr int kBars = 1;

    struct Series {
        engine::Color color;
        int kind = kLine;
        // Not owned; the ring's full scale is the divisor of its samples.
        engine::TimingRing* source = nullptr;
    };

    explicit Graph(const engine::Rect<float>& bounds);
    ~Graph() override;

    std::string getClassName() override { return "GraphItem"; }
    void draw(engine::DrawContext* ctx) override;
    // Keeps the rectangle; only clears the bounds-dirty bit.
    void updateBounds() override;
    virtual void setRect(const engine::Rect<float>& bounds) { m_bounds = bounds; }
    // divisions horizontal grid lines, which also make the vertical unit (height / divisions).
    virtual void setGrid(int divisions, int spareCount);
    void addSeries(const engine::Color& color, engine::TimingRing* source, int kind);

    const std::vector<Series>& getSeries() const { return m_series; }

    // A rectangle's edges as pixels, each clamped to the coordinate range draws can use.
    static engine::Rect<int> toPixels(const engine::Rect<float>& rect);
    // floor or ceil of value, clamped first so that no value overflows the cast.
    static int floorToPixel(double value);
    static int ceilToPixel(double value);

private:
    std::vector<Series> m_series;
    int m_spareCount = 0;
    int m_divisions = 0;
};

// Graph: bars of consecutive bar series stack on the tops the previous bar series left; samples
// are read oldest first. A ring without samples, or with a divisor of 0 or less, draws nothing.
#include "tools/Graph.h"

#include "engine/DrawContext.h"
#include "engine/TimingRing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPixelLimit = 1.0e6;

// NaN becomes 0 and every other value is held within plus or minus 1e6, so the int casts in the
// pixel helpers stay within int's range.
double clampPixel(double value) {
    if (std::isnan(value)) {
        return 0.0;
    }
    return std::clamp(value, -kPixelLimit, kPixelLimit);
}

} // namespace

Graph::Graph(const engine::Rect<float>& bounds) {
    m_bounds = bounds;
    setFlags(engine::kFlagVisible);
}

Graph::~Graph() = default;

int Graph::floorToPixel(double value) {
    return static_cast<int>(std::floor(clampPixel(value)));
}

int Graph::ceilToPixel(double value) {
    return static_cast<int>(std::ceil(clampPixel(value)));
}

engine::Rect<int> Graph::toPixels(const engine::Rect<float>& rect) {
    // This truncates toward zero after clamping, unlike floorToPixel.
    const auto pixel = [](float v) { return static_cast<int>(clampPixel(v)); };
    return engine::Rect<int>(pixel(rect.left), pixel(rect.top), pixel(rect.right), pixel(rect.bottom));
}

void Graph::updateBounds() {
    refreshFlags(engine::kFlagBoundsDirty);
}

void Graph::setGrid(int divisions, int spareCount) {
    m_divisions = divisions;
    m_spareCount = spareCount;
}

void Graph::addSeries(const engine::Color& color, engine::TimingRing* source, int kind) {
    m_series.push_back(Series{color, kind, source});
}

void Graph::draw(engine::DrawContext* ctx) {
    const float left = m_bounds.left;
    const float top = m_bounds.top;
    const float right = m_bounds.right;
    const float bottom = m_bounds.bottom;
    // The panel is filled black before any series is drawn.
    ctx->getState().color = engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    const engine::Rect<int> panel = toPixels(m_bounds);
    ctx->fillRect(&panel);

    const double width = static_cast<double>(right) - left;
    // This is the height of one grid division, or a fixed 50 without divisions. A 200-high panel
    // with 4 divisions gives 50, so a sample equal to the ring's full scale rises 50 pixels.
    const double unit = m_divisions > 0 ? (static_cast<double>(bottom) - top) / m_divisions : 50.0;
    std::vector<int> barTops;
    for (const Series& series : m_series) {
        if (!series.source) {
            continue;
        }
        const int n = series.source->size();
        const double divisor = static_cast<double>(series.source->getFullScale());
        // The test !(divisor > 0.0) also rejects a NaN full scale.
        if (n <= 0 || !(divisor > 0.0)) {
            continue;
        }
        const auto value = [&](int i) { return static_cast<double>(series.source->getSample(i)) * unit / divisor; };
        // Samples are spread evenly over the width: 100 samples over 300 pixels give a step of 3.
        const double step = width / n;
        ctx->getState().color = series.color;
        if (series.kind == kLine && n >= 2) {
            // Line points sit in the middle of each step. Each next x is floored from the previous
            // pixel x, so rounding carries along the line.
            int x0 = floorToPixel(step * 0.5 + left);
            int y0 = ceilToPixel(bottom - value(0));
            for (int i = 1; i < n; ++i) {
                const int x1 = floorToPixel(x0 + step);
                const int y1 = ceilToPixel(bottom - value(i));
                const engine::Vector2<float> from(static_cast<float>(x0), static_cast<float>(y0));
                const engine::Vector2<float> to(static_cast<float>(x1), static_cast<float>(y1));
                ctx->drawLine(&from, &to);
                x0 = x1;
                y0 = y1;
            }
        } else if (series.kind == kBars) {
            // resize fills only new entries with the bottom pixel. Entries left by an earlier bar
            // series keep their tops, so this series' bar i stands on the previous series' bar i.
            barTops.resize(static_cast<size_t>(n), ceilToPixel(bottom));
            int x = floorToPixel(left);
            for (int i = 0; i < n; ++i) {
                const int x1 = floorToPixel(x + step);
                const int base = barTops[static_cast<size_t>(i)];
                const int t = ceilToPixel(base - value(i));
                const engine::Rect<int> bar(x, t, x1, base);
                ctx->fillRect(&bar);
                // The new top becomes the base for the next bar series at this index.
                barTops[static_cast<size_t>(i)] = t;
                x = x1;
            }
        }
    }

    ctx->getState().color = engine::Color(1.0f, 1.0f, 1.0f, 0.5f);
    // Line i sits i units above the bottom, starting at the bottom edge itself. With 4 divisions
    // of 50, lines fall at bottom, bottom-50, bottom-100 and bottom-150.
    for (int i = 0; i < m_divisions; ++i) {
        const float y = static_cast<float>(bottom - i * unit);
        const engine::Vector2<float> from(left, y);
        const engine::Vector2<float> to(right, y);
        ctx->drawLine(&from, &to);
    }
}

// DebugHud: while off it is hidden and left out of the update pass, so it costs nothing; the recent
// frame rates are bounded at twenty.
#include "game/shell/DebugHud.h"

#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/TimingRing.h"
#include "engine/UpdateContext.h"
#include "tools/Graph.h"
#include "tools/RectangleItem.h"
#include "tools/TextItem.h"

#include <cstdio>
#include <deque>
#include <numeric>

namespace {

// The sum in updateTexts is scaled by 0.05, one twentieth, so this bound and that factor must
// change together.
constexpr size_t kRecentFrames = 20;
// Hiding works through the visible bit: setShown puts it into a component's suppressedFlags and
// clears it again, leaving the component's own flags unchanged.
constexpr uint32_t kHidden = engine::kFlagVisible;

// One graph series: the engine timing ring it reads, by index, its colour, and whether it is drawn
// as Graph::kBars or Graph::kLine.
struct RingSeries {
    int ring;
    engine::Color color;
    int kind;
};

// The update, draw and present rings first, stacked, then the others.
constexpr RingSeries kSeries[] = {
    {6, {0.0f, 0.0f, 1.0f, 1.0f}, Graph::kBars},  {7, {0.0f, 1.0f, 0.0f, 1.0f}, Graph::kBars},
    {8, {1.0f, 0.0f, 0.0f, 1.0f}, Graph::kBars},  {0, {0.0f, 1.0f, 1.0f, 1.0f}, Graph::kBars},
    {1, {1.0f, 0.0f, 1.0f, 1.0f}, Graph::kBars},  {3, {1.0f, 1.0f, 1.0f, 1.0f}, Graph::kBars},
    {5, {0.0f, 1.0f, 1.0f, 1.0f}, Graph::kLine},  {4, {1.0f, 1.0f, 0.0f, 1.0f}, Graph::kLine},
    {10, {1.0f, 0.0f, 1.0f, 1.0f}, Graph::kLine}, {9, {0.0f, 1.0f, 0.0f, 1.0f}, Graph::kLine},
};

// A function-local static, built on the first call and shared by every DebugHud; only updateTexts
// adds to it and only clearRecentFrameRates empties it.
std::deque<float>& recentFrameRates() {
    static std::deque<float> rates;
    return rates;
}

// The mean of a ring's samples in milliseconds; 0 for a ring that is missing or empty.
double ringMilliseconds(engine::Engine& engine, int index) {
    const engine::TimingRing* ring = engine.getTimingRing(index);
    const int64_t ticksPerSecond = engine.getTicksPerSecond();
    if (!ring || ring->size() == 0 || ticksPerSecond <= 0) {
        return 0.0;
    }
    // The mean is taken in whole ticks, so any fraction is dropped: a sum of 50000 ticks over 3
    // samples gives 16666, which at 1000000 ticks per second is 16.666 ms.
    const int64_t meanTicks = ring->getSum() / ring->size();
    return static_cast<double>(meanTicks) * 1000.0 / static_cast<double>(ticksPerSecond);
}

} // namespace

// The perf panel and its six lines sit at the origin, 10 units apart from y 0 to 50, and the graph
// group is moved to y 200 below them.
DebugHud::DebugHud(const std::string& fontName) {
    m_graphGroup = engine::Ref<engine::Container>(new engine::Container("GraphGroup"));
    m_perfGroup = engine::Ref<engine::Container>(new engine::Container("PerfGroup"));
    addChild(m_graphGroup.get());
    addChild(m_perfGroup.get());
    m_graphGroup->setPosition(0.0f, 200.0f);

    const engine::Ref<RectangleItem> panel(new RectangleItem(0.0f, 0.0f, 120.0f, 80.0f));
    panel->setColor(engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    panel->setOpacity(0.8f);
    m_perfGroup->addChild(panel.get());

    for (int i = 0; i < kLineCount; ++i) {
        m_lines[i] = engine::Ref<TextItem>(new TextItem());
        m_lines[i]->setFontName(fontName);
        m_lines[i]->setXAlign(0);
        m_lines[i]->setPosition(5.0f, 10.0f * static_cast<float>(i));
        m_perfGroup->addChild(m_lines[i].get());
    }

    // Detached from the engine's key-down signal and made non-interactive, so the HUD takes no
    // input itself; m_displayMode changes only through cycle.
    if (engine::gEngine) {
        engine::gEngine->keyDownSignal.disconnect(this);
    }
    setInteractive(false);

    // Starts in the same state as mode 0 of cycle: all three parts hidden and the update flag
    // cleared and propagated, so a new HUD stays out of the update pass until cycled on.
    setOpacity(1.0f);
    setShown(this, false);
    setShown(m_perfGroup.get(), false);
    setShown(m_graphGroup.get(), false);
    m_ownFlags &= ~engine::kFlagNeedsUpdate;
    refreshFlags(engine::kFlagNeedsUpdate);

    // One series per kSeries entry in table order; with no engine, every series gets a null ring.
    m_graph = engine::Ref<Graph>(new Graph(engine::Rect<float>(0.0f, 0.0f, 180.0f, 400.0f)));
    m_graph->setGrid(3, 1);
    m_graph->setPosition(0.0f, 0.0f);
    m_graphGroup->addChild(m_graph.get());
    for (const RingSeries& series : kSeries) {
        m_graph->addSeries(series.color, engine::gEngine ? engine::gEngine->getTimingRing(series.ring) : nullptr,
                           series.kind);
    }
}

DebugHud::~DebugHud() = default;

void DebugHud::setShown(engine::Component* component, bool shown) {
    if (shown) {
        component->suppressedFlags &= ~kHidden;
    } else {
        component->suppressedFlags |= kHidden;
    }
}

bool DebugHud::cycle() {
    // Steps 0 to 1 to 2, and from 3 back to 0; mode 2 is never kept, because the default case
    // turns it into 3.
    m_displayMode = m_displayMode + 1 > 3 ? 0 : m_displayMode + 1;
    switch (m_displayMode) {
    case 0:
        setShown(this, false);
        setShown(m_perfGroup.get(), false);
        setShown(m_graphGroup.get(), false);
        m_ownFlags &= ~engine::kFlagNeedsUpdate;
        refreshFlags(engine::kFlagNeedsUpdate);
        return false;
    // Shows the HUD and its text panel and sets the update flag again so updateTexts runs; the
    // graph group stays hidden.
    case 1:
        setShown(this, true);
        setShown(m_perfGroup.get(), true);
        setFlags(engine::kFlagNeedsUpdate);
        return false;
    // Reached from mode 1: the graph group is shown beside the still-shown panel, and the mode is
    // stored as 3 so the next call wraps to 0.
    default:
        setShown(m_graphGroup.get(), true);
        m_displayMode = 3;
        return true;
    }
}

void DebugHud::clearRecentFrameRates() {
    recentFrameRates().clear();
}

void DebugHud::updateTexts(engine::UpdateContext* ctx) {
    engine::Engine* const engine = engine::gEngine;
    // In mode 0 no line is rewritten, but the children are still updated below.
    if (engine && m_displayMode != 0) {
        char text[64];
        const float fps = engine->getAverageFps();
        std::snprintf(text, sizeof text, "FPS: %.2f", static_cast<double>(fps));
        m_lines[kFps]->setString(text);

        // With 10 frames seen at 60 fps the sum is 600, so the average reads 30.00 and the frame
        // time 33.33ms; from the twentieth frame on, the average is the true mean.
        std::deque<float>& rates = recentFrameRates();
        rates.push_back(fps);
        while (rates.size() > kRecentFrames) {
            rates.pop_front();
        }
        // The sum over twenty frames: while fewer have been seen the average reads low, and the small
        // start keeps the frame time finite.
        const float average = (0.0001f + std::accumulate(rates.begin(), rates.end(), 0.0f)) * 0.05f;
        std::snprintf(text, sizeof text, "Avg FPS: %.2f", static_cast<double>(average));
        m_lines[kAverageFps]->setString(text);
        std::snprintf(text, sizeof text, "Frame Time: %.2fms", 1000.0 / static_cast<double>(average));
        m_lines[kFrameTime]->setString(text);

        // Rings 6, 7 and 8 are the update, draw and present rings that kSeries stacks as bars.
        std::snprintf(text, sizeof text, "Update Time: %.2fms", ringMilliseconds(*engine, 6));
        m_lines[kUpdateTime]->setString(text);
        std::snprintf(text, sizeof text, "Draw Time: %.2fms", ringMilliseconds(*engine, 7));
        m_lines[kDrawTime]->setString(text);
        std::snprintf(text, sizeof text, "Present Time: %.2fms", ringMilliseconds(*engine, 8));
        m_lines[kPresentTime]->setString(text);
    }
    ScreenLayout::update(ctx);
}

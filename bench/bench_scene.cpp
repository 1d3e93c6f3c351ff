// The scene graph's per-frame cost: update, bounds and draw of a tree of images against a draw
// context that draws nothing, beside a flat loop doing the same arithmetic; the same frame drawn
// into a real target beside pixman compositing the same pictures in a plain loop; and clip-region
// resolution beside pixman's region operations on the same rectangles.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/LockedArea.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Image.h"
#include "engine/Modifier.h"
#include "engine/Random.h"
#include "engine/RectList.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <pixman.h>
#include <vector>

namespace {

// Images per Container, and the count is rounded down to a multiple of it: an argument of 1000
// gives 20 groups, and 1030 would also give 20, dropping 30 images.
constexpr int kGroupSize = 50;
// Index i gets a wave when i % 14 == 0, so 1000 images give indices 0, 14, ..., 994, which is 72
// moving images.
constexpr int kAnimatedEvery = 14; // about 7 percent
// One frame's step. It feeds both UpdateContext::dt and stepWaves, so the tree and the flat arrays
// advance their waves at the same rate.
constexpr float kDt = 1.0f / 60.0f;
// Turns a wave's phase in periods into radians inside stepWaves.
constexpr float kPi = 3.14159265358979f;

// Counts the three drawImage overloads and ignores every other primitive. SceneFrame_Ours
// therefore times tree traversal and per-image calls with no pixel work.
class NullDrawContext : public engine::Object, public engine::DrawContext {
public:
    void drawImage(engine::Surface*, const engine::Rect<int>*, float, float) override { ++draws; }
    void drawImage(engine::Surface*, float, float) override { ++draws; }
    void drawImage(engine::Surface*) override { ++draws; }
    void drawRect(const engine::Rect<int>*) override {}
    void drawRect(float, float) override {}
    void fillRect(const engine::Rect<int>*) override {}
    void fillRect(float, float) override {}
    void drawLine(const engine::Vector2<float>*, const engine::Vector2<float>*) override {}
    void drawCircle(const engine::Vector2<float>*, float) override {}
    void clear() override {}
    void fillAll() override {}

    // Read only after the timed loop, through DoNotOptimize, so the counting calls cannot be
    // dropped.
    int64_t draws = 0;
};

// One 32 x 32 surface built on first call and kept in a function-local static, with its origin at
// the centre. Its pixels are not filled here.
engine::Ref<engine::Surface> sprite() {
    static engine::Ref<dxdriver::EngineSurface> surface = [] {
        engine::Ref<dxdriver::EngineSurface> s(new dxdriver::EngineSurface());
        s->resize(32, 32);
        s->setOrigin(16.0f, 16.0f);
        return s;
    }();
    // Each caller gets a Ref to the same static surface.
    return surface;
}

// A fixed spread of places shared by the tree and the flat arrays. For example, i = 20 gives (740
// % 760, 1060 % 560) = (740, 500).
engine::Vector2<float> placeOf(int i) {
    return {static_cast<float>((i * 37) % 760), static_cast<float>((i * 53) % 560)};
}

// Iteration-invariant rate multiplies count by iterations over elapsed time, and kInvert flips it,
// so the counter reads as seconds per image.
void reportPerComponent(benchmark::State& state, int count) {
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A picture worth drawing for the frames that fill a real target: a premultiplied disc with a soft
// rim and colour gradients on a clear margin, centred on its origin.
engine::Ref<dxdriver::EngineSurface> discSprite() {
    // Built once. Alpha is 255 within 13 pixels of the centre, ramps down to 0 by 15, and is clear
    // beyond that.
    static engine::Ref<dxdriver::EngineSurface> surface = [] {
        engine::Ref<dxdriver::EngineSurface> s(new dxdriver::EngineSurface());
        s->resize(32, 32);
        const dxdriver::LockedArea area = *s->lockAll();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // 15.5 lies between pixels 15 and 16, so the disc is symmetric in the 32-pixel
                // grid.
                const float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f);
                // The rim ramp is (15 - d) * 127. At d = 14 that gives 127, and just past 13 it
                // gives about 254.
                const uint32_t a = d < 13.0f ? 255u : d < 15.0f ? static_cast<uint32_t>((15.0f - d) * 127.0f) : 0u;
                // Premultiplies with rounding. For c = 248 and a = 127: (31496 + 127) / 255 = 124.
                const auto pre = [a](uint32_t c) { return (c * a + 127u) / 255u; };
                // Alpha goes in the top byte, red rises with x (x * 8 is at most 248), green rises
                // with y, and blue is a constant 160, all premultiplied.
                area.row(y)[x] = a << 24 | pre(static_cast<uint32_t>(x * 8)) << 16 |
                                 pre(static_cast<uint32_t>(y * 8)) << 8 | pre(160u);
            }
        }
        s->unlock();
        // Unlike sprite(), whose pixel kind is left as created, this surface is set to
        // kPixelAlphaBlend.
        s->setPixelKind(engine::kPixelAlphaBlend, 0);
        // The origin at the centre is read back through getOrigin by the flat and pixman paths, so
        // they subtract the same 16-pixel offset.
        s->setOrigin(16.0f, 16.0f);
        return s;
    }();
    return surface;
}

// Groups of kGroupSize images under the scene, one in kAnimatedEvery moved by a wave modifier.
engine::Ref<engine::Scene> imageTree(int count, engine::Surface* surface) {
    engine::Ref<engine::Scene> scene(new engine::Scene);
    // count / kGroupSize groups, with the remainder dropped exactly as flatScene drops it.
    for (int g = 0; g < count / kGroupSize; ++g) {
        engine::Ref<engine::Container> group(new engine::Container);
        // Group offsets cycle through four x values and three y values, 10 pixels apart. For
        // example, g = 5 gives (10, 20).
        group->setPosition(static_cast<float>(g % 4) * 10.0f, static_cast<float>(g % 3) * 10.0f);
        scene->addChild(group.get());
        for (int k = 0; k < kGroupSize; ++k) {
            const int i = g * kGroupSize + k;
            // Every image shares the one surface passed in.
            engine::Ref<engine::Image> image(new engine::Image(surface));
            image->setPosition(placeOf(i));
            // The same selection as flatScene. stepWaves repeats the constants 2, 3, 6 and 4 and
            // the starting phase i * 0.01.
            if (i % kAnimatedEvery == 0) {
                image->addModifier(engine::Ref<engine::Modifier>(
                                       new engine::WaveModifier(2.0f, 3.0f, 6.0f, 4.0f, static_cast<float>(i) * 0.01f))
                                       .get());
            }
            group->addChild(image.get());
        }
    }
    return scene;
}

void SceneFrame_Ours(benchmark::State& state) {
    // The benchmark argument is the number of images.
    const int count = static_cast<int>(state.range(0));
    engine::Ref<engine::Surface> surface = sprite();
    engine::Ref<engine::Scene> scene = imageTree(count, surface.get());
    engine::Ref<NullDrawContext> ctx(new NullDrawContext);
    engine::UpdateContext update;
    update.dt = kDt;
    // One update outside timing, so the timed loop starts from a tree that has already been
    // updated once.
    scene->update(&update);
    for (auto _ : state) {
        // Each timed frame is an update followed by a draw into the null context.
        scene->update(&update);
        scene->draw(ctx.get());
    }
    benchmark::DoNotOptimize(ctx->draws);
    // Bounds are asked for once, after timing, to keep the tree's result observable.
    benchmark::DoNotOptimize(scene->getBounds());
    reportPerComponent(state, count);
}

// The same work with no tree: flat arrays, the wave arithmetic, image bounds for the moved
// ones, united per group, and one draw per image with its translation and opacity.
struct FlatItem {
    engine::Vector2<float> position;
    // Scale stays 1 here. It is kept so the bounds arithmetic matches a scaled image.
    engine::Vector2<float> scale{1.0f, 1.0f};
    float opacity = 1.0f;
    // Cached bounds, recomputed only while dirty.
    engine::Rect<float> bounds;
    // Index into the waves vector, or -1 for an image that never moves.
    int wave = -1;
    // Starts true so every item gets bounds on the first frame.
    bool dirty = true;
};

struct FlatWave {
    // Starts at i * 0.01, the phase imageTree gives the wave modifier.
    float time;
    // The offset applied last step. Each step adds only the change from it, so the item swings
    // around its base place instead of drifting.
    float lastX = 0.0f;
    float lastY = 0.0f;
};

struct FlatGroup {
    engine::Vector2<float> position;
    // Union of the group's item bounds, in scene coordinates.
    engine::Rect<float> bounds;
};

// The wave modifier's arithmetic on the moving items.
void stepWaves(std::vector<FlatItem>& items, std::vector<FlatWave>& waves) {
    for (FlatItem& item : items) {
        if (item.wave < 0) {
            continue;
        }
        // flatScene assigns every non-negative index from waves.size(), so the index is always in
        // range.
        FlatWave& wv = waves[static_cast<size_t>(item.wave)];
        // Time advances before the sine is taken, as in the tree's update.
        wv.time += kDt;
        // dx = 6 sin(2 pi t / 2) has a 2-second period. dy uses a 3-second period and an amplitude
        // of 4.
        const float dx = std::sin(wv.time / 2.0f * kPi * 2.0f) * 6.0f;
        const float dy = std::sin(wv.time / 3.0f * kPi * 2.0f) * 4.0f;
        // Adds only the difference. If dx goes from 0 to 1.5 the item moves +1.5, and if it then
        // goes to 1.0 the item moves -0.5.
        item.position.x += dx - wv.lastX;
        item.position.y += dy - wv.lastY;
        wv.lastX = dx;
        wv.lastY = dy;
        // Only moved items get their bounds recomputed in SceneFrame_FlatLoop. The pixman path
        // ignores this flag.
        item.dirty = true;
    }
}

// The tree's items, waves and groups as flat arrays.
void flatScene(int count, std::vector<FlatItem>& items, std::vector<FlatWave>& waves, std::vector<FlatGroup>& groups) {
    // Rounds down like imageTree. An argument of 1030 gives 1000 items.
    items.assign(static_cast<size_t>(count / kGroupSize * kGroupSize), FlatItem());
    // Cleared because the loop below only appends.
    waves.clear();
    groups.assign(static_cast<size_t>(count / kGroupSize), FlatGroup());
    for (size_t g = 0; g < groups.size(); ++g) {
        groups[g].position = {static_cast<float>(g % 4) * 10.0f, static_cast<float>(g % 3) * 10.0f};
    }
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].position = placeOf(static_cast<int>(i));
        // Flat index i equals imageTree's g * kGroupSize + k, so the same items move.
        if (i % kAnimatedEvery == 0) {
            items[i].wave = static_cast<int>(waves.size());
            // Sets only time. lastX and lastY start at 0.
            waves.push_back(FlatWave{static_cast<float>(i) * 0.01f});
        }
    }
}

void SceneFrame_FlatLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Ref<engine::Surface> surface = sprite();
    // Size and origin are read once. For sprite() they are 32, 32, 16 and 16.
    const float w = static_cast<float>(surface->getWidth());
    const float h = static_cast<float>(surface->getHeight());
    const float ox = surface->getOrigin()[0];
    const float oy = surface->getOrigin()[1];
    std::vector<FlatItem> items;
    std::vector<FlatWave> waves;
    std::vector<FlatGroup> groups;
    flatScene(count, items, waves, groups);
    engine::Ref<NullDrawContext> ctx(new NullDrawContext);
    engine::Rect<float> sceneBounds;
    for (auto _ : state) {
        stepWaves(items, waves);
        // Reset every frame, since the union is rebuilt from scratch.
        sceneBounds = {};
        for (size_t g = 0; g < groups.size(); ++g) {
            engine::Rect<float> b;
            // Group g owns items [g * 50, (g + 1) * 50).
            for (size_t k = g * kGroupSize; k < (g + 1) * kGroupSize; ++k) {
                FlatItem& item = items[k];
                if (item.dirty) {
                    const float sx = std::fabs(item.scale.x);
                    const float sy = std::fabs(item.scale.y);
                    // Bounds around the origin. A 32-pixel sprite at (740, 500) gives (724, 484,
                    // 756, 516).
                    item.bounds = {item.position.x - sx * ox, item.position.y - sy * oy,
                                   item.position.x + sx * (w - ox), item.position.y + sy * (h - oy)};
                    item.dirty = false;
                }
                b.unite(item.bounds);
            }
            // Item bounds are relative to their group. The offset moves the group's union into
            // scene coordinates before it joins sceneBounds.
            b.offset(groups[g].position.x, groups[g].position.y);
            groups[g].bounds = b;
            sceneBounds.unite(b);
        }
        // One shared state. Translation and opacity are overwritten before each draw.
        engine::DrawState& s = ctx->getState();
        for (size_t g = 0; g < groups.size(); ++g) {
            for (size_t k = g * kGroupSize; k < (g + 1) * kGroupSize; ++k) {
                const FlatItem& item = items[k];
                s.translation = groups[g].position + item.position;
                // Keeps opacity within [0, 1]. It is always 1 here.
                s.opacity = std::clamp(item.opacity, 0.0f, 1.0f);
                ctx->drawImage(surface.get());
            }
        }
    }
    benchmark::DoNotOptimize(ctx->draws);
    benchmark::DoNotOptimize(sceneBounds);
    reportPerComponent(state, count);
}

// 1000, 5000 and 20000 images make 20, 100 and 400 groups.
BENCHMARK(SceneFrame_Ours)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(SceneFrame_FlatLoop)->Arg(1000)->Arg(5000)->Arg(20000);

// The whole frame drawn into an 800 x 600 target through the software draw context.
void SceneFrameDraw_Ours(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Ref<dxdriver::EngineSurface> surface = discSprite();
    engine::Ref<engine::Scene> scene = imageTree(count, surface.get());
    // Places reach x = 759 plus a group offset of up to 30, so some discs extend past this 800 x
    // 600 target.
    engine::Ref<dxdriver::EngineSurface> target(new dxdriver::EngineSurface());
    target->resize(800, 600);
    engine::Ref<dxdriver::DXDrawContext> ctx(new dxdriver::DXDrawContext(target.get()));
    engine::UpdateContext update;
    update.dt = kDt;
    scene->update(&update);
    for (auto _ : state) {
        scene->update(&update);
        scene->draw(ctx.get());
        // Makes the pixel writes into the target count as observable, so the draw cannot be
        // discarded.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(scene->getBounds());
    reportPerComponent(state, count);
}

// The same pictures at the same whole-pixel places, moved by the same wave arithmetic and
// composited source-over by pixman into the same kind of target, one call per picture.
void SceneFrameDraw_Pixman(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Ref<dxdriver::EngineSurface> surface = discSprite();
    engine::Ref<dxdriver::EngineSurface> target(new dxdriver::EngineSurface());
    target->resize(800, 600);
    // Wraps a surface's pixels in a pixman image. The stride passed is pitch * 4 bytes, so pitch
    // here counts 32-bit pixels.
    const auto wrap = [](dxdriver::EngineSurface& s) {
        const dxdriver::LockedArea area = *s.lockAll();
        pixman_image_t* image =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, area.width, area.height, area.bits, area.pitch * 4);
        s.unlock();
        return image;
    };
    pixman_image_t* src = wrap(*surface);
    pixman_image_t* dst = wrap(*target);
    const int w = surface->getWidth();
    const int h = surface->getHeight();
    const float ox = surface->getOrigin()[0];
    const float oy = surface->getOrigin()[1];
    std::vector<FlatItem> items;
    std::vector<FlatWave> waves;
    std::vector<FlatGroup> groups;
    flatScene(count, items, waves, groups);
    for (auto _ : state) {
        stepWaves(items, waves);
        for (size_t g = 0; g < groups.size(); ++g) {
            for (size_t k = g * kGroupSize; k < (g + 1) * kGroupSize; ++k) {
                const engine::Vector2<float> at = groups[g].position + items[k].position;
                // Snaps to whole pixels. A centre at x = 740.7 with origin 16 lands at x = 724.
                const int x = static_cast<int>(std::floor(at.x - ox));
                const int y = static_cast<int>(std::floor(at.y - oy));
                // One OVER composite of the whole 32 x 32 source at (x, y) per item. pixman clips
                // what falls outside dst.
                pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, x, y, w, h);
            }
        }
        benchmark::ClobberMemory();
    }
    // Releases the pixman images. The surfaces stay alive through their Refs.
    pixman_image_unref(dst);
    pixman_image_unref(src);
    reportPerComponent(state, count);
}

BENCHMARK(SceneFrameDraw_Ours)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(SceneFrameDraw_Pixman)->Arg(1000)->Arg(5000)->Arg(20000);

struct ClipOp {
    engine::Rect<int> rect;
    // One of RectList's kUnion, kSubtract or kIntersect.
    int operation;
};

// A clip queue as panes, exclusions and overlays build it: the screen first, then mostly unions
// and subtractions of rectangles of 20 to 200 pixels, and now and then a pane that keeps most of
// the screen.
const std::vector<ClipOp>& clipQueue(int length) {
    // One cached queue per length, built on first use. The length must be below 512.
    static std::vector<std::vector<ClipOp>> queues(512);
    std::vector<ClipOp>& queue = queues[static_cast<size_t>(length)];
    if (queue.empty()) {
        // Seeded with the length, so each length always yields the same queue.
        engine::RandomStream rng(static_cast<uint32_t>(length));
        // Every queue starts by intersecting with the full 800 x 600 screen.
        queue.push_back({{0, 0, 800, 600}, engine::RectList::kIntersect});
        for (int i = 1; i < length; ++i) {
            // pick is 0 to 19. Values 18 and 19 (10 percent) give a pane intersect, 0 to 9 a
            // union, and 10 to 17 a subtraction.
            const int pick = rng.next() % 20;
            if (pick >= 18) {
                // An inset of 40 keeps (40, 40, 760, 560).
                const int inset = rng.next() % 100;
                queue.push_back({{inset, inset, 800 - inset, 600 - inset}, engine::RectList::kIntersect});
                continue;
            }
            const int left = rng.next() % 700;
            const int top = rng.next() % 500;
            // Widths and heights are 20 to 199. With left up to 699, the right edge can pass the
            // screen.
            const engine::Rect<int> r(left, top, left + 20 + rng.next() % 180, top + 20 + rng.next() % 180);
            queue.push_back({r, pick < 10 ? engine::RectList::kUnion : engine::RectList::kSubtract});
        }
    }
    return queue;
}

void ClipResolve_Ours(benchmark::State& state) {
    const std::vector<ClipOp>& queue = clipQueue(static_cast<int>(state.range(0)));
    engine::RectList list;
    for (auto _ : state) {
        // Emptied each iteration, so every resolve starts from the same queue.
        list.truncate(0);
        for (const ClipOp& op : queue) {
            list.push(op.rect, op.operation);
        }
        list.resolve();
        benchmark::DoNotOptimize(list.getResolved().data());
    }
    // Rectangles left by the final resolve, reported once after timing.
    state.counters["rects"] = static_cast<double>(list.getResolved().size());
}

void ClipResolve_Pixman(benchmark::State& state) {
    const std::vector<ClipOp>& queue = clipQueue(static_cast<int>(state.range(0)));
    pixman_region32_t region;
    pixman_region32_t cut;
    pixman_region32_init(&region);
    pixman_region32_init(&cut);
    for (auto _ : state) {
        // Emptied each iteration, like the RectList.
        pixman_region32_clear(&region);
        // Intersecting the empty starting region would leave it empty. The first intersect is
        // therefore a union, which seeds the region with the screen.
        bool started = false;
        for (const ClipOp& op : queue) {
            const engine::Rect<int>& r = op.rect;
            const int w = r.getWidth();
            const int h = r.getHeight();
            if (op.operation == engine::RectList::kUnion) {
                pixman_region32_union_rect(&region, &region, r.left, r.top, w, h);
            } else if (op.operation == engine::RectList::kIntersect) {
                if (started) {
                    pixman_region32_intersect_rect(&region, &region, r.left, r.top, w, h);
                } else {
                    pixman_region32_union_rect(&region, &region, r.left, r.top, w, h);
                }
            } else {
                // Releases the previous cut before reinitialising it as this rectangle.
                pixman_region32_fini(&cut);
                pixman_region32_init_rect(&cut, r.left, r.top, w, h);
                pixman_region32_subtract(&region, &region, &cut);
            }
            started = true;
        }
        benchmark::DoNotOptimize(pixman_region32_n_rects(&region));
    }
    state.counters["rects"] = static_cast<double>(pixman_region32_n_rects(&region));
    // Both regions are released once, after timing.
    pixman_region32_fini(&cut);
    pixman_region32_fini(&region);
}

// Queues of 8, 32 and 128 operations.
BENCHMARK(ClipResolve_Ours)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(ClipResolve_Pixman)->Arg(8)->Arg(32)->Arg(128);

} // namespace

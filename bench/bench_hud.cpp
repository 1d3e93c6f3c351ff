// The HUD's coin instruments beside their peers: a frame of 200 coin flights and 20 bounces (landed ones thrown
// again) beside the closed-form arcs over a flat array; one step of the coin scale's tray spring beside the
// analytic damped oscillator, with the position error over a settle; and a 300-coin tray re-rendered after a
// coin lands beside pixman compositing the same coins into a surface of the same size.
#include "bench/MemoryInput.h"
#include "devtools/support/FileEngine.h"
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/LockedArea.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "game/hud/CoinFlip.h"
#include "game/hud/CoinScale.h"
#include "game/hud/CoinScaleStack.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TheoraWriter.h"
#include "tools/FreezableContainer.h"
#include "tools/Theme.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <pixman.h>
#include <string>
#include <vector>

namespace {

// kFlips flights and kBounces bounces share one picture array: flights use indices 0 to 199 and
// bounces use 200 to 219.
constexpr int kFlips = 200;
constexpr int kBounces = 20;
constexpr int kBounceHops = 4;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGravity = 1500.0f;

// Starts step 30 pixels along x, from 0 to 570, all at y 500.
engine::Vector2<float> flipStart(int i) {
    return {static_cast<float>(i % 20) * 30.0f, 500.0f};
}
// Targets lie between x 400 and 520 at y 100, above the starts, since y grows downward.
engine::Vector2<float> flipTarget(int i) {
    return {400.0f + static_cast<float>(i % 7) * 20.0f, 100.0f};
}
// Speeds run from 280 to 400 in steps of 15.
float flipSpeed(int i) {
    return 280.0f + static_cast<float>(i % 9) * 15.0f;
}

void CoinFlights_Ours(benchmark::State& state) {
    const engine::Ref<engine::Container> parent(new engine::Container("coins"));
    std::vector<engine::Ref<engine::Container>> pictures;
    std::vector<engine::Ref<CoinFlip>> flips;
    std::vector<engine::Ref<CoinBounce>> bounces;
    for (int i = 0; i < kFlips + kBounces; ++i) {
        pictures.emplace_back(new engine::Container("coin"));
    }
    // Each throw replaces whatever flip held slot i with a fresh one on the same picture; the same
    // lambda serves the first throw and every rethrow.
    const auto throwFlip = [&](int i) {
        flips[static_cast<size_t>(i)] = new CoinFlip(pictures[static_cast<size_t>(i)].get(), 1, parent.get(),
                                                     flipSpeed(i), flipStart(i), flipTarget(i), 0.5f);
    };
    const auto throwBounce = [&](int i) {
        // The bounce at slot i moves picture kFlips + i, so bounces never share a picture with a
        // flight.
        bounces[static_cast<size_t>(i)] =
            new CoinBounce(pictures[static_cast<size_t>(kFlips + i)].get(), kBounceHops, 1.5f, "", 1, parent.get(),
                           300.0f, flipStart(i), flipTarget(i), 0.5f);
    };
    // The lambdas assign by index, so both vectors must be sized before the first throw.
    flips.resize(kFlips);
    bounces.resize(kBounces);
    for (int i = 0; i < kFlips; ++i) {
        throwFlip(i);
    }
    for (int i = 0; i < kBounces; ++i) {
        throwBounce(i);
    }
    for (auto _ : state) {
        for (int i = 0; i < kFlips; ++i) {
            // When update returns true the coin is treated as landed and thrown again, so every
            // frame steps all 220 coins.
            if (flips[static_cast<size_t>(i)]->update(kFrame)) {
                throwFlip(i);
            }
        }
        for (int i = 0; i < kBounces; ++i) {
            if (bounces[static_cast<size_t>(i)]->update(kFrame)) {
                throwBounce(i);
            }
        }
        benchmark::DoNotOptimize(pictures.front()->getPosition());
    }
    state.SetItemsProcessed(state.iterations() * (kFlips + kBounces));
}
BENCHMARK(CoinFlights_Ours);

// The same arcs in closed form: position from the start and the time, a landed arc thrown again; a bounce is its
// hops, each an arc to the next point, stepped at the bounce's fixed rate.
struct Arc {
    // t is the time flown so far, and duration is the time at which the arc reaches its target.
    float x0, y0, vx, vy, t, duration;
};

Arc arcOf(engine::Vector2<float> from, engine::Vector2<float> to, float speed) {
    const float dx = to.x - from.x;
    // The flight time comes from the horizontal distance alone, since x moves at a constant speed.
    const float duration = std::fabs(dx) / speed;
    // vy is chosen so that gravity brings y to the target exactly at duration. From (0, 500) to
    // (400, 100) at 280: duration ≈ 1.4286 s, the fall term ≈ 1530.6, so vy ≈ −1351.4; then 500 −
    // 1930.6 + 1530.6 = 100.
    const float vy = (to.y - from.y - 0.5f * kGravity * duration * duration) / duration;
    // The horizontal velocity takes the sign of the direction of travel.
    return {from.x, from.y, dx > 0.0f ? speed : -speed, vy, 0.0f, duration};
}

void CoinFlights_ClosedForm(benchmark::State& state) {
    std::vector<Arc> arcs(kFlips);
    std::vector<float> xs(kFlips + kBounces), ys(kFlips + kBounces);
    for (int i = 0; i < kFlips; ++i) {
        arcs[static_cast<size_t>(i)] = arcOf(flipStart(i), flipTarget(i), flipSpeed(i));
    }
    struct Hop {
        Arc arc;
        // left counts the hops still to come after the current one, and accumulator holds frame
        // time not yet spent in fixed steps.
        int left;
        float accumulator;
    };
    std::vector<Hop> hops(kBounces);
    const auto throwBounce = [&](int i) {
        const engine::Vector2<float> start = flipStart(i);
        const float step = (flipTarget(i).x - start.x) / kBounceHops;
        // The first hop goes one step along x and down to y 600 at speed 300, with three hops
        // still left.
        hops[static_cast<size_t>(i)] = {arcOf(start, {start.x + step, 600.0f}, 300.0f), kBounceHops - 1, 0.0f};
    };
    for (int i = 0; i < kBounces; ++i) {
        throwBounce(i);
    }
    for (auto _ : state) {
        for (int i = 0; i < kFlips; ++i) {
            Arc& a = arcs[static_cast<size_t>(i)];
            // Clamping t to duration makes the last frame land exactly on the target.
            a.t = std::min(a.t + kFrame, a.duration);
            xs[static_cast<size_t>(i)] = a.x0 + a.vx * a.t;
            ys[static_cast<size_t>(i)] = a.y0 + a.vy * a.t + 0.5f * kGravity * a.t * a.t;
            if (a.t >= a.duration) {
                // A landed arc restarts from its start on the next frame, matching the rethrow in
                // CoinFlights_Ours.
                a.t = 0.0f;
            }
        }
        for (int i = 0; i < kBounces; ++i) {
            Hop& h = hops[static_cast<size_t>(i)];
            h.accumulator += kFrame;
            // A bounce advances only in whole CoinBounce::kStep steps, so one frame can run
            // several steps or none, and the remainder carries over to the next frame.
            while (h.accumulator >= CoinBounce::kStep) {
                h.accumulator -= CoinBounce::kStep;
                Arc& a = h.arc;
                a.t = std::min(a.t + CoinBounce::kStep, a.duration);
                const float x = a.x0 + a.vx * a.t;
                const float y = a.y0 + a.vy * a.t + 0.5f * kGravity * a.t * a.t;
                xs[static_cast<size_t>(kFlips + i)] = x;
                ys[static_cast<size_t>(kFlips + i)] = y;
                if (a.t < a.duration) {
                    continue;
                }
                if (h.left == 0) {
                    // throwBounce sets the accumulator back to 0, so the break drops no time a
                    // fresh bounce should have spent.
                    throwBounce(i);
                    break;
                }
                --h.left;
                const float step = (flipTarget(i).x - flipStart(i).x) / kBounceHops;
                // The next hop starts where the last one landed. Middle hops go one more step
                // along x at the same height at speed 450, and the final one heads for the target.
                a = arcOf({x, y}, h.left == 0 ? flipTarget(i) : engine::Vector2<float>{x + step, y}, 450.0f);
            }
        }
        benchmark::DoNotOptimize(xs.data());
        benchmark::DoNotOptimize(ys.data());
    }
    state.SetItemsProcessed(state.iterations() * (kFlips + kBounces));
}
BENCHMARK(CoinFlights_ClosedForm);

// The tray of a scale whose goal is 100 coins with 100 landed, on a travel of 50 pixels: it rests at 10.
constexpr float kMass = 101.0f;
constexpr float kSpring = 5050.0f;
constexpr float kTravel = 50.0f;
constexpr int kSettleSteps = 600;

double analyticDrop(double t) {
    // The model's constants are its own: a constant force of 500 and a damping of 20 / mass. How
    // closely stepSpring follows them is exactly what max_error_px reports.
    const double rest = 500.0 * kMass / kSpring;
    const double gamma = 20.0 / kMass;
    // gamma ≈ 0.198 and omega ≈ √(50 − 0.039) ≈ 7.07, so the tray is underdamped and swings round
    // 10 before settling.
    const double omega = std::sqrt(kSpring / kMass - gamma * gamma);
    // At t = 0 both the position and its rate of change are 0, matching the x = 0, v = 0 start the
    // stepped tray uses.
    return rest - rest * std::exp(-gamma * t) * (std::cos(omega * t) + gamma / omega * std::sin(omega * t));
}

void ScaleStep_Ours(benchmark::State& state) {
    // The largest distance between the stepped tray and the exact one over a settle of 20 s from rest at 0.
    float x = 0.0f;
    float v = 0.0f;
    double worst = 0.0;
    for (int step = 1; step <= kSettleSteps; ++step) {
        CoinScale::stepSpring(x, v, kMass, kSpring, kTravel);
        // Step n is compared with the exact position at n × kStep, so the two share one clock.
        worst = std::max(worst, std::fabs(static_cast<double>(x) - analyticDrop(step * double{CoinScale::kStep})));
    }
    state.counters["max_error_px"] = worst;
    x = 0.0f;
    v = 0.0f;
    int steps = 0;
    for (auto _ : state) {
        CoinScale::stepSpring(x, v, kMass, kSpring, kTravel);
        // The tray starts again from rest every 600 steps, so the timed steps keep covering the
        // whole settle instead of sitting at rest.
        if (++steps == kSettleSteps) {
            steps = 0;
            x = 0.0f;
            v = 0.0f;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScaleStep_Ours);

void ScaleStep_Analytic(benchmark::State& state) {
    int steps = 0;
    for (auto _ : state) {
        // The pre-increment makes the times run from kStep to 600 × kStep, the same points at
        // which the error loop compared.
        double x = analyticDrop(++steps * double{CoinScale::kStep});
        if (steps == kSettleSteps) {
            steps = 0;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScaleStep_Analytic);

// The tools' engine with the scale's layout, the theme and a twelve-frame coin animation in memory.
class BenchEngine final : public devtools::FileEngine {
public:
    BenchEngine() {
        setLooseFiles(true);
        std::vector<testsupport::YuvFrame> frames;
        // Twelve flat 16 x 16 frames, each with a different value 70 + i × 12 (70 to 202).
        for (int i = 0; i < 12; ++i) {
            frames.push_back(testsupport::flatFrame(16, 16, static_cast<uint8_t>(70 + i * 12), 40, 170));
        }
        m_files["anim/coin.tfr"] = testsupport::writeTheoraFile(frames);
        // Frames 0 to 11 at 12 per second make the spin last one second.
        m_files["anim/coin.xml"] = "<animations fileName='anim/coin.tfr'>"
                                   "<animation name='spin' startFrame='0' endFrame='11' frameRate='12'/></animations>";
        m_files["themes/bench.xml"] = "<theme><animdata name='coin' fullPath='anim/coin.xml' pivot='center'/></theme>";
        // The three stack attach points sit at x −50, 0 and 50 inside the tray, and "lower" sits
        // 50 below, the same as kTravel.
        m_files["layouts/scale.xml"] =
            "<screen><group name='tray'><rect bounds='-80,0,80,3' color='150,110,50'/>"
            "<group name='a' x='-50'></group><group name='b'></group><group name='c' x='50'></group></group>"
            "<group name='lower' y='50'></group></screen>";
    }
    bool nativeFileExists(const std::string& path) override { return m_files.count(path) != 0; }
    engine::InputStream* nativeOpenFile(const std::string& path) override {
        const auto found = m_files.find(path);
        // A path not in the map opens as null.
        return found == m_files.end() ? nullptr : new bench::MemoryInput(found->second);
    }
    engine::Surface* createSurface(int width, int height) override {
        // Surfaces made through the engine are software surfaces, so the tray cache is drawn by a
        // DXDrawContext.
        auto* surface = new dxdriver::EngineSurface();
        surface->resize(width, height);
        return surface;
    }
    engine::DrawContext* createDrawContext(engine::Surface* target) override {
        return new dxdriver::DXDrawContext(dynamic_cast<dxdriver::AbstractSurface*>(target));
    }

private:
    // Holds the bytes every opened stream reads, for the engine's whole lifetime.
    std::map<std::string, std::string> m_files;
};

constexpr int kTrayCoins = 300;

struct Tray {
    // Members are built in declaration order: the engine first, then the theme, then the app that
    // takes the theme, which must already exist.
    BenchEngine engine;
    engine::Ref<Theme> theme{new Theme()};
    testsupport::FakeVelmarisApp app{theme.get()};
    CoinScaleClass scaleClass;
    engine::Ref<CoinScale> scale;

    Tray() {
        theme->loadFile("themes/bench.xml");
        scaleClass.name = "bench";
        scaleClass.layout = "layouts/scale.xml";
        scaleClass.trayGroup = "tray";
        scaleClass.trayLowerBound = "lower";
        for (const char* attach : {"a", "b", "c"}) {
            CoinScaleStackClass stack;
            stack.layoutAttach = attach;
            // Each stack holds up to 200 coins and receives 100 of the 300.
            stack.capacity = 200;
            stack.itemHeight = 1;
            stack.coinXOffsetRange = engine::RandomRange(-3.0f, 3.0f);
            scaleClass.stacks.push_back(stack);
        }
        scale = new CoinScale(&scaleClass);
        for (int i = 0; i < kTrayCoins; ++i) {
            // Coins go round-robin to the three stacks; every fourth coin is worth 3 and the rest
            // 9, giving 75 coins of value 3 and 225 of value 9.
            scale->getStack(i % 3)->addCoin("coin", i % 4 == 0 ? 3 : 9, 1.0f);
        }
        // The scale is updated once with no time passing; the benchmarks below then expect a
        // frozen tray with all 300 coins landed.
        scale->update(0.0f);
    }
};

void TrayRerender_Ours(benchmark::State& state) {
    Tray tray;
    // Skipped rather than timed when the tray is not frozen or not full, because the re-render
    // would not be measured.
    if (!tray.scale->getTrayNode()->isFrozen() || tray.scale->getLandedCoins() != kTrayCoins) {
        state.SkipWithError("the tray did not fill");
        return;
    }
    // Every change goes to the middle stack, index 1, attached at "b".
    CoinScaleStack& stack = *tray.scale->getStack(1);
    std::string animation;
    engine::Vector2<float> place;
    int value = 0;
    // Adding and taking alternate, so the tray holds 301 coins and then 300 in turn.
    bool add = true;
    for (auto _ : state) {
        // A coin lands (or leaves, to keep 300), and the tray is drawn again in its cache.
        if (add) {
            stack.addCoin("coin", 9, 1.0f);
        } else {
            // The taken coin's animation, place and value are written into locals and ignored.
            stack.takeTopCoin(animation, place, value);
        }
        add = !add;
        tray.scale->update(0.0f);
        benchmark::DoNotOptimize(tray.scale->getTrayNode()->getCacheSurface());
    }
    engine::Surface* const cache = tray.scale->getTrayNode()->getCacheSurface();
    // The counters report 0 when the tray has no cache surface.
    state.counters["cache_width"] = cache ? cache->getWidth() : 0;
    state.counters["cache_height"] = cache ? cache->getHeight() : 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrayRerender_Ours)->Unit(benchmark::kMicrosecond);

// pixman clearing a surface of the tray cache's size and compositing the same 300 coin pictures into it.
void TrayRerender_Pixman(benchmark::State& state) {
    Tray tray;
    engine::Surface* const cache = tray.scale->getTrayNode()->getCacheSurface();
    if (!cache) {
        state.SkipWithError("the tray has no cache");
        return;
    }
    const int width = cache->getWidth();
    const int height = cache->getHeight();
    // One 32-bit pixel per cache pixel, so pixman's row stride is width × 4 bytes.
    std::vector<uint32_t> target(static_cast<size_t>(width) * static_cast<size_t>(height));
    pixman_image_t* const dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, target.data(), width * 4);
    struct Coin {
        pixman_image_t* image;
        int x, y;
    };
    std::vector<Coin> coins;
    // Reserved, so that the pixel copies pixman reads from never move.
    std::vector<std::vector<uint32_t>> pixels;
    // The one slot of room beyond the 300 coins keeps capacity above the count, so emplace_back
    // never reallocates.
    pixels.reserve(kTrayCoins + 1);
    const engine::Rect<float>& bounds = tray.scale->getTrayNode()->getChildBounds();
    for (int s = 0; s < 3; ++s) {
        CoinScaleStack& stack = *tray.scale->getStack(s);
        // Converts each stack's position into tray-node coordinates, so coins from all three
        // stacks share one frame.
        const engine::Vector2<float> stackAt = stack.getComponent()->getOffsetTo(tray.scale->getTrayNode());
        for (const CoinScaleStack::Coin& coin : stack.getCoins()) {
            auto* const picture =
                dynamic_cast<dxdriver::EngineSurface*>(dynamic_cast<engine::Image*>(coin.image.get())->getSurface());
            const dxdriver::LockedArea area = *picture->lockAll();
            // The pitch counts pixels, so a picture's pixels span pitch × height words; the same
            // pitch times 4 gives the byte stride below.
            pixels.emplace_back(area.bits, area.bits + static_cast<size_t>(area.pitch) * area.height);
            picture->unlock();
            pixman_image_t* const image = pixman_image_create_bits(PIXMAN_a8r8g8b8, area.width, area.height,
                                                                   pixels.back().data(), area.pitch * 4);
            const engine::Vector2<float> at =
                coin.image->getPosition() + stackAt + stack.getCoinContainer()->getPosition();
            coins.push_back(
                {image, static_cast<int>(at.x - 8.0f - bounds.left), static_cast<int>(at.y - 8.0f - bounds.top)});
        }
    }
    for (auto _ : state) {
        // The surface is cleared before every pass, as a fresh re-render would be.
        std::fill(target.begin(), target.end(), 0u);
        for (const Coin& coin : coins) {
            // Each composite copies a fixed 16 x 16 block from each coin's top-left corner.
            pixman_image_composite32(PIXMAN_OP_OVER, coin.image, nullptr, dst, 0, 0, 0, 0, coin.x, coin.y, 16, 16);
        }
        benchmark::DoNotOptimize(target.data());
    }
    for (const Coin& coin : coins) {
        // The images are released after the timing; the pixel copies they read live until the
        // vectors go out of scope on return.
        pixman_image_unref(coin.image);
    }
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrayRerender_Pixman)->Unit(benchmark::kMicrosecond);

} // namespace

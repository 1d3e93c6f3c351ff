// Particle systems: the update of 1,000 and 10,000 live particles beside a flat structure-of-arrays
// loop doing the same arithmetic, and a whole frame (update and draw of 2,000 particles) beside
// the flat loop plus pixman blits of the same pictures.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/DrawContext.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "tools/ParticleSystem.h"
#include "tools/ParticleSystemDef.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <pixman.h>
#include <vector>

namespace {

// One frame at sixty frames a second; every update and every flat step in this file advances by
// it.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Builds the 4 by 4 alpha-blended picture that every stream draws; the caller holds the returned
// reference for as long as the system uses it.
engine::Ref<dxdriver::EngineSurface> sprite() {
    engine::Ref<dxdriver::EngineSurface> image(new dxdriver::EngineSurface());
    image->resize(4, 4);
    {
        // The pixels are written through the locked area, and unlock closes the writes before the
        // pixel kind is set.
        const dxdriver::LockedArea area = *image->lockAll();
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                area.row(y)[x] = (x + y) % 2 ? 0xc0c08040u : 0xffffc080u;
            }
        }
        image->unlock();
    }
    image->setPixelKind(engine::kPixelAlphaBlend, 0);
    return image;
}

// count particles over streams of at most kParticlePoolLimit, long-lived so that the pools stay
// full, moving, turning, scaling and fading.
// Without turning, the particles keep scale 1 and rotation 0, so that every draw is the plain
// blend with opacity that the pixman peer does.
engine::Ref<ParticleSystem> fullSystem(int count, dxdriver::EngineSurface* image, bool turning = true) {
    // Seeding first makes the random ranges drawn below, and so the particle paths, repeat from
    // run to run.
    engine::srand(1);
    engine::Ref<ParticleSystemDef> def(new ParticleSystemDef());
    // Splits count into streams of at most kParticlePoolLimit each, with the last stream taking
    // whatever remains.
    for (int left = count; left > 0; left -= kParticlePoolLimit) {
        engine::Ref<ParticleStreamDef> stream(new ParticleStreamDef());
        stream->emissionRate = 100000.0f;
        stream->maxParticles = std::min(left, kParticlePoolLimit);
        stream->lifeTime = {50.0f, 60.0f};
        stream->startVelocityX = {-20.0f, 20.0f};
        stream->startVelocityY = {-30.0f, 10.0f};
        stream->acceleration = {-2.0f, 2.0f};
        stream->startPositionX = {-300.0f, 300.0f};
        stream->startPositionY = {-200.0f, 200.0f};
        stream->endScale = turning ? engine::RandomRange(0.5f, 1.5f) : engine::RandomRange(1.0f, 1.0f);
        stream->opacityConstant = false;
        stream->endOpacity = {0.2f, 0.8f};
        stream->rotationSpeed = turning ? engine::RandomRange(-90.0f, 90.0f) : engine::RandomRange(0.0f, 0.0f);
        // The y force of 3 is the term Flat::step adds as 3.0f * dt.
        stream->externalForce = {0.0f, 3.0f};
        stream->images.emplace_back(image);
        def->addStream(stream.get());
    }
    engine::Ref<ParticleSystem> system(new ParticleSystem());
    // init reads the streams from def, so every stream is added before this call.
    system->init(def.get());
    system->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    system->play();
    system->advance(0.1f); // owes more than every pool holds, so each fills
    return system;
}

// The same particles as plain arrays.
struct Flat {
    // Index i in every array is the same particle; all fifteen arrays are sized together in the
    // constructor and walked by one index in step.
    std::vector<float> x, y, vx, vy, acc, life, remaining, startScale, endScale, startOp, endOp, rotation, rotSpeed,
        scale, opacity;

    explicit Flat(int count) {
        engine::srand(1);
        for (std::vector<float>* v : {&x, &y, &vx, &vy, &acc, &life, &remaining, &startScale, &endScale, &startOp,
                                      &endOp, &rotation, &rotSpeed, &scale, &opacity}) {
            v->resize(static_cast<size_t>(count));
        }
        // Each call builds a range and draws one value from the shared engine generator, so the
        // order of the assignments below fixes each particle's values.
        const auto draw = [](float lo, float hi) { return engine::RandomRange(lo, hi).getRandom(); };
        for (size_t i = 0; i < x.size(); ++i) {
            // Positions are absolute, centred as fullSystem centres its system: x from 320 - 300 =
            // 20 to 620, y from 240 - 200 = 40 to 440.
            x[i] = kWidth / 2.0f + draw(-300.0f, 300.0f);
            y[i] = kHeight / 2.0f + draw(-200.0f, 200.0f);
            vx[i] = draw(-20.0f, 20.0f);
            vy[i] = draw(-30.0f, 10.0f);
            acc[i] = draw(-2.0f, 2.0f);
            life[i] = remaining[i] = draw(50.0f, 60.0f);
            startScale[i] = 1.0f;
            endScale[i] = draw(0.5f, 1.5f);
            startOp[i] = 1.0f;
            endOp[i] = draw(0.2f, 0.8f);
            rotation[i] = 0.0f;
            rotSpeed[i] = draw(-90.0f, 90.0f) * 0.01745328f;
        }
    }

    void step(float dt) {
        for (size_t i = 0; i < x.size(); ++i) {
            // Rebirth resets only the age and keeps position and velocity, so no particle leaves
            // the arrays and every step does the same work.
            remaining[i] -= dt;
            if (remaining[i] < 0.0f) {
                remaining[i] = life[i]; // reborn in place, as an emission would
            }
            // Acceleration acts along the direction of travel; at zero speed dx and dy equal the
            // zero velocity, so nothing is added and no division by zero happens.
            const float speed = std::sqrt(vx[i] * vx[i] + vy[i] * vy[i]);
            const float dx = speed > 0.0f ? vx[i] / speed : vx[i];
            const float dy = speed > 0.0f ? vy[i] / speed : vy[i];
            vx[i] += dx * acc[i] * dt;
            vy[i] += dy * acc[i] * dt + 3.0f * dt;
            x[i] += vx[i] * dt;
            y[i] += vy[i] * dt;
            rotation[i] += rotSpeed[i] * dt;
            // t runs from 0 at birth towards 1; for example life 50 and remaining 25 give t 0.5,
            // and an endScale of 1.5 then gives scale 1.25.
            const float t = (life[i] - remaining[i]) / life[i];
            scale[i] = std::max(0.0f, startScale[i] + t * (endScale[i] - startScale[i]));
            // The clamp keeps opacity within 0 to 1, which ParticleFrame_Pixman needs to index its
            // 256 masks.
            opacity[i] = std::clamp(startOp[i] + t * (endOp[i] - startOp[i]), 0.0f, 1.0f);
        }
    }
};

void updateOurs(benchmark::State& state, int count) {
    const auto image = sprite();
    const auto system = fullSystem(count, image.get());
    // The live count is taken once after the fill, so the counter reports the count at the start
    // of the run.
    int live = 0;
    for (int i = 0; i < system->getChildCount(); ++i) {
        live += system->getStream(i)->getLiveCount();
    }
    for (auto _ : state) {
        engine::UpdateContext ctx;
        ctx.dt = kDt;
        system->update(&ctx);
    }
    state.counters["particles"] = live;
    // Items are particles updated, so the rate compares directly with updateFlat at the same
    // count.
    state.SetItemsProcessed(state.iterations() * live);
}

void updateFlat(benchmark::State& state, int count) {
    Flat flat(count);
    for (auto _ : state) {
        flat.step(kDt);
        // Observing the array stops the compiler from dropping step, whose results are otherwise
        // never read.
        benchmark::DoNotOptimize(flat.x.data());
    }
    state.counters["particles"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}

void ParticleUpdate1k_Ours(benchmark::State& state) {
    updateOurs(state, 1000);
}
void ParticleUpdate1k_FlatLoop(benchmark::State& state) {
    updateFlat(state, 1000);
}
void ParticleUpdate10k_Ours(benchmark::State& state) {
    updateOurs(state, 10000);
}
void ParticleUpdate10k_FlatLoop(benchmark::State& state) {
    updateFlat(state, 10000);
}

void ParticleFrame_Ours(benchmark::State& state) {
    const auto image = sprite();
    // 2000 particles to match Flat(2000) in the pixman peer.
    const auto system = fullSystem(2000, image.get(), false);
    engine::Ref<dxdriver::EngineSurface> target(new dxdriver::EngineSurface());
    target->resize(kWidth, kHeight);
    // The context draws into target, which is never cleared between frames, just as the pixman
    // destination is not.
    engine::Ref<dxdriver::DXDrawContext> context(new dxdriver::DXDrawContext(target.get()));
    for (auto _ : state) {
        engine::UpdateContext ctx;
        ctx.dt = kDt;
        system->update(&ctx);
        // The state is pushed and popped around the draw so that changes made by prepareDraw and
        // draw do not carry into the next frame.
        context->pushState();
        system->prepareDraw(context.get());
        system->draw(context.get());
        context->popState();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}

void ParticleFrame_Pixman(benchmark::State& state) {
    Flat flat(2000);
    std::vector<uint32_t> dst(static_cast<size_t>(kWidth) * kHeight);
    // Sixteen pixels for the 4 by 4 picture, so its stride below is 16 bytes: four pixels of four
    // bytes.
    std::vector<uint32_t> src(16);
    for (int i = 0; i < 16; ++i) {
        src[static_cast<size_t>(i)] = (i % 2) ? 0xc0c08040u : 0xffffc080u;
    }
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
    pixman_image_t* picture = pixman_image_create_bits(PIXMAN_a8r8g8b8, 4, 4, src.data(), 16);
    // Opacity as a solid mask, one made in advance per alpha byte, so no blit allocates.
    std::vector<pixman_image_t*> masks;
    for (int a = 0; a < 256; ++a) {
        // Multiplying by 257 widens a byte to sixteen bits: 255 gives 65535 and 128 gives 32896.
        const pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(a * 257)};
        masks.push_back(pixman_image_create_solid_fill(&c));
    }
    for (auto _ : state) {
        flat.step(kDt);
        for (size_t i = 0; i < flat.x.size(); ++i) {
            // Opacity in 0 to 1 times 255 truncates to an index from 0 to 255; for example 0.5
            // gives 127.
            pixman_image_t* mask = masks[static_cast<size_t>(flat.opacity[i] * 255.0f)];
            // OVER through the mask scales the picture by the opacity; the offset of 2 centres the
            // 4 by 4 picture on the particle, and pixman clips whatever falls outside the target.
            pixman_image_composite32(PIXMAN_OP_OVER, picture, mask, target, 0, 0, 0, 0, static_cast<int>(flat.x[i]) - 2,
                                     static_cast<int>(flat.y[i]) - 2, 4, 4);
        }
        benchmark::DoNotOptimize(dst.data());
    }
    for (pixman_image_t* mask : masks) {
        pixman_image_unref(mask);
    }
    pixman_image_unref(picture);
    pixman_image_unref(target);
    state.SetItemsProcessed(state.iterations() * 2000);
}

BENCHMARK(ParticleUpdate1k_Ours);
BENCHMARK(ParticleUpdate1k_FlatLoop);
BENCHMARK(ParticleUpdate10k_Ours);
BENCHMARK(ParticleUpdate10k_FlatLoop);
BENCHMARK(ParticleFrame_Ours);
BENCHMARK(ParticleFrame_Pixman);

} // namespace

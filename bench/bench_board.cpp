// Pool draws and path-identifier rotation, beside std::discrete_distribution on the same weights
// and a plain six-bit rotate of the same side masks.
#include "data/Direction.h"
#include "data/ParamSequenceClass.h"
#include "data/PathId.h"
#include "engine/Params.h"
#include "engine/Random.h"
#include "engine/Ref.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWeights = 64;

float weightOf(int i) {
    // Weights run from 1 to 11 and are never zero, so every set can be drawn; for example i = 1
    // gives 37 % 11 = 4, a weight of 5.
    return 1.0f + static_cast<float>((i * 37) % 11);
}

// One instance drawing from a class whose only entry is a random choice over 64 weighted sets, and
// the look-up of the drawn cell class, as a spawning pool does per spawn.
void PoolDraw_Ours(benchmark::State& state) {
    engine::Ref<CellSpawningPoolClass> pool(new CellSpawningPoolClass());
    engine::Ref<ParamSequenceRandom> random(new ParamSequenceRandom());
    for (int i = 0; i < kWeights; ++i) {
        auto* const params = new engine::Params();
        params->set("cellclass", "cell" + std::to_string(i));
        random->addWeighted(params, weightOf(i));
    }
    // The random choice is filled with all 64 weighted sets before it becomes the pool's only
    // entry, and the instance is created last, over the finished class.
    pool->addEntry(random.get());
    engine::Ref<ParamSequenceInstanceBase> instance(new ParamSequenceInstanceBase(pool.get()));
    // A fixed seed, like the seed 1 given to minstd_rand in the comparison below.
    engine::srand(1);
    size_t total = 0;
    for (auto _ : state) {
        const engine::Params* const drawn = instance->draw();
        // Summing the drawn class name's length uses both the draw and the look-up, so neither can
        // be dropped as dead work.
        total += drawn->getString("cellclass", "").size();
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(PoolDraw_Ours);

void PoolDraw_DiscreteDistribution(benchmark::State& state) {
    std::vector<float> weights;
    std::vector<std::string> names;
    for (int i = 0; i < kWeights; ++i) {
        weights.push_back(weightOf(i));
        names.push_back("cell" + std::to_string(i));
    }
    // Built from the same 64 weights as the pool.
    std::discrete_distribution<int> distribution(weights.begin(), weights.end());
    std::minstd_rand generator(1);
    size_t total = 0;
    for (auto _ : state) {
        // The distribution returns an index in [0, 64), so it always lies within names.
        total += names[static_cast<size_t>(distribution(generator))].size();
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(PoolDraw_DiscreteDistribution);

// Eight entries to match the step & 7 index below.
const char* const kShapes[] = {"03", "024", "01", "0123", "135", "012345", "", "25"};

void PathIdRotate_Ours(benchmark::State& state) {
    std::vector<PathId> ids;
    for (const char* shape : kShapes) {
        ids.emplace_back(shape);
    }
    uint32_t total = 0;
    int step = 0;
    for (auto _ : state) {
        // The ids are rotated in place, so each rotation builds on the last; step & 7 and step % 6
        // give 24 different id and direction pairings before they repeat.
        PathId& id = ids[static_cast<size_t>(step & 7)];
        id.rotate(Direction::fromIndex(step % 6));
        total += id.getSideMask();
        ++step;
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(PathIdRotate_Ours);

void PathIdRotate_BitRotate(benchmark::State& state) {
    std::vector<uint32_t> masks;
    for (const char* shape : kShapes) {
        PathId id(shape);
        masks.push_back(id.getSideMask());
    }
    uint32_t total = 0;
    int step = 0;
    for (auto _ : state) {
        uint32_t& mask = masks[static_cast<size_t>(step & 7)];
        const int k = step % 6;
        // Rotates left by k within six bits; 0b110000 with k = 2 gives 0b000011, and with k = 0
        // the right shift by 6 clears a six-bit mask, leaving it unchanged.
        mask = ((mask << k) | (mask >> (6 - k))) & 0x3fu;
        benchmark::DoNotOptimize(mask);
        total += mask;
        ++step;
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(PathIdRotate_BitRotate);

} // namespace

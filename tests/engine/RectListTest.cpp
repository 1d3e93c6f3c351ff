// The clip region: the documented resolutions, the lazy bookkeeping, and random queues checked
// pixel by pixel against a brute-force mask.
#include "engine/RectList.h"

#include "engine/Random.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::Rect;
using engine::RectList;

int area(const std::vector<Rect<int>>& rects) {
    int total = 0;
    for (const Rect<int>& r : rects) {
        total += r.getWidth() * r.getHeight();
    }
    return total;
}

std::vector<Rect<int>> resolve(const std::vector<std::pair<Rect<int>, int>>& queue) {
    RectList list;
    for (const auto& [rect, op] : queue) {
        list.push(rect, op);
    }
    list.resolve();
    return list.getResolved();
}

TEST(RectListTest, DocumentedQueuesResolve) {
    EXPECT_EQ(resolve({{{0, 0, 100, 100}, RectList::kIntersect}}), (std::vector<Rect<int>>{{0, 0, 100, 100}}));

    const std::vector<Rect<int>> frame =
        resolve({{{0, 0, 100, 100}, RectList::kIntersect}, {{25, 25, 75, 75}, RectList::kSubtract}});
    EXPECT_EQ(frame, (std::vector<Rect<int>>{{0, 0, 100, 25}, {0, 75, 100, 100}, {0, 25, 25, 75}, {75, 25, 100, 75}}));

    const std::vector<Rect<int>> both = resolve({{{0, 0, 10, 10}, RectList::kUnion}, {{5, 5, 15, 15}, 0}});
    EXPECT_EQ(area(both), 175);

    EXPECT_TRUE(resolve({{{0, 0, 10, 10}, RectList::kIntersect}, {{20, 20, 30, 30}, RectList::kIntersect}}).empty());
    // Once nothing is left, a further intersect must not bring the target back.
    EXPECT_TRUE(resolve({{{0, 0, 10, 10}, RectList::kIntersect},
                         {{20, 20, 30, 30}, RectList::kIntersect},
                         {{0, 0, 50, 50}, RectList::kIntersect}})
                    .empty());
    // Unknown operations change nothing.
    EXPECT_EQ(resolve({{{0, 0, 4, 4}, 7}, {{1, 1, 2, 2}, RectList::kIntersect}}),
              (std::vector<Rect<int>>{{1, 1, 2, 2}}));
}

TEST(RectListTest, ResolutionIsRedoneOnlyAfterTheQueueChanged) {
    RectList list;
    list.push({0, 0, 10, 10}, RectList::kIntersect);
    list.resolve();
    ASSERT_TRUE(list.isResolved());

    list.push({5, 5, 5, 9}, RectList::kSubtract); // empty: no entry, resolution kept
    EXPECT_EQ(list.getQueueLength(), 1);
    EXPECT_TRUE(list.isResolved());

    list.truncate(1);
    EXPECT_TRUE(list.isResolved());

    // Padding entries change nothing once resolved.
    list.truncate(3);
    EXPECT_EQ(list.getQueueLength(), 3);
    list.resolve();
    EXPECT_EQ(list.getResolved(), (std::vector<Rect<int>>{{0, 0, 10, 10}}));

    list.truncate(0);
    EXPECT_EQ(list.getQueueLength(), 0);
    list.resolve();
    EXPECT_TRUE(list.getResolved().empty());
}

// The oracle: pixels of a small grid. Before the first operation the target is unclipped, so an
// intersect there takes its rectangle as the region; afterwards every operation is set algebra.
constexpr int kLo = -6;
constexpr int kHi = 40;
constexpr int kSide = kHi - kLo;
using Mask = std::array<bool, kSide * kSide>;

Mask oracle(const std::vector<std::pair<Rect<int>, int>>& queue) {
    Mask mask{};
    bool started = false;
    for (const auto& [r, op] : queue) {
        if (r.isEmpty() || op < 0 || op > 2) {
            continue;
        }
        for (int y = kLo; y < kHi; ++y) {
            for (int x = kLo; x < kHi; ++x) {
                bool& m = mask[(y - kLo) * kSide + (x - kLo)];
                const bool in = r.contains(x, y);
                if (op == RectList::kUnion) {
                    m = m || in;
                } else if (op == RectList::kIntersect) {
                    m = started ? (m && in) : in;
                } else {
                    m = m && !in;
                }
            }
        }
        started = true;
    }
    return mask;
}

int coordinate(engine::RandomStream& rng) {
    return kLo + 2 + rng.next() % 24;
}

TEST(RectListTest, RandomQueuesMatchThePixelMask) {
    engine::RandomStream rng(20240517);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::pair<Rect<int>, int>> queue;
        const int length = 1 + rng.next() % 9;
        for (int i = 0; i < length; ++i) {
            const int left = coordinate(rng);
            const int top = coordinate(rng);
            // Some rectangles come out empty or inverted on purpose.
            const Rect<int> r(left, top, left - 3 + rng.next() % 20, top - 3 + rng.next() % 20);
            const int op = rng.next() % 10 == 0 ? 3 : rng.next() % 3;
            queue.emplace_back(r, op);
        }
        const std::vector<Rect<int>> resolved = resolve(queue);

        Mask got{};
        for (size_t i = 0; i < resolved.size(); ++i) {
            const Rect<int>& r = resolved[i];
            ASSERT_FALSE(r.isEmpty()) << "round " << round;
            for (size_t j = i + 1; j < resolved.size(); ++j) {
                ASSERT_FALSE(r.intersects(resolved[j])) << "round " << round << ": rectangles overlap";
            }
            for (int y = std::max(r.top, kLo); y < std::min(r.bottom, kHi); ++y) {
                for (int x = std::max(r.left, kLo); x < std::min(r.right, kHi); ++x) {
                    got[(y - kLo) * kSide + (x - kLo)] = true;
                }
            }
            // Every rectangle lies inside the grid, so the mask comparison sees all of it.
            ASSERT_TRUE(r.left >= kLo && r.top >= kLo && r.right <= kHi && r.bottom <= kHi);
        }
        ASSERT_EQ(got, oracle(queue)) << "round " << round;
    }
}

} // namespace

// The geometry value types: half-open rectangles, intersections, vectors and random points.
#include "engine/Random.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {

using engine::Rect;
using engine::Vector2;

TEST(GeometryTest, RectanglesAreHalfOpen) {
    const Rect<float> r(0.0f, 0.0f, 10.0f, 5.0f);
    EXPECT_TRUE(r.contains(0.0f, 0.0f));
    EXPECT_FALSE(r.contains(10.0f, 1.0f));
    EXPECT_FALSE(r.contains(1.0f, 5.0f));
    EXPECT_EQ(r.getWidth(), 10.0f);

    Rect<float> out;
    // The intersection takes the larger left and top and the smaller right and bottom without
    // reordering them. Disjoint rectangles therefore give bottom 5 above top 8, which isEmpty
    // reports.
    r.intersect({5.0f, 8.0f, 20.0f, 9.0f}, &out);
    EXPECT_EQ(out, (Rect<float>(5.0f, 8.0f, 10.0f, 5.0f)));
    EXPECT_TRUE(out.isEmpty());

    Rect<float> u = r;
    // unite widens to take in the empty rectangle's edges, moving left to -1; its y range of 2..2
    // lies inside 0..5 and changes nothing.
    u.unite({-1.0f, 2.0f, -1.0f, 2.0f}); // an empty rectangle still counts with its edges
    EXPECT_EQ(u, (Rect<float>(-1.0f, 0.0f, 10.0f, 5.0f)));

    const Rect<int> a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersects({9, 9, 20, 20}));
    EXPECT_FALSE(a.intersects({10, 0, 20, 10})); // touching edges
    EXPECT_FALSE(a.intersects({5, 0, 5, 10}));   // zero width, though inside
    EXPECT_FALSE(Rect<int>(5, 0, 5, 10).intersects(a));
}

TEST(GeometryTest, Vectors) {
    // floorToInt rounds down, not toward zero, so -0.5 becomes -1; a value beyond the int range
    // becomes the largest int, and NaN becomes 0.
    EXPECT_EQ((Vector2<float>(-0.5f, 1.9f).floorToInt()), (Vector2<int>(-1, 1)));
    EXPECT_EQ((Vector2<float>(3e10f, std::numeric_limits<float>::quiet_NaN()).floorToInt()),
              (Vector2<int>(std::numeric_limits<int>::max(), 0)));

    Vector2<float> zero;
    // Normalizing the zero vector leaves it zero instead of dividing by its zero length.
    zero.normalize();
    EXPECT_EQ(zero, (Vector2<float>(0.0f, 0.0f)));
    const Vector2<float> n = Vector2<float>(3.0f, 4.0f).getNormalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);

    Vector2<float> v(1.0f, 0.0f);
    v.rotate(std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
}

TEST(GeometryTest, RandomPointsUseTheEngineGeneratorFirstDrawForY) {
    engine::srand(99);
    const int r1 = engine::rand();
    const int r2 = engine::rand();
    engine::srand(99);
    // After reseeding with 99, the first draw sets y and the second sets x, each as the draw over
    // 32767 times the side: y = 20 + r1 / 32767 × 200.
    const Vector2<float> p = Rect<float>(10.0f, 20.0f, 110.0f, 220.0f).getRandomPoint();
    EXPECT_FLOAT_EQ(p.x, 10.0f + static_cast<float>(r2) * (1.0f / 32767.0f) * 100.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f + static_cast<float>(r1) * (1.0f / 32767.0f) * 200.0f);

    engine::srand(7);
    for (int i = 0; i < 200; ++i) {
        const Vector2<int> q = Rect<int>(-5, -5, 5, 5).getRandomPoint();
        ASSERT_TRUE(q.x >= -5 && q.x <= 5 && q.y >= -5 && q.y <= 5);
        const Vector2<float> d = engine::getRandomDirection(3.0f);
        ASSERT_NEAR(std::hypot(d.x, d.y), 3.0f, 1e-4f);
    }
}

} // namespace

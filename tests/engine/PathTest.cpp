// Spline and linear paths: hand-worked X-spline blending weights, curves through their nodes, length
// fractions that follow the arc length, node list changes and their signal, and degenerate nodes
// that must never give positions that are not numbers.
#include "engine/LinearPath.h"
#include "engine/Ref.h"
#include "engine/SplinePath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::LinearPath;
using engine::PathNodeLinear;
using engine::PathNodeSpline;
using engine::Ref;
using engine::SplinePath;
using engine::Vector2;

// Nodes beyond the end of shapes get shape -1, so spline(points) alone gives a curve whose nodes
// are all interpolating.
Ref<SplinePath> spline(const std::vector<Vector2<float>>& points, const std::vector<float>& shapes = {}) {
    Ref<SplinePath> path(new SplinePath());
    for (size_t i = 0; i < points.size(); ++i) {
        path->addNode(new PathNodeSpline(points[i], i < shapes.size() ? shapes[i] : -1.0f));
    }
    return path;
}

// Builds a LinearPath with one PathNodeLinear for each point, in the order given.
Ref<LinearPath> polyline(const std::vector<Vector2<float>>& points) {
    Ref<LinearPath> path(new LinearPath());
    for (const Vector2<float>& p : points) {
        path->addNode(new PathNodeLinear(p));
    }
    return path;
}

// True only when neither coordinate is NaN or infinite.
bool isFinite(const Vector2<float>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

class ChangeCounter : public sigslot::HasSlots {
public:
    void onChanged() { ++changes; }
    int changes = 0;
};

TEST(SplinePathTest, TwoInterpolatingNodesBlendWithTheOriginAsMissingNeighbours) {
    // Weights at x = 0.5: -3/64, 35/64, 35/64, -3/64; the missing neighbours add nothing.
    const Ref<SplinePath> path = spline({{10.0f, 20.0f}, {30.0f, 60.0f}});
    const Vector2<float> mid = path->evaluate(0.5f);
    // Worked through: 35/64 * (10 + 30) = 21.875 and 35/64 * (20 + 60) = 43.75, which lies beyond
    // the midpoint of the chord at (20, 40).
    EXPECT_FLOAT_EQ(mid.x, 35.0f / 32.0f * 20.0f);
    EXPECT_FLOAT_EQ(mid.y, 35.0f / 32.0f * 40.0f);

    // Shape 0 on both nodes: a straight line between them whatever the neighbours.
    const Ref<SplinePath> straight = spline({{10.0f, 20.0f}, {30.0f, 60.0f}}, {0.0f, 0.0f});
    for (float x : {0.25f, 0.5f, 0.75f}) {
        const Vector2<float> p = straight->evaluate(x);
        // The chord from (10,20) to (30,60) has slope 2, so each sampled point must satisfy y - 20
        // = 2(x - 10).
        EXPECT_NEAR(p.y - 20.0f, 2.0f * (p.x - 10.0f), 1e-3f) << x;
    }
}

TEST(SplinePathTest, InterpolatingNodesLieOnTheCurveAndTheEndsAnswerTheEndNodes) {
    const std::vector<Vector2<float>> points = {{0.0f, 0.0f}, {100.0f, 50.0f}, {200.0f, -30.0f}, {260.0f, 80.0f}};
    const Ref<SplinePath> path = spline(points);
    for (size_t i = 0; i < points.size(); ++i) {
        // evaluate takes a node-index parameter, not a 0..1 fraction, so evaluate(i) must hit node
        // i exactly.
        EXPECT_EQ(path->evaluate(static_cast<float>(i)), points[i]) << i;
    }
    EXPECT_EQ(path->getPosition(0.0f), points.front());
    EXPECT_EQ(path->getPosition(1.0f), points.back());
    // A fraction below 0 clamps to the first node.
    EXPECT_EQ(path->getPosition(-3.0f), points.front());
    EXPECT_EQ(path->getPositionInSegment(0.0f, 2), points.front());
    EXPECT_EQ(path->getPositionInSegment(0.5f, 3), points.back());

    float sum = 0.0f;
    // The loop includes the last node, and its segment length is 0 because no node follows it.
    for (int i = 0; i < path->getNodeCount(); ++i) {
        sum += path->getSegmentLength(i);
    }
    EXPECT_FLOAT_EQ(path->getLength(), sum);
    EXPECT_EQ(path->getSegmentLength(3), 0.0f);
}

TEST(SplinePathTest, LengthFractionsFollowTheArcLength) {
    const Ref<SplinePath> path =
        spline({{0.0f, 0.0f}, {100.0f, 0.0f}, {120.0f, 90.0f}, {300.0f, 100.0f}}, {-1.0f, 0.6f, -0.4f, -1.0f});
    // The tables rise from 0 to 1 without ever falling back.
    float previous = 0.0f;
    for (int i = 0; i + 1 < path->getNodeCount(); ++i) {
        const auto* node = static_cast<PathNodeSpline*>(path->getNode(i));
        // The arcTable entries of consecutive nodes form one cumulative run over the whole path,
        // not one run per segment, so previous carries across nodes.
        for (float entry : node->arcTable) {
            EXPECT_GE(entry, previous);
            previous = entry;
        }
    }
    EXPECT_NEAR(previous, 1.0f, 1e-5f);

    // Walking the parameter in even steps covers even shares of the length, in order.
    const int steps = 200;
    float travelled = 0.0f;
    Vector2<float> at = path->getPosition(0.0f);
    int lastSegment = 0;
    for (int k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) / steps;
        const Vector2<float> next = path->getPosition(t);
        travelled += engine::distanceBetween(at, next);
        at = next;
        // Summing 200 chords approximates the arc length, so the share travelled must stay within
        // 0.01 of t.
        EXPECT_NEAR(travelled / path->getLength(), t, 0.01f) << t;
        const int segment = path->getSegmentAt(t);
        EXPECT_GE(segment, lastSegment) << t;
        lastSegment = segment;
    }
    // At t = 1 getSegmentAt answers 3, the index of the last of the four nodes.
    EXPECT_EQ(lastSegment, 3);
}

TEST(SplinePathTest, EmptyAndSingleNodePathsAnswerWithoutSegments) {
    Ref<SplinePath> empty(new SplinePath());
    EXPECT_EQ(empty->getLength(), 0.0f);
    EXPECT_EQ(empty->getNodeCount(), 0);
    // Asking for a node that does not exist gives nullptr, and asking for its position gives the
    // origin.
    EXPECT_EQ(empty->getNode(0), nullptr);
    EXPECT_EQ(empty->getNodePosition(0), (Vector2<float>(0.0f, 0.0f)));
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f}) {
        EXPECT_EQ(empty->getPosition(t), (Vector2<float>(0.0f, 0.0f))) << t;
        EXPECT_EQ(empty->getSegmentAt(t), 0) << t;
    }

    const Ref<SplinePath> one = spline({{5.0f, 6.0f}});
    EXPECT_EQ(one->getLength(), 0.0f);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        // With a single node there are no segments, so every fraction answers that node.
        EXPECT_EQ(one->getPosition(t), (Vector2<float>(5.0f, 6.0f))) << t;
    }
}

TEST(PathTest, NodesAtOnePointAndExtremeShapesStayFinite) {
    // The cases are three coincident nodes, two repeated middle nodes, shapes at the far ends of
    // the float range, a zero-length polyline, and a polyline that begins with a zero-length
    // chord.
    const std::vector<Ref<engine::Path>> paths = {
        spline({{7.0f, 7.0f}, {7.0f, 7.0f}, {7.0f, 7.0f}}),
        spline({{0.0f, 0.0f}, {50.0f, 0.0f}, {50.0f, 0.0f}, {90.0f, 40.0f}}, {-1.0f, 0.5f, 0.5f, -1.0f}),
        spline({{0.0f, 0.0f}, {50.0f, 10.0f}, {90.0f, 40.0f}}, {3.0e38f, -3.0e38f, 1.0e6f}),
        polyline({{7.0f, 7.0f}, {7.0f, 7.0f}}),
        polyline({{0.0f, 0.0f}, {0.0f, 0.0f}, {30.0f, 40.0f}}),
    };
    for (size_t p = 0; p < paths.size(); ++p) {
        for (float t : {0.0f, 0.001f, 0.25f, 0.5f, 0.999f, 1.0f}) {
            EXPECT_TRUE(isFinite(paths[p]->getPosition(t))) << p << " " << t;
        }
        EXPECT_TRUE(std::isfinite(paths[p]->findNearestParameter({3.0f, 4.0f}))) << p;
    }
    // The static_cast is valid because paths[1] was built by spline; its segment 1 lies between
    // the two coincident nodes at (50,0).
    auto* repeated = static_cast<SplinePath*>(paths[1].get());
    for (float t : {0.0f, 0.5f, 0.99f}) {
        EXPECT_TRUE(isFinite(repeated->getPositionInSegment(t, 1))) << t;
    }
    EXPECT_EQ(paths[4]->getPosition(0.0f), (Vector2<float>(0.0f, 0.0f)));
    // The zero-length first chord adds nothing, so the total length is 50 and t = 0.5 falls 25
    // along the chord to (30,40), at (15,20).
    EXPECT_EQ(paths[4]->getPosition(0.5f), (Vector2<float>(15.0f, 20.0f)));
}

TEST(LinearPathTest, WalksChordsByLengthAndNamesTheSegmentByItsEnd) {
    const Ref<LinearPath> path = polyline({{0.0f, 0.0f}, {30.0f, 40.0f}, {30.0f, 90.0f}});
    // Worked through: the chord to (30,40) is 50 long and the chord to (30,90) is 50 long, 100 in
    // all.
    EXPECT_FLOAT_EQ(path->getLength(), 100.0f);
    // getSegmentLength counts from a chord's start node, so 1 is the chord from (30,40) to (30,90)
    // and the last node gives 0.
    EXPECT_FLOAT_EQ(path->getSegmentLength(1), 50.0f);
    EXPECT_EQ(path->getSegmentLength(2), 0.0f);
    EXPECT_EQ(path->getPosition(0.25f), (Vector2<float>(15.0f, 20.0f)));
    // 0.75 of 100 is 75, which lies 25 into the second chord, at (30,65).
    EXPECT_EQ(path->getPosition(0.75f), (Vector2<float>(30.0f, 65.0f)));
    EXPECT_EQ(path->getPosition(7.0f), (Vector2<float>(30.0f, 90.0f)));
    // getSegmentAt names a chord by its end node, so the first chord is 1 here, unlike the
    // start-node index used by getSegmentLength.
    EXPECT_EQ(path->getSegmentAt(0.25f), 1);
    EXPECT_EQ(path->getSegmentAt(0.75f), 2);

    // The spline names the same stretch by its start.
    const Ref<SplinePath> curve = spline({{0.0f, 0.0f}, {30.0f, 40.0f}, {30.0f, 90.0f}});
    EXPECT_EQ(curve->getSegmentAt(0.1f), 0);

    // The samples stop just below 1, so the last node itself is never the answer.
    const float nearest = path->findNearestParameter({30.0f, 90.0f});
    EXPECT_LT(nearest, 1.0f);
    EXPECT_GT(nearest, 0.989f);
    EXPECT_EQ(path->findNearestParameter({1.0e6f, 0.0f}), 1.0f);
}

TEST(PathTest, NodeChangesRecomputeAndSignalOnlyWhenMadeThroughThePath) {
    Ref<LinearPath> path(new LinearPath());
    ChangeCounter counter;
    path->changedSignal.connect(&counter, &ChangeCounter::onChanged);
    Ref<PathNodeLinear> twice(new PathNodeLinear({0.0f, 0.0f}));
    // The same node goes in at index 0 and again at index 2, and each add signals once, which
    // makes 3.
    path->addNode(twice.get());
    path->addNode(new PathNodeLinear({0.0f, 10.0f}));
    path->addNode(twice.get());
    EXPECT_EQ(counter.changes, 3);
    EXPECT_FLOAT_EQ(path->getLength(), 20.0f);

    // The length becomes 20 + 20 = 40, and this call gives the fourth signal.
    path->setNodePosition(1, {0.0f, 20.0f});
    EXPECT_FLOAT_EQ(path->getLength(), 40.0f);
    // Index 3 lies past the last of the three nodes, so this call changes nothing and sends no
    // signal.
    path->setNodePosition(3, {5.0f, 5.0f});
    EXPECT_EQ(counter.changes, 4);

    // Both occurrences go at once, and the path gives up its holds, leaving only the test's Ref on
    // the node.
    path->removeNode(twice.get());
    EXPECT_EQ(path->getNodeCount(), 1);
    EXPECT_EQ(twice->getRefCount(), 1);
    path->removeNode(twice.get());
    // Between them the two removals raise the count from 4 to 6.
    EXPECT_EQ(counter.changes, 6);

    // A node of the other kind is refused, and freed when nobody else holds it.
    path->addNode(new PathNodeSpline({1.0f, 1.0f}, -1.0f));
    // The refused node sends no signal, so clearNodes alone takes the count from 6 to 7.
    EXPECT_EQ(path->getNodeCount(), 1);
    path->clearNodes();
    EXPECT_EQ(path->getNodeCount(), 0);
    EXPECT_EQ(path->getLength(), 0.0f);
    EXPECT_EQ(counter.changes, 7);
    EXPECT_EQ(path->getPosition(0.5f), (Vector2<float>(0.0f, 0.0f)));
}

} // namespace

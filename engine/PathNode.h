// engine::PathNode and its two kinds: the nodes of linear and spline paths. A spline node also
// keeps what its path measured of the segment that starts at it.
#pragma once

#include "engine/Object.h"
#include "engine/Vector2.h"

#include <array>

namespace engine {

class XmlElementWriter;

class PathNode : public Object {
public:
    PathNode() = default;
    explicit PathNode(const Vector2<float>& position) : position(position) {}
    ~PathNode() override = default;

    virtual void writeXml(XmlElementWriter* writer) = 0;

    // In scene coordinates. A path does not see a change made here until its recompute.
    Vector2<float> position{0.0f, 0.0f};
};

// Writes "linearNode" with "pos".
class PathNodeLinear : public PathNode {
public:
    using PathNode::PathNode;
    void writeXml(XmlElementWriter* writer) override;
};

// Writes "splineNode" with "pos" and "sv".
class PathNodeSpline : public PathNode {
public:
    // Sample points per segment, ends included: x = i, i + 0.1, ..., i + 1.
    static constexpr int kArcSamples = 11;

    PathNodeSpline() = default;
    PathNodeSpline(const Vector2<float>& position, float shapeValue) : PathNode(position), shapeValue(shapeValue) {}

    void writeXml(XmlElementWriter* writer) override;

    // At or below 0 the curve passes through the node; above 0 it passes near it. Between two
    // nodes of value 0 the curve is straight.
    float shapeValue = -1.0f;
    // Written by the path: the length of the segment that starts here (0 on the last node) and
    // the path's normalised arc length at the segment's sample points.
    float segmentLength = 0.0f;
    std::array<float, kArcSamples> arcTable{};
};

} // namespace engine

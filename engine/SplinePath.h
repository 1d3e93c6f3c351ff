// engine::SplinePath: a smooth path of the X-spline family, whose nodes' shape values decide
// whether the curve passes through each node or only near it. Positions by length fraction come
// from arc-length tables that are rebuilt on every change.
#pragma once

#include "engine/PathImpl.h"

namespace engine {

class SplinePath : public PathImpl<PathNodeSpline> {
public:
    Vector2<float> getPosition(float t) override;
    // Index of the node that starts the segment holding t.
    int getSegmentAt(float t) override;
    // Writes "splinePath" with its "splineNode" elements.
    void writeXml(XmlElementWriter* writer) override;
    float getSegmentLength(int index) override;
    // Measures every segment, then fills the nodes' arc tables; returns the total length.
    float computeLength() override;

    // t is the fraction of that segment's own length; outside the segments or beyond [0, 1] the
    // path's first or last node.
    virtual Vector2<float> getPositionInSegment(float t, int segment);
    // The curve at spline parameter x, from 0 at the first node to node count - 1 at the last.
    // A neighbour missing at either end acts as a control point at the origin.
    virtual Vector2<float> evaluate(float x);
    // Length of the ten chords through the segment's eleven sample points.
    virtual float measureSegment(int index);

private:
    // x at a fraction of the way between the sample points j - 1 and j of segment i.
    static float sampleParameter(int i, int j);
    Vector2<float> interpolateSample(int i, int j, float fraction);
};

} // namespace engine

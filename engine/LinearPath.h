// engine::LinearPath: a polyline through its nodes, walked chord by chord.
#pragma once

#include "engine/PathImpl.h"

namespace engine {

class LinearPath : public PathImpl<PathNodeLinear> {
public:
    // The first node's position while the length is 0; (0, 0) without nodes.
    Vector2<float> getPosition(float t) override;
    // Index of the node that ends the segment holding t (1 on the first segment).
    int getSegmentAt(float t) override;
    // Writes "linearPath" with its "linearNode" elements.
    void writeXml(XmlElementWriter* writer) override;
    float getSegmentLength(int index) override;
    // The sum of the chords.
    float computeLength() override;
};

} // namespace engine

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

private:
    struct Chord {
        // The node that starts the chord; the last node when t lies past every chord, as
        // rounding or a t that is no number can leave it.
        int first;
        // The fraction of the way along the chord.
        float along;
    };
    // The chord holding the length fraction t, clamped to [0, 1]. Needs a length above 0.
    Chord findChord(float t);
};

} // namespace engine

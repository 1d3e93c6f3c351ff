// engine::LinearPath: chord lengths and the walk that finds a length fraction on them.
#include "engine/LinearPath.h"

#include <algorithm>

namespace engine {

float LinearPath::computeLength() {
    // With fewer than two nodes the loop never runs and the length stays 0.
    float length = 0.0f;
    for (int i = 0; i + 1 < getNodeCount(); ++i) {
        length += distanceBetween(node(i).position, node(i + 1).position);
    }
    return length;
}

LinearPath::Chord LinearPath::findChord(float t) {
    const int n = getNodeCount();
    t = std::clamp(t, 0.0f, 1.0f);
    float c = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        // h is this chord's share of the whole length, and c is the share covered so far. For
        // example, with chords of 3 and 1 and t = 0.5, the first h is 0.75, so the result is chord
        // 0 with along about 0.667.
        const float h = distanceBetween(node(i).position, node(i + 1).position) / m_length;
        if (t <= c + h) {
            // Two nodes at one point: the chord is that point, not 0 / 0.
            return {i, h > 0.0f ? (t - c) / h : 0.0f};
        }
        c += h;
    }
    return {n - 1, 0.0f};
}

Vector2<float> LinearPath::getPosition(float t) {
    const int n = getNodeCount();
    if (n == 0) {
        return {0.0f, 0.0f};
    }
    // A zero length would make findChord divide by zero, so every t maps to the first node.
    if (m_length == 0.0f) {
        return node(0).position;
    }
    const Chord chord = findChord(t);
    // The last node has no following node to blend toward, so its position is returned as is.
    if (chord.first == n - 1) {
        return node(n - 1).position;
    }
    const Vector2<float>& a = node(chord.first).position;
    const Vector2<float>& b = node(chord.first + 1).position;
    const float u = chord.along;
    return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
}

int LinearPath::getSegmentAt(float t) {
    if (m_length == 0.0f) {
        return 0;
    }
    const Chord chord = findChord(t);
    // The min keeps the index within the nodes when findChord lands on the last node. In the
    // example above, t = 0.5 gives 1.
    return std::min(chord.first + 1, getNodeCount() - 1);
}

float LinearPath::getSegmentLength(int index) {
    // An index outside the nodes, or the last node, has no segment and gives 0.
    return hasNode(index) && hasNode(index + 1) ? distanceBetween(node(index).position, node(index + 1).position)
                                                : 0.0f;
}

void LinearPath::writeXml(XmlElementWriter* writer) {
    writeNodes(writer, "linearPath");
}

} // namespace engine

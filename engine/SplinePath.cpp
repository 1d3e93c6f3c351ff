// engine::SplinePath: the X-spline blending functions (Blanc and Schlick), segment measurement,
// arc-length tables and the searches over them.
#include "engine/SplinePath.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kSamples = PathNodeSpline::kArcSamples;
constexpr float kSampleStep = 0.1f;

float blendG(float u, float q, float p) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float u4 = u3 * u;
    const float u5 = u4 * u;
    return q * u + 2.0f * q * u2 + (10.0f - 12.0f * q - p) * u3 + (2.0f * p + 14.0f * q - 15.0f) * u4 +
           (6.0f - 5.0f * q - p) * u5;
}

float blendH(float u, float q) {
    const float u2 = u * u;
    const float u4 = u2 * u2;
    const float u5 = u4 * u;
    return q * u + 2.0f * q * u2 - 2.0f * q * u4 - q * u5;
}

bool isFinite(const Vector2<float>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

float SplinePath::sampleParameter(int i, int j) {
    return static_cast<float>(i) + static_cast<float>(j) * kSampleStep;
}

Vector2<float> SplinePath::evaluate(float x) {
    const int n = getNodeCount();
    if (n == 0) {
        return {0.0f, 0.0f};
    }
    if (x >= static_cast<float>(n - 1)) {
        return node(n - 1).position;
    }
    // Written so that a parameter that is not a number lands here too.
    if (!(x >= 0.0f)) {
        return node(0).position;
    }
    const int k = static_cast<int>(std::floor(x)) - 1;
    const float a = node(k + 1).shapeValue;
    const float b = node(k + 2).shapeValue;
    const float ap = std::max(a, 0.0f);
    const float bp = std::max(b, 0.0f);
    const float qa = a < 0.0f ? -a / 2.0f : 0.0f;
    const float qb = b < 0.0f ? -b / 2.0f : 0.0f;
    const float fk = static_cast<float>(k);

    float weights[4];
    {
        const float t = fk + 1.0f + ap;
        const float u = (x - t) / (fk - t);
        weights[0] = x <= t ? blendG(u, qa, 2.0f * (fk - t) * (fk - t)) : (qa > 0.0f ? blendH(u, qa) : 0.0f);
    }
    {
        const float t = fk + 2.0f + bp;
        weights[1] = blendG((x - t) / (fk + 1.0f - t), qb, 2.0f * (fk + 1.0f - t) * (fk + 1.0f - t));
    }
    {
        const float t = fk + 1.0f - ap;
        weights[2] = blendG((x - t) / (fk + 2.0f - t), qa, 2.0f * (fk + 2.0f - t) * (fk + 2.0f - t));
    }
    {
        const float t = fk + 2.0f - bp;
        const float u = (x - t) / (fk + 3.0f - t);
        weights[3] =
            x >= t ? blendG(u, qb, 2.0f * (fk + 3.0f - t) * (fk + 3.0f - t)) : (qb > 0.0f ? blendH(u, qb) : 0.0f);
    }

    Vector2<float> sum{0.0f, 0.0f};
    float total = 0.0f;
    for (int c = 0; c < 4; ++c) {
        total += weights[c];
        // A control point outside the path adds nothing, but its weight stays in the divisor.
        if (hasNode(k + c)) {
            sum.x += weights[c] * node(k + c).position.x;
            sum.y += weights[c] * node(k + c).position.y;
        }
    }
    const Vector2<float> result = total != 0.0f ? Vector2<float>(sum.x / total, sum.y / total) : sum;
    if (total == 0.0f || !isFinite(result)) {
        // Shape values far outside the family's range can cancel or overflow the weights; the
        // segment's chord stands in rather than a point that is not a number.
        const Vector2<float> from = node(k + 1).position;
        const Vector2<float> to = node(k + 2).position;
        const float f = x - (fk + 1.0f);
        // Blended without the difference of the ends, which could overflow.
        return {from.x * (1.0f - f) + to.x * f, from.y * (1.0f - f) + to.y * f};
    }
    return result;
}

float SplinePath::measureSegment(int index) {
    float length = 0.0f;
    Vector2<float> previous = evaluate(sampleParameter(index, 0));
    for (int j = 1; j < kSamples; ++j) {
        const Vector2<float> point = evaluate(sampleParameter(index, j));
        length += distanceBetween(previous, point);
        previous = point;
    }
    return length;
}

float SplinePath::computeLength() {
    const int n = getNodeCount();
    if (n < 1) {
        return 0.0f;
    }
    float total = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        node(i).segmentLength = measureSegment(i);
        total += node(i).segmentLength;
    }
    node(n - 1).segmentLength = 0.0f;
    node(n - 1).arcTable[0] = 1.0f;
    // Nodes all at one point measure nothing: the tables stay 0 rather than 0 / 0, and the
    // positions answer the first node as for any path of length 0.
    const bool measurable = total > 0.0f && std::isfinite(total);
    Vector2<float> previous = evaluate(0.0f);
    float accumulated = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < kSamples; ++j) {
            const Vector2<float> point = evaluate(sampleParameter(i, j));
            accumulated += distanceBetween(previous, point);
            node(i).arcTable[static_cast<size_t>(j)] = measurable ? accumulated / total : 0.0f;
            previous = point;
        }
    }
    return total;
}

Vector2<float> SplinePath::interpolateSample(int i, int j, float fraction) {
    const float c = sampleParameter(i, j - 1);
    const float e = sampleParameter(i, j);
    return evaluate(c + fraction * (e - c));
}

Vector2<float> SplinePath::getPosition(float t) {
    const int n = getNodeCount();
    if (n == 0) {
        return {0.0f, 0.0f};
    }
    if (t <= 0.0f || m_length <= 0.0f) {
        return node(0).position;
    }
    if (t >= 1.0f) {
        return node(n - 1).position;
    }
    for (int i = 0; i < n; ++i) {
        const auto& arc = node(i).arcTable;
        // The last node has only its first entry.
        const int entries = i + 1 < n ? kSamples : 1;
        for (int j = 0; j < entries; ++j) {
            if (t <= arc[static_cast<size_t>(j)]) {
                if (j == 0) {
                    return node(i).position;
                }
                // Reached only past entry j - 1, so the span below is positive.
                const float below = arc[static_cast<size_t>(j - 1)];
                return interpolateSample(i, j, (t - below) / (arc[static_cast<size_t>(j)] - below));
            }
        }
    }
    return node(n - 1).position;
}

int SplinePath::getSegmentAt(float t) {
    const int n = getNodeCount();
    if (t <= 0.0f || m_length <= 0.0f) {
        return 0;
    }
    if (t >= 1.0f) {
        return n - 1;
    }
    for (int i = 0; i < n; ++i) {
        const auto& arc = node(i).arcTable;
        const int entries = i + 1 < n ? kSamples : 1;
        for (int j = 0; j < entries; ++j) {
            if (arc[static_cast<size_t>(j)] >= t) {
                return i;
            }
        }
    }
    return n - 1;
}

Vector2<float> SplinePath::getPositionInSegment(float t, int segment) {
    const int n = getNodeCount();
    if (n == 0) {
        return {0.0f, 0.0f};
    }
    if (t <= 0.0f || segment < 0 || m_length <= 0.0f) {
        return node(0).position;
    }
    if (t >= 1.0f || segment > n - 2) {
        return node(n - 1).position;
    }
    const auto& arc = node(segment).arcTable;
    const float lo = arc[0];
    const float span = node(segment + 1).arcTable[0] - lo;
    if (!(span > 0.0f)) {
        // A segment of no length: every point of it is the same.
        return evaluate(static_cast<float>(segment));
    }
    float below = 0.0f;
    for (int j = 0; j < kSamples; ++j) {
        const float f = (arc[static_cast<size_t>(j)] - lo) / span;
        if (f >= t) {
            return j == 0 ? node(segment).position : interpolateSample(segment, j, (t - below) / (f - below));
        }
        below = f;
    }
    return node(segment + 1).position;
}

float SplinePath::getSegmentLength(int index) {
    return hasNode(index) ? node(index).segmentLength : 0.0f;
}

void SplinePath::writeXml(XmlElementWriter* writer) {
    writeNodes(writer, "splinePath");
}

} // namespace engine

// engine::KeyInterpolator: cursor movement over the keys, the curve of the current segment and the
// eased blend of the segment's two values. Built for float and Vector2<float>.
#include "engine/KeyInterpolator.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

float blend(float a, float b, float f) {
    return a + f * (b - a);
}

Vector2<float> blend(const Vector2<float>& a, const Vector2<float>& b, float f) {
    return {blend(a.x, b.x, f), blend(a.y, b.y, f)};
}

} // namespace

template <typename T>
void KeyInterpolator<T>::addKey(float time, const InterpolatorKey<T>& key) {
    if (time != time) {
        return;
    }
    m_cursor = m_keys.emplace(time, key).first;
    // A new key may split the segment the curve was made for.
    m_curveStart = m_keys.end();
}

template <typename T>
void KeyInterpolator<T>::clearKeys() {
    m_keys.clear();
    m_cursor = m_keys.end();
    m_curveStart = m_keys.end();
}

template <typename T>
T KeyInterpolator<T>::getValue(float time) {
    if (m_keys.empty()) {
        return T{};
    }
    if (m_cursor == m_keys.end()) {
        m_cursor = m_keys.begin();
    }
    for (auto next = std::next(m_cursor); next != m_keys.end() && next->first < time; ++next) {
        m_cursor = next;
    }
    while (m_cursor != m_keys.begin() && time < m_cursor->first) {
        --m_cursor;
    }
    const auto next = std::next(m_cursor);
    if (next == m_keys.end()) {
        return m_cursor->second.value;
    }
    if (m_curveStart != m_cursor) {
        setUpCurve(m_cursor, next);
    }
    if (time < m_cursor->first) {
        return m_cursor->second.value;
    }
    // Keys at distinct times: the segment's length is positive.
    const float length = next->first - m_cursor->first;
    const float f = m_curve.evaluate((time - m_cursor->first) / length);
    return blend(m_cursor->second.value, next->second.value, f);
}

template <typename T>
void KeyInterpolator<T>::setUpCurve(typename Keys::iterator start, typename Keys::iterator end) {
    const float length = end->first - start->first;
    // Eases longer than the segment are cut to it: the curve covers the segment exactly only for
    // 0 <= t1 <= t2 <= 1.
    const float t1 = std::clamp(start->second.outDuration / length, 0.0f, 1.0f);
    const float t2 = std::clamp(1.0f - end->second.inDuration / length, t1, 1.0f);
    m_curve.init(start->second.outSpeed, end->second.inSpeed, t1, t2);
    m_curveStart = start;
}

template <typename T>
float KeyInterpolator<T>::getStartTime() {
    return m_keys.empty() ? 0.0f : m_keys.begin()->first;
}

template <typename T>
float KeyInterpolator<T>::getEndTime() {
    return m_keys.empty() ? 0.0f : m_keys.rbegin()->first;
}

template class KeyInterpolator<float>;
template class KeyInterpolator<Vector2<float>>;

} // namespace engine

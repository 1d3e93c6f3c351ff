// engine::KeyInterpolator: the interpolator over keys in time order, easing between neighbouring
// keys with the speed profile (engine::EaseCurve) that the two keys set.
#pragma once

#include "engine/EaseCurve.h"
#include "engine/Interpolator.h"
#include "engine/Vector2.h"

#include <map>

namespace engine {

template <typename T>
class KeyInterpolator : public Interpolator<T> {
public:
    KeyInterpolator() = default;
    // The cursor points into the key map, so a copy would point into another object's keys.
    KeyInterpolator(const KeyInterpolator&) = delete;
    KeyInterpolator& operator=(const KeyInterpolator&) = delete;

    // A time that is not a number is ignored: it has no place in the order.
    void addKey(float time, const InterpolatorKey<T>& key) override;
    void clearKeys() override;
    // Before the first key the first key's value, at or after the last key the last key's value;
    // without keys the zero value.
    T getValue(float time) override;
    float getStartTime() override;
    float getEndTime() override;

    int getKeyCount() const { return static_cast<int>(m_keys.size()); }

private:
    using Keys = std::map<float, InterpolatorKey<T>>;

    void setUpCurve(typename Keys::iterator start, typename Keys::iterator end);

    Keys m_keys;
    // The key at which the last evaluation's segment started; end() when there is none.
    typename Keys::iterator m_cursor = m_keys.end();
    EaseCurve m_curve;
    // The segment m_curve belongs to; end() when it belongs to none (after keys changed).
    typename Keys::iterator m_curveStart = m_keys.end();
};

extern template class KeyInterpolator<float>;
extern template class KeyInterpolator<Vector2<float>>;

} // namespace engine

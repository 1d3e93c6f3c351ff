// Drawing from a random range.
#include "engine/RandomRange.h"

#include "engine/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

float RandomRange::getRandom() const {
    // Dividing by kRandMax rather than kRandMax + 1 makes max itself reachable.
    const float factor = static_cast<float>(rand()) * (1.0f / static_cast<float>(kRandMax));
    const float span = max - min;
    if (std::isfinite(span)) {
        return min + factor * span;
    }
    // Ends near -FLT_MAX and FLT_MAX overflow the span to infinity, and a zero factor would then
    // give NaN. Double precision holds that span; the result lies between the ends, so it fits.
    const double low = std::min(min, max);
    const double high = std::max(min, max);
    const double value = static_cast<double>(min) + static_cast<double>(factor) * (static_cast<double>(max) - min);
    return static_cast<float>(std::clamp(value, low, high));
}

} // namespace engine

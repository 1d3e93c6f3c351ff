// engine::Color: a colour as four float channels, where 1 means full intensity.
#pragma once

namespace engine {

// Channels are not clamped: data may ask for values above 1 or below 0 on purpose.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

} // namespace engine

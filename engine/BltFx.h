// engine::BltFx: a per-frame effect that image draws apply while blitting; components hold one
// and hand it to the draw state. Effects with their own look derive from it (engine::WaveFx).
#pragma once

#include "engine/Object.h"

#include <cstdint>

namespace engine {

class BltFx : public Object {
public:
    // Effect types the software draw context tells apart.
    static constexpr int32_t kTypeNone = 0;
    static constexpr int32_t kTypeWave = 1;

    BltFx() = default;

    // Advances the effect's clock by dt seconds; called once per update pass of its component.
    virtual void update(float dt);

    int32_t getType() const { return m_type; }

protected:
    explicit BltFx(int32_t type) : m_type(type) {}

private:
    int32_t m_type = kTypeNone;
};

} // namespace engine

// engine::BltFx: the base effect changes nothing over time.
#include "engine/BltFx.h"

namespace engine {

void BltFx::update(float) {}

} // namespace engine

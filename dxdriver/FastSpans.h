// The fast span loops: the same six geometries as the scalar reference, four destination pixels
// per step with SSE2, bit for bit equal to the reference. The mask tint and the overdraw count,
// debug and rare paths, run the reference loops.
#pragma once

#include "dxdriver/SpanSet.h"

namespace dxdriver::fast {

template <typename Op>
const SpanSet<Op>& spans();

} // namespace dxdriver::fast

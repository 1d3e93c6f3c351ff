// The choice between the scalar reference and the fast span loops.
#include "dxdriver/SpanSet.h"

#include "dxdriver/BlitOps.h"
#include "dxdriver/FastSpans.h"
#include "dxdriver/ReferenceSpans.h"

namespace dxdriver {

template <typename Op>
const SpanSet<Op>& spanSet(BlitPath path) {
    // Every path but BlitPath::Fast, which means BlitPath::Reference, gets the scalar reference
    // table.
    return path == BlitPath::Fast ? fast::spans<Op>() : reference::spans<Op>();
}

// The template is defined only in this file, so each pixel operation used elsewhere needs its
// explicit instantiation below; one left out fails at link time.
#define QUILLAMOOR_SPAN_SET(Op) template const SpanSet<blitop::Op>& spanSet<blitop::Op>(BlitPath);
QUILLAMOOR_SPAN_SET(MaskTint)
QUILLAMOOR_SPAN_SET(Overdraw)
QUILLAMOOR_SPAN_SET(Copy)
QUILLAMOOR_SPAN_SET(AlphaTest)
QUILLAMOOR_SPAN_SET(Over)
QUILLAMOOR_SPAN_SET(OverOpacity)
QUILLAMOOR_SPAN_SET(AddColor)
QUILLAMOOR_SPAN_SET(MultiplyOpaque)
QUILLAMOOR_SPAN_SET(Multiply)
QUILLAMOOR_SPAN_SET(BlendColor)
QUILLAMOOR_SPAN_SET(Additive)
QUILLAMOOR_SPAN_SET(AlphaIntersect)
#undef QUILLAMOOR_SPAN_SET

} // namespace dxdriver

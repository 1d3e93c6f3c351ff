// The scalar reference of the six span loops, written for clarity and kept as the oracle of the
// fast loops: each produces the source value of every visited destination pixel exactly as the
// blitter's rules describe and hands it to the pixel operation.
#pragma once

#include "dxdriver/LockedArea.h"
#include "dxdriver/SpanSet.h"

namespace dxdriver::reference {

template <typename Op>
void blitStraight(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r);
template <typename Op>
void blitWave(const LockedArea& d, const LockedArea& s, const WaveRows& wave, const typename Op::Record& r);
template <typename Op>
void blitShifted(const LockedArea& d, const LockedArea& s, int fx, int fy, int flip, const typename Op::Record& r);
template <typename Op>
void blitSmooth(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r);
template <typename Op>
void blitNearest(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r);
template <typename Op>
void blitRotated(const LockedArea& d, const LockedArea& s, const RotatedGeometry& g, const typename Op::Record& r);

template <typename Op>
const SpanSet<Op>& spans();

} // namespace dxdriver::reference

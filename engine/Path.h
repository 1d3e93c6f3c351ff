// engine::Path: a curve through an ordered list of nodes, queried by a parameter t that runs from
// 0 at the first node to 1 at the last in proportion to the length travelled. Its kinds are
// engine::LinearPath and engine::SplinePath; paths are read from and written to small XML files.
#pragma once

#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

namespace engine {

class XmlElementWriter;

class Path : public Object {
public:
    Path() = default;
    ~Path() override;
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    virtual Vector2<float> getPosition(float t) = 0;
    // (0, 0) for an index past the end.
    virtual Vector2<float> getNodePosition(int index) = 0;
    virtual int getSegmentAt(float t) = 0;
    // The parameter, among 101 samples from 0 in steps of 0.01, whose position lies nearest to
    // point; the earlier one of equal distances, and 1 when every sample is 100000 or more away.
    virtual float findNearestParameter(const Vector2<float>& point);
    virtual int getNodeCount() = 0;
    // Brings the length (and a spline's tables) up to date, then emits changedSignal.
    virtual void recompute() = 0;
    virtual void writeXml(XmlElementWriter* writer) = 0;
    // The length the last recompute stored.
    virtual float getLength();
    // 0 for an index without a segment.
    virtual float getSegmentLength(int index) = 0;
    // Nothing at all for an index past the end; otherwise a recompute follows.
    virtual void setNodePosition(int index, const Vector2<float>& position) = 0;

    // Emitted on the thread that changed the path, after every recompute.
    sigslot::signal0 changedSignal;

protected:
    float m_length = 0.0f;
};

// Euclidean distance, shared by the path kinds.
float distanceBetween(const Vector2<float>& a, const Vector2<float>& b);

} // namespace engine

// engine::RectList: the draw context's clip region, kept as a queue of union, intersect and
// subtract operations and resolved lazily into disjoint rectangles.
#pragma once

#include "engine/Rect.h"

#include <cstddef>
#include <vector>

namespace engine {

class RectList {
public:
    static constexpr int kUnion = 0;
    static constexpr int kIntersect = 1;
    static constexpr int kSubtract = 2;

    struct Entry {
        Rect<int> rect;
        int operation = kUnion;
    };

    // Appends an operation; an empty rectangle changes nothing.
    void push(const Rect<int>& rect, int operation);
    // Cuts the queue back to count entries (or pads it with entries that change nothing).
    void truncate(int count);
    // Computes the resolved rectangles when the queue changed since the last resolution.
    void resolve();

    int getQueueLength() const { return static_cast<int>(m_queue.size()); }
    const std::vector<Entry>& getQueue() const { return m_queue; }
    bool isResolved() const { return m_resolvedValid; }
    // Pairwise disjoint, non-empty rectangles; call resolve first.
    const std::vector<Rect<int>>& getResolved() const { return m_resolved; }

private:
    void applyUnion(const Rect<int>& rect);
    void applyIntersect(const Rect<int>& rect);
    void applySubtract(const Rect<int>& rect);

    std::vector<Entry> m_queue;
    std::vector<Rect<int>> m_resolved;
    std::vector<Rect<int>> m_scratch;
    // A region that resolves to nothing is as valid as any other, so the empty list alone
    // cannot say whether resolution is still owed.
    bool m_resolvedValid = true;
};

} // namespace engine

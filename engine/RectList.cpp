// engine::RectList: resolution of the clip queue into pairwise disjoint rectangles.
#include "engine/RectList.h"

#include <algorithm>

namespace engine {

namespace {

bool containsRect(const Rect<int>& outer, const Rect<int>& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool overlaps(const Rect<int>& a, const Rect<int>& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Appends what is left of q outside s: the bands above and below (full width), then the parts
// left and right of s in the height between them. q and s must overlap.
template <typename Out>
void appendDifference(const Rect<int>& q, const Rect<int>& s, Out& out) {
    const int midTop = std::max(q.top, s.top);
    const int midBottom = std::min(q.bottom, s.bottom);
    if (q.top < s.top) {
        out.push_back(Rect<int>(q.left, q.top, q.right, s.top));
    }
    if (s.bottom < q.bottom) {
        out.push_back(Rect<int>(q.left, s.bottom, q.right, q.bottom));
    }
    if (q.left < s.left) {
        out.push_back(Rect<int>(q.left, midTop, s.left, midBottom));
    }
    if (s.right < q.right) {
        out.push_back(Rect<int>(s.right, midTop, q.right, midBottom));
    }
}

} // namespace

void RectList::push(const Rect<int>& rect, int operation) {
    if (rect.isEmpty()) {
        return;
    }
    m_queue.push_back(Entry{rect, operation});
    m_resolved.clear();
    m_resolvedValid = false;
}

void RectList::truncate(int count) {
    count = std::max(count, 0);
    if (count == getQueueLength()) {
        return;
    }
    m_queue.resize(static_cast<size_t>(count), Entry{Rect<int>(), kUnion});
    m_resolved.clear();
    m_resolvedValid = false;
}

void RectList::resolve() {
    if (m_resolvedValid) {
        return;
    }
    m_resolved.clear();
    // Until the first operation the target is unclipped, so an intersect there starts the region
    // from its rectangle. Once an operation has run, an empty region means nothing is visible.
    bool started = false;
    for (const Entry& entry : m_queue) {
        if (entry.rect.isEmpty()) {
            continue;
        }
        switch (entry.operation) {
        case kUnion:
            applyUnion(entry.rect);
            break;
        case kIntersect:
            if (started) {
                applyIntersect(entry.rect);
            } else {
                m_resolved.push_back(entry.rect);
            }
            break;
        case kSubtract:
            applySubtract(entry.rect);
            break;
        default:
            continue;
        }
        started = true;
    }
    m_resolvedValid = true;
}

void RectList::applyUnion(const Rect<int>& rect) {
    if (std::any_of(m_resolved.begin(), m_resolved.end(),
                    [&rect](const Rect<int>& q) { return containsRect(q, rect); })) {
        return;
    }
    // What the region keeps outside the new rectangle stays disjoint from it, so the rectangle
    // itself goes in whole; one pass over the region instead of splitting it one rectangle at a time.
    applySubtract(rect);
    m_resolved.push_back(rect);
}

void RectList::applyIntersect(const Rect<int>& rect) {
    for (Rect<int>& q : m_resolved) {
        q.intersect(rect, &q);
    }
    std::erase_if(m_resolved, [](const Rect<int>& q) { return q.isEmpty(); });
}

void RectList::applySubtract(const Rect<int>& rect) {
    m_scratch.clear();
    size_t kept = 0;
    for (size_t i = 0; i < m_resolved.size(); ++i) {
        const Rect<int> q = m_resolved[i];
        if (overlaps(q, rect)) {
            appendDifference(q, rect, m_scratch);
        } else {
            m_resolved[kept++] = q;
        }
    }
    m_resolved.resize(kept);
    m_resolved.insert(m_resolved.end(), m_scratch.begin(), m_scratch.end());
}

} // namespace engine

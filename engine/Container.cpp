// engine::Container: the child list, its update, bounds and draw passes, and hit testing from
// the topmost child down.
#include "engine/Container.h"

#include "engine/ComponentStats.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/PlainDraw.h"
#include "engine/UpdateContext.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <typeinfo>
#include <utility>

namespace engine {

namespace {

constexpr uint32_t kUpdateWanted = kUpdateFlags;
constexpr uint32_t kStructureChanged = kFlagBoundsDirty | kFlagChildrenChanged;

// Children lie scattered on the heap: fetching the lines a pass reads some children ahead hides
// most of the wait. The update and bounds passes read the first line (flags, bounds, place), a
// draw the first two; one more line each, as an object need not start on one. A hint only: it
// never faults.
// Always inlined: as a call whose only effect is a hint, it would be dropped as doing nothing.
template <size_t kLines, size_t kAhead>
[[gnu::always_inline]] inline void prefetchAhead(const std::vector<Component*>& children, size_t index) {
    if (index + kAhead < children.size()) {
        const char* next = reinterpret_cast<const char*>(children[index + kAhead]);
        for (size_t line = 0; line < kLines; ++line) {
            __builtin_prefetch(next + 64 * line);
        }
    }
}

// The union of many rectangles, kept as two sets of four lanes: a bounds pass unites each child
// with one load and two vector operations instead of four compares with the union in memory.
// Lane for lane it picks the edge Rect::unite picks, NaN and signed zero included: minps and
// maxps give their second operand unless the first is strictly beyond it.
class RectUnion {
public:
    explicit RectUnion(const Rect<float>& start) : m_low(load(start)), m_high(m_low) {}

    void add(const Rect<float>& r) {
        const __m128 v = load(r);
        m_low = _mm_min_ps(v, m_low);
        m_high = _mm_max_ps(v, m_high);
    }
    // Left and top from the low lanes, right and bottom from the high ones.
    Rect<float> get() const {
        alignas(16) float low[4];
        alignas(16) float high[4];
        _mm_store_ps(low, m_low);
        _mm_store_ps(high, m_high);
        return {low[0], low[1], high[2], high[3]};
    }

private:
    static_assert(sizeof(Rect<float>) == 4 * sizeof(float));
    static __m128 load(const Rect<float>& r) {
        __m128 v;
        std::memcpy(&v, &r, sizeof v);
        return v;
    }

    __m128 m_low;
    __m128 m_high;
};

// The update and bounds passes find most children with nothing to do. Runs of them are passed in
// these loops, which call nothing and so keep the list in registers, each returning the index of
// the first child that has work (or the count).

// Children that neither update nor leave; their subtree flags are gathered.
size_t passIdleUpdates(const std::vector<Component*>& children, size_t i, uint32_t& gathered) {
    const size_t count = children.size();
    for (; i < count; ++i) {
        prefetchAhead<2, 16>(children, i);
        const Component* child = children[i];
        const uint32_t live = ~child->suppressedFlags;
        const uint32_t own = child->getOwnFlags() & live;
        const bool updates = (child->getSubtreeFlags() & live & kUpdateWanted) != 0 &&
                             (own & (kFlagHasOpacity | kFlagUpdateTransparent)) != 0;
        if (updates || (own & kFlagRemovePending)) {
            break;
        }
        gathered |= child->getSubtreeFlags();
    }
    return i;
}

// Children whose bounds are up to date; their bounds are united and their subtree flags gathered.
// kFetchAhead is off where the children have just been walked and are in the cache.
template <bool kFetchAhead>
size_t passCleanBounds(const std::vector<Component*>& children, size_t i, RectUnion& bounds, uint32_t& gathered) {
    const size_t count = children.size();
    for (; i < count; ++i) {
        if constexpr (kFetchAhead) {
            prefetchAhead<2, 16>(children, i);
        }
        const Component* child = children[i];
        if (child->getSubtreeFlags() & ~child->suppressedFlags & kFlagBoundsDirty) {
            break;
        }
        bounds.add(child->getBounds());
        gathered |= child->getSubtreeFlags();
    }
    return i;
}

} // namespace

Container::Container(const std::string& name) {
    setName(name);
}

Container::~Container() {
    removeAllModifiers();
    removeAllChildren();
}

int Container::indexOf(const Component* child) const {
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin());
}

Component* Container::hitTest(uint32_t flags, Vector2<float>& point) {
    if ((flags & m_subtreeFlags & ~suppressedFlags) != flags) {
        return nullptr;
    }
    if (!m_bounds.contains(point.x, point.y)) {
        return nullptr;
    }
    point -= getPosition();
    const Vector2<float> local = point;
    for (size_t i = m_children.size(); i-- > 0;) {
        if (Component* hit = m_children[i]->hitTest(flags, point)) {
            return hit;
        }
        point = local;
    }
    return (flags & m_ownFlags & ~suppressedFlags) == flags ? this : nullptr;
}

void Container::activate() {
    for (size_t i = 0; i < m_children.size(); ++i) {
        const Ref<Component> child = m_children[i];
        child->activate();
    }
}

void Container::deactivate() {
    for (size_t i = 0; i < m_children.size(); ++i) {
        const Ref<Component> child = m_children[i];
        child->deactivate();
    }
}

void Container::draw(DrawContext* ctx) {
    // By index, and removals hold their child until the pass ends: a child's draw may empty
    // this list or drop the child itself.
    const HoldRemoved depth(*this);
    // This container's placement, read again after any child that draws with a pushed state.
    Placement around = Placement::of(ctx->getState());
    for (size_t i = 0; i < m_children.size(); ++i) {
        prefetchAhead<3, 8>(m_children, i);
        Component* child = m_children[i];
        const uint32_t shown = ~child->suppressedFlags;
        if ((child->getSubtreeFlags() & shown & (kFlagVisible | kFlagHasOpacity)) != (kFlagVisible | kFlagHasOpacity) ||
            !(child->getOwnFlags() & shown & kFlagHasOpacity)) {
            continue;
        }
        // Most children are plain images: they skip the copy of the whole state.
        if (child->m_drawKind == DrawKind::kUnknown) {
            child->m_drawKind = typeid(*child) == typeid(Image) ? DrawKind::kPlainImage : DrawKind::kOther;
        }
        if (child->m_drawKind == DrawKind::kPlainImage && child->preparesOnlyPlacement()) {
            static_cast<Image*>(child)->drawPlaced(ctx, around);
            continue;
        }
        ctx->pushState();
        child->prepareDraw(ctx);
        child->draw(ctx);
        // Popping also cuts the clip region back to what the restored state had.
        ctx->popState();
        around = Placement::of(ctx->getState());
    }
}

void Container::holdWhileDrawing(Component* child) {
    if (m_drawDepth > 0) {
        child->addRef();
        m_heldWhileDrawing.push_back(child);
    }
}

void Container::releaseHeld() {
    if (m_heldWhileDrawing.empty()) {
        return;
    }
    // Swapped out first: a release may destroy a child whose destruction draws on this list.
    std::vector<Component*> held;
    held.swap(m_heldWhileDrawing);
    for (Component* child : held) {
        child->release();
    }
}

void Container::update(UpdateContext* ctx) {
    // The held update bits are refreshed after the children, from the flags the loop reads.
    updateOwnSteps(ctx, false);
    beginPass();
    const uint32_t edits = m_edits;
    uint32_t gathered = 0;
    const Vector2<float> position = getPosition();
    ctx->offset += position;
    size_t i = 0;
    for (;;) {
        i = passIdleUpdates(m_children, i, gathered);
        if (i >= m_children.size()) {
            break;
        }
        Component* child = m_children[i];
        const uint32_t live = ~child->suppressedFlags;
        if ((child->getSubtreeFlags() & live & kUpdateWanted) &&
            (child->getOwnFlags() & live & (kFlagHasOpacity | kFlagUpdateTransparent))) {
            // A child that leaves the list during its update is kept alive until this block ends,
            // without a counted reference per updated child.
            const HoldRemoved hold(*this);
            child->update(ctx);
            // Here rather than in the component's own update, so that it holds for classes whose
            // update leaves the base steps out (animated images).
            if ((child->getOwnFlags() & ~child->suppressedFlags & kFlagRemoveWhenFinished) && child->isFinished()) {
                child->setFlags(kFlagRemovePending);
            }
            if (i >= m_children.size() || m_children[i] != child) {
                // The update changed this list: carry on from wherever the child is now, or
                // from the entry that moved into its place when it is gone.
                const int moved = indexOf(child);
                if (moved < 0) {
                    continue;
                }
                i = static_cast<size_t>(moved);
            }
        }
        if (child->getOwnFlags() & ~child->suppressedFlags & kFlagRemovePending) {
            child->m_ownFlags &= ~kFlagRemovePending;
            child->refreshFlags(kFlagRemovePending);
            removeChildAt(static_cast<int>(i));
        } else {
            gathered |= child->getSubtreeFlags();
            ++i;
        }
    }
    ctx->offset -= position;
    endPass();
    // A held bit that some child still carried when the loop read it stays: a refresh would
    // change nothing. A bit cleared since then was deferred and has been refreshed already.
    const uint32_t held = m_subtreeFlags & ~m_ownFlags & kUpdateWanted;
    if (held && (edits != m_edits || (held & ~gathered) != 0)) {
        refreshFlags(kUpdateWanted);
    }
    if (typeid(*this) == typeid(Container) && (m_subtreeFlags & ~suppressedFlags & kFlagBoundsDirty)) {
        updateBoundsEarly();
    }
}

void Container::updateBoundsEarly() {
    // The parent's bounds still wait for the bounds pass, so it must keep its dirty bit: the
    // refresh this asks of it is withdrawn, which only works while the parent defers refreshes.
    Container* parent = getParent();
    if (parent && parent->m_passDepth == 0) {
        return;
    }
    const uint32_t deferred = parent ? parent->m_deferredRefresh & kFlagBoundsDirty : 0;
    uniteChildBounds<false>();
    if (parent) {
        parent->m_deferredRefresh = (parent->m_deferredRefresh & ~kFlagBoundsDirty) | deferred;
    }
}

void Container::updateBounds() {
    uniteChildBounds<true>();
}

template <bool kFetchAhead>
void Container::uniteChildBounds() {
    beginPass();
    const uint32_t edits = m_edits;
    uint32_t gathered = 0;
    RectUnion b(m_localBounds);
    for (size_t i = 0;; ++i) {
        i = passCleanBounds<kFetchAhead>(m_children, i, b, gathered);
        if (i >= m_children.size()) {
            break;
        }
        Component* child = m_children[i];
        child->updateBounds();
        b.add(child->getBounds());
        gathered |= child->getSubtreeFlags();
    }
    m_bounds = placeScaled(b.get(), getPosition());
    endPassGathered(gathered, edits, kFlagBoundsDirty);
    refreshHeld(kFlagBoundsDirty);
}

Rect<float> Container::placeScaled(const Rect<float>& local, const Vector2<float>& origin) const {
    const Vector2<float>& scale = getScale();
    Rect<float> r(local.left * scale.x, local.top * scale.y, local.right * scale.x, local.bottom * scale.y);
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
    r.offset(origin.x, origin.y);
    return r;
}

void Container::dump(int indent) {
    dumpLine(indent, " >");
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->dump(indent + 1);
    }
    if (!gEngine) {
        return;
    }
    for (int i = 0; i < indent; ++i) {
        gEngine->debugPrintf("\t");
    }
    gEngine->debugPrintf("</%s >\n", getClassName().c_str());
}

void Container::gatherStats(ComponentStats& stats, int depth) {
    stats.add(this, depth, getChildCount(), true);
    // Hidden subtrees are left out: the record describes what the scene draws.
    int visible = 0;
    for (Component* child : m_children) {
        if (child->m_subtreeFlags & ~child->suppressedFlags & kFlagVisible) {
            child->gatherStats(stats, depth + 1);
            ++visible;
        }
    }
    stats.visibleChildren += visible;
}

void Container::applyPixelFx(PixelFx* fx, const Rect<float>& rect) {
    Rect<float> local = rect;
    local.offset(-getPosition().x, -getPosition().y);
    for (size_t i = 0; i < m_children.size(); ++i) {
        const Ref<Component> child = m_children[i];
        child->applyPixelFx(fx, local);
    }
}

void Container::refreshFlags(uint32_t bits) {
    if ((m_subtreeFlags & ~m_ownFlags & bits) == 0) {
        return;
    }
    uint32_t flags = m_ownFlags | (m_subtreeFlags & ~bits);
    for (const Component* child : m_children) {
        flags |= child->getSubtreeFlags();
    }
    m_subtreeFlags = flags;
    if (Container* parent = getParent()) {
        parent->refreshFromChild(bits);
    }
}

void Container::refreshFromChild(uint32_t bits) {
    if (m_passDepth > 0) {
        m_deferredRefresh |= bits;
        return;
    }
    refreshFlags(bits);
}

void Container::flushDeferredRefresh() {
    const uint32_t bits = std::exchange(m_deferredRefresh, 0u);
    if (bits) {
        refreshFlags(bits);
    }
}

void Container::endPassGathered(uint32_t gathered, uint32_t edits, uint32_t bits) {
    // Children that cleared these bits while the loop ran asked for a refresh; the loop has just
    // read every child's flags, so the refresh needs no second walk over them.
    if (m_passDepth == 1 && edits == m_edits && m_deferredRefresh != 0 && (m_deferredRefresh & ~bits) == 0) {
        const uint32_t deferred = std::exchange(m_deferredRefresh, 0u);
        m_passDepth = 0;
        if (m_subtreeFlags & ~m_ownFlags & deferred) {
            m_subtreeFlags = m_ownFlags | (m_subtreeFlags & ~deferred) | gathered;
            if (Container* parent = getParent()) {
                parent->refreshFromChild(deferred);
            }
        }
        return;
    }
    endPass();
}

void Container::endPass() {
    if (--m_passDepth == 0) {
        flushDeferredRefresh();
    }
}

void Container::removeChild(Component* child) {
    const int index = indexOf(child);
    if (index >= 0) {
        removeChildAt(index);
    }
}

void Container::setLocalBounds(const Rect<float>& bounds) {
    if (m_localBounds == bounds) {
        return;
    }
    m_localBounds = bounds;
    markBoundsDirty();
}

void Container::setLocalBounds(float left, float top, float right, float bottom) {
    setLocalBounds(Rect<float>(left, top, right, bottom));
}

void Container::addChild(Component* child) {
    // A container that became its own descendant would loop in every pass.
    if (!child || isDescendantOf(child)) {
        return;
    }
    const Ref<Component> hold = child;
    if (child->getParent() == this) {
        return;
    }
    if (Container* old = child->getParent()) {
        old->removeChild(child);
    }
    if (indexOf(child) >= 0) {
        return;
    }
    m_children.push_back(child);
    ++m_edits;
    child->setParent(this);
    markSubtreeFlags(this, child->getSubtreeFlags() | kStructureChanged);
    onChildAdded(child);
}

bool Container::hasChild(Component* child) {
    return indexOf(child) >= 0;
}

void Container::removeChildAt(int index) {
    if (index < 0 || index >= getChildCount()) {
        return;
    }
    // Refreshes that children asked for earlier in a pass come first, as they would have.
    flushDeferredRefresh();
    // Kept alive until the hook has seen it.
    const Ref<Component> child = m_children[static_cast<size_t>(index)];
    holdWhileDrawing(child.get());
    child->clearParent(this);
    m_children.erase(m_children.begin() + index);
    ++m_edits;
    refreshFlags(~m_ownFlags);
    if ((m_subtreeFlags & kStructureChanged) != kStructureChanged) {
        m_subtreeFlags |= kStructureChanged;
        markSubtreeFlags(getParent(), kStructureChanged);
    }
    onChildRemoved(child.get());
}

void Container::removeAllChildren() {
    // Taken out first, so hooks and destructors that run meanwhile see a consistent list.
    std::vector<Component*> removed;
    removed.swap(m_children);
    ++m_edits;
    for (Component* c : removed) {
        const Ref<Component> child = c;
        holdWhileDrawing(c);
        child->clearParent(this);
        onChildRemoved(child.get());
    }
    refreshFlags(~m_ownFlags);
    if ((m_subtreeFlags & kStructureChanged) != kStructureChanged) {
        m_subtreeFlags |= kStructureChanged;
        markSubtreeFlags(getParent(), kStructureChanged);
    }
}

Component* Container::getChild(int index) {
    if (index < 0 || index >= getChildCount()) {
        return nullptr;
    }
    return m_children[static_cast<size_t>(index)];
}

void Container::takeChildrenOf(Container* other) {
    if (!other || other == this) {
        return;
    }
    while (other->getChildCount() > 0) {
        const int before = other->getChildCount();
        addChild(other->getChild(0));
        if (other->getChildCount() >= before) {
            break; // the child could not move (it is an ancestor of this container)
        }
    }
}

} // namespace engine

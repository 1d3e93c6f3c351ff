// engine::Selector: the switch runs in the update as an opacity ramp on one of the two children
// involved; every child access goes through the index check of getChild.
#include "engine/Selector.h"

#include "engine/DrawContext.h"
#include "engine/UpdateContext.h"

#include <cmath>

namespace engine {

Selector::Selector() {
    // Needs-update keeps the update running every frame, which is where a fade advances.
    setFlags(kFlagVisible | kFlagNeedsUpdate);
}

Selector::~Selector() = default;

void Selector::setChildOpacity(int index, float opacity) {
    // getChild gives null for -1 or an index past the end, so those indices never touch a child.
    if (Component* child = getChild(index)) {
        child->setOpacity(opacity);
    }
}

void Selector::finishSwitch() {
    m_switchTimeLeft = 0.0f;
    m_switchTime = 0.0f;
    // The old child is set back to full opacity before the index moves on, so a faded-out child
    // shows fully when it is selected again.
    setChildOpacity(m_current, 1.0f);
    m_current = m_next;
    m_next = -1;
    setChildOpacity(m_current, 1.0f);
    // The bounds follow the current child, so they must be rebuilt after a switch.
    markBoundsDirty();
}

void Selector::select(int index, float fadeTime, bool crossfade) {
    // Any index below -1 is treated as -1, meaning nothing is shown.
    if (index < -1) {
        index = -1;
    }
    // A time that is no number, or none at all, switches at once rather than never.
    if (fadeTime == 0.0f || !std::isfinite(fadeTime)) {
        if (m_next >= 0) {
            // A pending target that was fading in is set back to full opacity and then dropped.
            setChildOpacity(m_next, 1.0f);
        }
        m_next = -1;
        m_switchTime = m_switchTimeLeft = 0.0f;
        m_current = index;
        setChildOpacity(m_current, 1.0f);
        markBoundsDirty();
        return;
    }
    if (m_switchTime != 0.0f) {
        finishSwitch();
    }
    m_crossfade = crossfade;
    // The absolute value makes a negative time count as its length: -0.5 runs for 0.5 seconds.
    m_switchTime = m_switchTimeLeft = std::fabs(fadeTime);
    m_next = index;
}

Component* Selector::getCurrentChild() {
    return getChild(m_current);
}

void Selector::update(UpdateContext* ctx) {
    Container::update(ctx);
    if (m_switchTime == 0.0f) {
        return;
    }
    m_switchTimeLeft -= ctx->dt;
    if (m_switchTimeLeft <= 0.0f) {
        finishSwitch();
        return;
    }
    // The fraction left falls from 1 to 0. With a 0.5 s switch, 0.2 s in gives 0.3/0.5 = 0.6. A
    // cross-fade then sets the new child to 0.4, and a fade-out sets the old child to 0.6.
    const float left = m_switchTimeLeft / m_switchTime;
    if (m_crossfade) {
        setChildOpacity(m_next, 1.0f - left);
    } else {
        setChildOpacity(m_current, left);
    }
}

void Selector::draw(DrawContext* ctx) {
    if (!(getSubtreeFlags() & ~suppressedFlags & kFlagVisible)) {
        return;
    }
    const int count = getChildCount();
    // The index is clamped and written back, so an index past the end shows the last child. With
    // no children it becomes -1.
    if (m_current >= count) {
        m_current = count - 1;
    }
    // The current child is drawn first and the target second, so the target lies on top. Each
    // child is held alive and has its state changes undone by the pop.
    for (const int index : {m_current, m_next}) {
        Component* child = getChild(index);
        if (!child) {
            continue;
        }
        const Ref<Component> hold = child;
        ctx->pushState();
        child->prepareDraw(ctx);
        child->draw(ctx);
        ctx->popState();
    }
}

void Selector::updateBounds() {
    // The bounds come from the current child only. When there is none, the container's own bounds
    // are used.
    Component* child = getChild(m_current);
    if (!child) {
        Container::updateBounds();
        return;
    }
    if (child->getSubtreeFlags() & ~child->suppressedFlags & kFlagBoundsDirty) {
        child->updateBounds();
    }
    Rect<float> b(0.0f, 0.0f, 0.0f, 0.0f);
    b.unite(child->getBounds());
    const Vector2<float>& scale = getScale();
    const Vector2<float>& position = getPosition();
    // The child's bounds are scaled by the absolute scale and offset by the position. Child bounds
    // (0,0,10,20) with scale (-2,1) at (5,5) give (5,5,25,25).
    m_bounds = Rect<float>(b.left * std::fabs(scale.x) + position.x, b.top * std::fabs(scale.y) + position.y,
                           b.right * std::fabs(scale.x) + position.x, b.bottom * std::fabs(scale.y) + position.y);
    refreshFlags(kFlagBoundsDirty);
}

} // namespace engine

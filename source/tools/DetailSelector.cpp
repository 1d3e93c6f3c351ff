// DetailSelector: the chosen child alone costs anything per frame; the others are neither updated
// nor drawn nor measured.
#include "tools/DetailSelector.h"

#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/UpdateContext.h"

namespace {

// A chosen child whose subtree carries any of these bits, unless suppressed, is updated; a child
// with none of them is skipped for the frame.
constexpr uint32_t kUpdateWanted = engine::kFlagNeedsUpdate | engine::kFlagRemovePending | engine::kFlagChildrenChanged;

} // namespace

DetailSelector::DetailSelector() = default;

DetailSelector::~DetailSelector() = default;

void DetailSelector::setDetailChild(int level, int childIndex) {
    if (level < 0) {
        return;
    }
    if (static_cast<size_t>(level) >= m_table.size()) {
        // Entries between the old end and level become 0: on an empty table, setDetailChild(3, 2)
        // gives {0, 0, 0, 2}.
        m_table.resize(static_cast<size_t>(level) + 1, 0);
    }
    m_table[static_cast<size_t>(level)] = childIndex;
}

int DetailSelector::choose(int level) {
    int chosen;
    if (!m_table.empty()) {
        // A negative level converts to a very large value and so, like any level past the end,
        // takes the last entry: with table {0, 2}, levels 5 and -1 both give 2.
        size_t entry = static_cast<size_t>(static_cast<unsigned>(level));
        if (entry >= m_table.size()) {
            entry = m_table.size() - 1;
        }
        chosen = m_table[entry];
    } else {
        // With no children this is -1, which names no child.
        chosen = getChildCount() - 1;
    }
    if (chosen != m_chosen) {
        // Both children are fetched before m_chosen changes, and the old one is deactivated before
        // the new one is activated.
        const engine::Ref<engine::Component> old = getChild(m_chosen);
        const engine::Ref<engine::Component> now = getChild(chosen);
        m_chosen = chosen;
        if (old) {
            old->deactivate();
        }
        if (now) {
            now->activate();
        }
    }
    return m_chosen;
}

void DetailSelector::update(engine::UpdateContext* ctx) {
    engine::Component::update(ctx);
    if (getChildCount() == 0) {
        return;
    }
    const engine::Vector2<float> position = getPosition();
    // The position is added for the child's update and taken off again before returning, so the
    // caller gets the context's offset back unchanged.
    ctx->offset += position;
    const int index = choose(ctx->detailLevel);
    if (const engine::Ref<engine::Component> child = getChild(index)) {
        const uint32_t live = ~child->suppressedFlags;
        if (child->getSubtreeFlags() & live & kUpdateWanted) {
            child->update(ctx);
        }
        // The index is checked again after the update: only a child still at that index whose own
        // remove-pending bit is set is removed.
        if (getChild(index) == child.get() && (child->getOwnFlags() & live & engine::kFlagRemovePending)) {
            removeChildAt(index);
        }
    }
    ctx->offset -= position;
}

void DetailSelector::draw(engine::DrawContext* ctx) {
    if (getChildCount() == 0) {
        return;
    }
    const engine::Ref<engine::Component> child = getChild(choose(ctx->getDetailLevel()));
    if (!child) {
        return;
    }
    const uint32_t shown = child->getSubtreeFlags() & ~child->suppressedFlags;
    if ((shown & (engine::kFlagVisible | engine::kFlagHasOpacity)) !=
        (engine::kFlagVisible | engine::kFlagHasOpacity)) {
        return;
    }
    ctx->pushState();
    child->prepareDraw(ctx);
    child->draw(ctx);
    ctx->popState();
}

void DetailSelector::updateBounds() {
    engine::Rect<float> bounds = m_localBounds;
    if (getChildCount() > 0) {
        // Bounds are measured without a draw context, so the level comes from the engine, or is 0
        // when there is no engine.
        const int level = engine::gEngine ? engine::gEngine->getDetailLevel() : 0;
        if (engine::Component* child = getChild(choose(level))) {
            if (child->getSubtreeFlags() & ~child->suppressedFlags & engine::kFlagBoundsDirty) {
                child->updateBounds();
            }
            bounds.unite(child->getBounds());
        }
    }
    m_bounds = placeScaled(bounds, getPosition());
    refreshFlags(engine::kFlagBoundsDirty);
}

// engine::Component: flag propagation, the place and look setters, draw preparation, the update
// step with modifiers, hit testing and the debug dump.
#include "engine/Component.h"

#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

// The clip that turns an unclipped target into an explicit one an exclusion can be cut from.
constexpr Rect<int> kEverything(-50000, -50000, 50000, 50000);

} // namespace

Component::Component() = default;

Component::~Component() {
    Scene* scene = Scene::getCurrentScene();
    if (scene && scene != this) {
        scene->forgetComponent(this);
    }
}

Vector2<float> Component::getAbsolutePosition() {
    if (!m_parent) {
        return m_position;
    }
    return m_position + m_parent->getAbsolutePosition();
}

void Component::setPosition(const Vector2<float>& position) {
    setPosition(position.x, position.y);
}

void Component::setPosition(float x, float y) {
    if (m_position.x == x && m_position.y == y) {
        return;
    }
    m_position = {x, y};
    markBoundsDirty();
}

void Component::setScale(float x, float y) {
    if (m_scale.x == x && m_scale.y == y) {
        return;
    }
    m_scale = {x, y};
    markBoundsDirty();
}

void Component::setScale(float s) {
    setScale(s, s);
}

void Component::setOpacity(float opacity) {
    m_opacity = opacity;
    if (opacity <= 0.0f) {
        m_ownFlags &= ~kFlagHasOpacity;
        refreshFlags(kFlagHasOpacity);
        return;
    }
    m_ownFlags |= kFlagHasOpacity;
    if (!(m_subtreeFlags & kFlagHasOpacity)) {
        m_subtreeFlags |= kFlagHasOpacity;
        markSubtreeFlags(m_parent, kFlagHasOpacity);
    }
}

void Component::setFont(Font* font) {
    if (m_font.get() == font) {
        return;
    }
    m_font = font;
    markBoundsDirty();
}

void Component::setColor(float r, float g, float b) {
    m_color.r = r;
    m_color.g = g;
    m_color.b = b;
}

void Component::setColor(const Color& color) {
    m_color = color;
}

void Component::setMaskSurface(Surface* mask, const Vector2<float>& offset) {
    m_maskSurface = mask;
    m_maskOffset = offset;
}

void Component::setBltFx(BltFx* fx) {
    m_bltFx = fx;
    setFlags(kFlagNeedsUpdate);
}

void Component::prepareDraw(DrawContext* ctx) {
    if (m_subtreeFlags & ~suppressedFlags & kFlagRotated) {
        ctx->setRotateFlag(true);
    }
    {
        const Vector2<float>& inherited = ctx->getState().scale;
        ctx->translate(inherited.x * m_position.x, inherited.y * m_position.y);
    }
    DrawState& state = ctx->getState();
    state.scale.x *= m_scale.x;
    state.scale.y *= m_scale.y;
    state.rotation += rotation;
    state.opacity *= std::clamp(m_opacity, 0.0f, 1.0f);
    if (m_font) {
        state.font = m_font;
    }
    if (m_colorMode != 0) {
        state.color = m_color;
        state.setColorModeBits(m_colorMode);
        if (m_maskSurface) {
            ctx->setMask(m_maskSurface.get(), m_maskOffset);
        }
    }
    if (m_smoothType != 0) {
        state.setSmoothing((m_smoothType & 1) != 0);
    }
    if (m_bltFx) {
        state.bltFx = m_bltFx;
    }
    const int64_t excludeArea =
        (int64_t{m_excludeRect.bottom} - m_excludeRect.top) * (int64_t{m_excludeRect.right} - m_excludeRect.left);
    if (excludeArea >= 1) {
        ctx->addClipRect(RectList::kIntersect, kEverything);
        ctx->addClipRect(RectList::kSubtract, m_excludeRect);
    }
}

Component* Component::hitTest(uint32_t flags, Vector2<float>& point) {
    if ((flags & m_subtreeFlags & ~suppressedFlags) != flags) {
        return nullptr;
    }
    return m_bounds.contains(point.x, point.y) ? this : nullptr;
}

void Component::setInteractive(bool interactive) {
    if (interactive) {
        suppressedFlags &= ~kFlagInteractive;
    } else {
        suppressedFlags |= kFlagInteractive;
    }
    if (Scene* scene = Scene::getCurrentScene()) {
        scene->clearInputDescription();
    }
}

void Component::update(UpdateContext* ctx) {
    if (m_bltFx) {
        const Ref<BltFx> fx = m_bltFx;
        fx->update(ctx->dt);
    }
    runModifiers(ctx);
    refreshHeld(kFlagNeedsUpdate | kFlagRemovePending | kFlagChildrenChanged);
    if ((m_ownFlags & ~suppressedFlags & kFlagRemoveWhenFinished) && isFinished()) {
        setFlags(kFlagRemovePending);
    }
}

void Component::dump(int indent) {
    dumpLine(indent, " />");
}

void Component::dumpLine(int indent, const char* closing) {
    if (!gEngine) {
        return;
    }
    for (int i = 0; i < indent; ++i) {
        gEngine->debugPrintf("\t");
    }
    const std::string& name = getName();
    gEngine->debugPrintf("<%s name=\"%s\" %s visible=\"%s\" flags=\"%x\" refCount=\"%d\" "
                         "bounds=\"(%.2f,%.2f),(%.2f,%.2f)\"%s\n",
                         getClassName().c_str(), name.empty() ? "[unknown]" : name.c_str(),
                         (m_ownFlags & kFlagRemovePending) ? "DELETE" : "",
                         (m_subtreeFlags & ~suppressedFlags & kFlagVisible) ? "true" : "false", m_subtreeFlags,
                         static_cast<int>(getRefCount()), static_cast<double>(m_bounds.left),
                         static_cast<double>(m_bounds.top), static_cast<double>(m_bounds.right),
                         static_cast<double>(m_bounds.bottom), closing);
}

void Component::setParent(Container* parent) {
    m_parent = parent;
    addRef();
}

void Component::clearParent(Container*) {
    m_parent = nullptr;
    release();
}

bool Component::isDescendantOf(Component* ancestor) {
    if (!ancestor) {
        return false;
    }
    for (Component* c = this; c; c = c->m_parent) {
        if (c == ancestor) {
            return true;
        }
    }
    return false;
}

bool Component::isInScene() {
    return isDescendantOf(Scene::getCurrentScene());
}

void Component::refreshFlags(uint32_t bits) {
    if ((m_subtreeFlags & ~m_ownFlags & bits) == 0) {
        return;
    }
    m_subtreeFlags = m_ownFlags | (m_subtreeFlags & ~bits);
    if (m_parent) {
        m_parent->refreshFromChild(bits);
    }
}

void Component::runModifiers(UpdateContext* ctx) {
    if (m_modifiers.empty()) {
        return;
    }
    // By index: a modifier may detach itself or others while it runs. Those detached meanwhile
    // are retired rather than released until the run ends, which spares a counted reference per
    // modifier and frame.
    struct Running {
        explicit Running(Component& c) : component(c) { ++component.m_modifierRuns; }
        ~Running() {
            if (--component.m_modifierRuns == 0 && !component.m_retiredModifiers.empty()) {
                std::vector<Ref<Modifier>> retired;
                retired.swap(component.m_retiredModifiers);
            }
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        Component& component;
    } running(*this);
    for (size_t i = 0; i < m_modifiers.size(); ++i) {
        m_modifiers[i]->apply(ctx, this);
    }
}

void Component::setFlags(uint32_t bits) {
    if ((m_ownFlags & bits) == bits) {
        return;
    }
    m_ownFlags |= bits;
    if ((m_subtreeFlags & bits) == bits) {
        return;
    }
    m_subtreeFlags |= bits;
    markSubtreeFlags(m_parent, bits);
}

void Component::markSubtreeFlags(Component* from, uint32_t bits) {
    for (Component* c = from; c; c = c->m_parent) {
        if ((c->m_subtreeFlags & bits) == bits) {
            return;
        }
        c->m_subtreeFlags |= bits;
    }
}

void Component::markBoundsDirty() {
    if (!(m_subtreeFlags & kFlagBoundsDirty)) {
        m_subtreeFlags |= kFlagBoundsDirty;
        markSubtreeFlags(m_parent, kFlagBoundsDirty);
    }
}

void Component::addModifier(Modifier* modifier) {
    if (!modifier) {
        return;
    }
    const bool attached = std::any_of(m_modifiers.begin(), m_modifiers.end(),
                                      [modifier](const Ref<Modifier>& m) { return m.get() == modifier; });
    if (!attached) {
        m_modifiers.emplace_back(modifier);
    }
    setFlags(kFlagNeedsUpdate);
}

void Component::removeModifier(Modifier* modifier) {
    const auto it = std::find_if(m_modifiers.begin(), m_modifiers.end(),
                                 [modifier](const Ref<Modifier>& m) { return m.get() == modifier; });
    if (it != m_modifiers.end()) {
        if (m_modifierRuns > 0) {
            m_retiredModifiers.push_back(std::move(*it));
        }
        m_modifiers.erase(it);
    }
}

void Component::removeAllModifiers() {
    // Swapped out first: releasing a modifier may run code that touches this list.
    std::vector<Ref<Modifier>> released;
    released.swap(m_modifiers);
    if (m_modifierRuns > 0) {
        for (Ref<Modifier>& modifier : released) {
            m_retiredModifiers.push_back(std::move(modifier));
        }
    }
}

Vector2<float> Component::getOffsetTo(Component* ancestor) {
    Vector2<float> offset{0.0f, 0.0f};
    for (Component* c = this; c && c != ancestor; c = c->m_parent) {
        if (!ancestor && (c->m_ownFlags & ~c->suppressedFlags & kFlagCoordinateRoot)) {
            break;
        }
        offset += c->m_position;
    }
    return offset;
}

bool Component::isVisibleInScene() {
    Component* scene = Scene::getCurrentScene();
    for (Component* c = this; c != scene; c = c->m_parent) {
        if (!c) {
            return false;
        }
        if (!(c->m_subtreeFlags & ~c->suppressedFlags & kFlagVisible) || c->m_opacity == 0.0f) {
            return false;
        }
    }
    return true;
}

} // namespace engine

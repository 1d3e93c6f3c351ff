// engine::Component: flag propagation, the place and look setters, draw preparation, the update
// step with modifiers, hit testing and the debug dump.
#include "engine/Component.h"

#include "engine/BlockPool.h"
#include "engine/ComponentStats.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/PlainDraw.h"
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

// getColor returns this when there is no Rare. It equals Rare's own default colour, so creating
// Rare for another setter leaves the colour that is read unchanged.
constexpr Color kDefaultColor{1.0f, 1.0f, 1.0f, 1.0f};

// The name of a component that has none; made on first use, so no other static waits for it.
const std::string& noName() {
    static const std::string none;
    return none;
}

} // namespace

Component::Component() = default;

// Under AddressSanitizer nodes stay on the ordinary heap, whose use-after-free, leak and
// delete-size checks then keep covering them.
#if defined(__SANITIZE_ADDRESS__)
void* Component::operator new(std::size_t size) {
    return ::operator new(size);
}

void Component::operator delete(void* block, std::size_t size) noexcept {
    ::operator delete(block, size);
}
#else
void* Component::operator new(std::size_t size) {
    return BlockPool::allocate(size);
}

void Component::operator delete(void* block, std::size_t size) noexcept {
    BlockPool::free(block, size);
}
#endif

// The current scene drops any reference it keeps to this component. The scene itself is skipped
// when it is the one being destroyed.
Component::~Component() {
    Scene* scene = Scene::getCurrentScene();
    if (scene && scene != this) {
        scene->forgetComponent(this);
    }
}

// Sums the positions up to the root without applying any scale.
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

// The value is stored even when it is zero or below. Only the has-opacity bit changes then: it is
// dropped from the own word and refreshed upwards. A positive value sets the bit and marks it
// upwards only if the subtree word lacked it.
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
    if (getFont() == font) {
        return;
    }
    rare().font = font;
    refreshPlainLook();
    markBoundsDirty();
}

void Component::setColorMode(int mode) {
    // Resetting to the default 0 on a component without Rare allocates nothing. The same guard
    // appears in the other look setters.
    if (m_rare || mode != 0) {
        rare().colorMode = mode;
        refreshPlainLook();
    }
}

void Component::setSmoothType(int type) {
    if (m_rare || type != 0) {
        rare().smoothType = type;
        refreshPlainLook();
    }
}

void Component::setExcludeRect(const Rect<int>& rect) {
    if (m_rare || rect != Rect<int>()) {
        rare().excludeRect = rect;
        refreshPlainLook();
    }
}

const Rect<int>& Component::getExcludeRect() const {
    static const Rect<int> none;
    // With no Rare, a shared empty rectangle is returned.
    return m_rare ? m_rare->excludeRect : none;
}

bool Component::hasExcludeArea() const {
    if (!m_rare) {
        return false;
    }
    const Rect<int>& r = m_rare->excludeRect;
    // The area is computed in 64 bits, so a 100000 by 100000 rectangle cannot overflow int. For
    // example, (0,0,10,0) has area 0, so the exclusion is off.
    return (int64_t{r.bottom} - r.top) * (int64_t{r.right} - r.left) >= 1;
}

void Component::refreshPlainLook() {
    // Requires m_rare: every caller either calls rare() first or runs only once it exists.
    const Rare& r = *m_rare;
    m_plainLook = !r.font && r.colorMode == 0 && r.smoothType == 0 && !r.bltFx && !hasExcludeArea();
}

Component::Rare& Component::rare() {
    if (!m_rare) {
        m_rare = std::make_unique<Rare>();
    }
    return *m_rare;
}

void Component::setName(const std::string& name) {
    if (m_rare || !name.empty()) {
        rare().name = name;
    }
}

const std::string& Component::getName() {
    return m_rare ? m_rare->name : noName();
}

const Color& Component::getColor() {
    return m_rare ? m_rare->color : kDefaultColor;
}

// Alpha is left unchanged.
void Component::setColor(float r, float g, float b) {
    Color& color = rare().color;
    color.r = r;
    color.g = g;
    color.b = b;
}

void Component::setColor(const Color& color) {
    rare().color = color;
}

void Component::setMaskSurface(Surface* mask, const Vector2<float>& offset) {
    // Clearing the mask on a component without Rare allocates nothing.
    if (!m_rare && !mask && offset.x == 0.0f && offset.y == 0.0f) {
        return;
    }
    rare().maskSurface = mask;
    rare().maskOffset = offset;
}

void Component::setBltFx(BltFx* fx) {
    if (m_rare || fx) {
        rare().bltFx = fx;
        refreshPlainLook();
    }
    // The update bit is set even when nothing was stored, so the effect's clock gets advanced in
    // the update pass.
    setFlags(kFlagNeedsUpdate);
}

void Component::prepareDraw(DrawContext* ctx) {
    // The rotated bit of this component or of any descendant switches rotation on in the draw
    // context.
    if (m_subtreeFlags & ~suppressedFlags & kFlagRotated) {
        ctx->setRotateFlag(true);
    }
    placeInDrawState(ctx);
    // m_plainLook becomes false only through refreshPlainLook, which runs after Rare exists. That
    // makes the dereference below valid.
    if (m_plainLook) {
        return;
    }
    const Rare& r = *m_rare;
    DrawState& state = ctx->getState();
    if (r.font) {
        state.font = r.font;
    }
    if (r.colorMode != 0) {
        // Colour and mask reach the draw state only together with a non-zero colour mode.
        state.color = getColor();
        state.setColorModeBits(r.colorMode);
        if (r.maskSurface) {
            ctx->setMask(r.maskSurface.get(), r.maskOffset);
        }
    }
    if (r.smoothType != 0) {
        // Only bit 0 of the smooth type is read; it turns smoothing on or off.
        state.setSmoothing((r.smoothType & 1) != 0);
    }
    if (r.bltFx) {
        state.bltFx = r.bltFx;
    }
    if (hasExcludeArea()) {
        ctx->addClipRect(RectList::kIntersect, kEverything);
        ctx->addClipRect(RectList::kSubtract, r.excludeRect);
    }
}

Component* Component::hitTest(uint32_t flags, Vector2<float>& point) {
    // Every requested bit must be present in the subtree word and not suppressed. For example,
    // asking for visible|interactive on a component with interactive suppressed returns null
    // before the bounds are tested.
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
    // The scene's input description is cleared whenever there is a current scene, even if the
    // value did not change.
    if (Scene* scene = Scene::getCurrentScene()) {
        scene->clearInputDescription();
    }
}

void Component::update(UpdateContext* ctx) {
    updateOwnSteps(ctx, true);
}

void Component::updateOwnSteps(UpdateContext* ctx, bool refresh) {
    if (m_rare && m_rare->bltFx) {
        // The local counted reference keeps the effect alive while its update runs, even if that
        // update replaces the component's effect.
        const Ref<BltFx> fx = m_rare->bltFx;
        fx->update(ctx->dt);
    }
    runModifiers(ctx);
    if (refresh) {
        refreshHeld(kUpdateFlags);
    }
    // Removal needs the own remove-when-finished bit, not suppressed, and isFinished. Only the
    // remove-pending bit is set here.
    if ((m_ownFlags & ~suppressedFlags & kFlagRemoveWhenFinished) && isFinished()) {
        setFlags(kFlagRemovePending);
    }
}

void Component::dump(int indent) {
    dumpLine(indent, " />");
}

void Component::gatherStats(ComponentStats& stats, int depth) {
    stats.add(this, depth, 0, false);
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
    // The reference taken here is the one clearParent releases.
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
    // Nothing to do when every asked bit that the subtree word holds also comes from the own word.
    if ((m_subtreeFlags & ~m_ownFlags & bits) == 0) {
        return;
    }
    // For example, own 0x41 and subtree 0x45 with bits 0x04 give subtree 0x41. The parent then
    // recomputes its own word from its children.
    m_subtreeFlags = m_ownFlags | (m_subtreeFlags & ~bits);
    if (m_parent) {
        m_parent->refreshFromChild(bits);
    }
}

void Component::runModifiers(UpdateContext* ctx) {
    if (!m_rare || m_rare->modifiers.empty()) {
        return;
    }
    Rare& r = *m_rare;
    // By index: a modifier may detach itself or others while it runs. Those detached meanwhile
    // are retired rather than released until the run ends, which spares a counted reference per
    // modifier and frame.
    struct Running {
        explicit Running(Rare& c) : component(c) { ++component.modifierRuns; }
        ~Running() {
            // The outermost run swaps the retired modifiers into a local that is destroyed at
            // scope end. Their releases therefore never touch the list being emptied.
            if (--component.modifierRuns == 0 && !component.retiredModifiers.empty()) {
                std::vector<Ref<Modifier>> retired;
                retired.swap(component.retiredModifiers);
            }
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        Rare& component;
    } running(r);
    // The size is re-read on every step because apply may add or remove modifiers.
    for (size_t i = 0; i < r.modifiers.size(); ++i) {
        r.modifiers[i]->apply(ctx, this);
    }
}

void Component::setFlags(uint32_t bits) {
    // Returns early when the own word already holds all the bits. Returns before marking upwards
    // when the subtree word already holds them all.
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

void Component::clearOwnFlags(uint32_t bits) {
    if (!(m_ownFlags & bits)) {
        return;
    }
    m_ownFlags &= ~bits;
    refreshFlags(bits);
}

void Component::markSubtreeFlags(Component* from, uint32_t bits) {
    for (Component* c = from; c; c = c->m_parent) {
        // The walk relies on every ancestor's subtree word holding its children's bits. The first
        // ancestor that already has them all therefore ends it.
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
    std::vector<Ref<Modifier>>& modifiers = rare().modifiers;
    // A modifier that is already attached is not added twice, but the update bit is set either
    // way.
    const bool attached = std::any_of(modifiers.begin(), modifiers.end(),
                                      [modifier](const Ref<Modifier>& m) { return m.get() == modifier; });
    if (!attached) {
        modifiers.emplace_back(modifier);
    }
    setFlags(kFlagNeedsUpdate);
}

void Component::removeModifier(Modifier* modifier) {
    if (!m_rare) {
        return;
    }
    Rare& r = *m_rare;
    const auto it = std::find_if(r.modifiers.begin(), r.modifiers.end(),
                                 [modifier](const Ref<Modifier>& m) { return m.get() == modifier; });
    if (it != r.modifiers.end()) {
        // During a run the reference moves to the retired list, so the modifier outlives the run.
        // Otherwise erasing it releases it at once.
        if (r.modifierRuns > 0) {
            r.retiredModifiers.push_back(std::move(*it));
        }
        r.modifiers.erase(it);
    }
}

void Component::removeAllModifiers() {
    if (!m_rare) {
        return;
    }
    // Swapped out first: releasing a modifier may run code that touches this list.
    std::vector<Ref<Modifier>> released;
    released.swap(m_rare->modifiers);
    // Outside a run, the modifiers are released when `released` goes out of scope.
    if (m_rare->modifierRuns > 0) {
        for (Ref<Modifier>& modifier : released) {
            m_rare->retiredModifiers.push_back(std::move(modifier));
        }
    }
}

Vector2<float> Component::getOffsetTo(Component* ancestor) {
    Vector2<float> offset{0.0f, 0.0f};
    for (Component* c = this; c && c != ancestor; c = c->m_parent) {
        // With a null ancestor, the walk stops at the first coordinate root without adding that
        // root's position. For example, a child at (5,5) inside a root at (100,0) yields (5,5),
        // and a root asked about itself yields (0,0).
        if (!ancestor && (c->m_ownFlags & ~c->suppressedFlags & kFlagCoordinateRoot)) {
            break;
        }
        offset += c->m_position;
    }
    return offset;
}

bool Component::isVisibleInScene() {
    Component* scene = Scene::getCurrentScene();
    // Reaching the top without meeting the scene means the component is outside it, so the result
    // is false. Only an opacity of exactly 0 hides it here.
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

void setShown(Component* component, bool shown) {
    if (!component) {
        return;
    }
    if (shown) {
        // Only the suppressed bit changes. Unlike setInteractive, the scene is not told.
        component->suppressedFlags &= ~kFlagVisible;
    } else {
        component->suppressedFlags |= kFlagVisible;
    }
}

} // namespace engine

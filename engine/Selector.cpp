// engine::Selector: a hidden child keeps its place in the list with opacity 0, which the container
// passes skip for drawing and hit testing alike.
#include "engine/Selector.h"

namespace engine {

Selector::~Selector() = default;

void Selector::select(int index, float /*fadeTime*/, bool /*crossfade*/) {
    const int count = getChildCount();
    m_selected = index >= 0 && index < count ? index : -1;
    for (int i = 0; i < count; ++i) {
        show(getChild(i), i == m_selected);
    }
}

void Selector::onChildAdded(Component* child) {
    show(child, getChildCount() - 1 == m_selected);
}

void Selector::show(Component* child, bool shown) {
    const float opacity = shown ? 1.0f : 0.0f;
    if (child && child->getOpacity() != opacity) {
        child->setOpacity(opacity);
    }
}

} // namespace engine

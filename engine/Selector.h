// engine::Selector: a container that shows one of its children at a time, chosen by index, and
// switches at once, with a fade-out of the old child or with a cross-fade into the new one.
#pragma once

#include "engine/Container.h"

#include <string>

namespace engine {

class Selector : public Container {
public:
    Selector();
    ~Selector() override;

    std::string getClassName() override { return "Selector"; }
    // Only the current child, and the child being switched to on top of it, are drawn; the
    // children's own visibility is not consulted.
    void draw(DrawContext* ctx) override;
    void update(UpdateContext* ctx) override;
    void updateBounds() override;

    // fadeTime 0 switches at once (index -1 shows nothing); otherwise the switch runs over
    // fadeTime seconds in the update, fading the old child out or, with crossfade, the new one in
    // over it. A select during a running switch first makes that switch's target current.
    // Indices that name no child are kept but never touch a child: the draw shows the last child
    // for an index past the end, and nothing for a negative one.
    virtual void select(int index, float fadeTime, bool crossfade);
    virtual int getCurrent() { return m_current; }
    // The child at the current index; null when the index names no child.
    virtual Component* getCurrentChild();
    virtual int getIndex() { return getCurrent(); }
    virtual int getCount() { return getChildCount(); }

    int getNext() const { return m_next; }
    bool isSwitching() const { return m_switchTime != 0.0f; }

private:
    void setChildOpacity(int index, float opacity);
    void finishSwitch();

    int m_current = -1;
    int m_next = -1;
    float m_switchTimeLeft = 0.0f;
    float m_switchTime = 0.0f;
    bool m_crossfade = false;
};

} // namespace engine

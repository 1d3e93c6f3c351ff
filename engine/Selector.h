// engine::Selector: a container that shows one of its children at a time. Only what the animated
// image needs is here: showing a child at once. The presentation framework completes it with its
// timed fades.
#pragma once

#include "engine/Container.h"

#include <string>

namespace engine {

class Selector : public Container {
public:
    Selector() = default;
    ~Selector() override;

    std::string getClassName() override { return "Selector"; }
    // Shows child index and hides the others; an index without a child (-1 among them) shows
    // none. Every change is immediate for now: fadeTime and crossfade are taken for the fades to come.
    virtual void select(int index, float fadeTime, bool crossfade);
    virtual int getSelected() { return m_selected; }
    // A child added later is shown only when it takes the selected index.
    void onChildAdded(Component* child) override;

private:
    void show(Component* child, bool shown);

    int m_selected = -1;
};

} // namespace engine

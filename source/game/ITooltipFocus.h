// ITooltipFocus: what a tooltip points at (pots, cells, HUD instruments), and the tooltip as those objects see it.
#pragma once

#include "engine/Interface.h"
#include "engine/Vector2.h"

// The tooltip as its focus sees it: the popup itself (VelmarisTooltip) or a test's stand-in.
class ITooltip : public virtual engine::Interface {
public:
    // Detaches the tooltip from its focus, which hears onTooltipHidden, and closes it.
    virtual void dismiss() = 0;

protected:
    ~ITooltip() = default;
};

class ITooltipFocus {
public:
    // A tooltip now points at this target; the game manager tells it when it queues the tooltip.
    virtual void attachTooltip(ITooltip* tooltip) = 0;
    virtual void onTooltipShown(ITooltip* tooltip) = 0;
    // The tooltip no longer points at the target, which forgets it; the tooltip ignores the answer.
    virtual bool onTooltipHidden(ITooltip* tooltip) = 0;
    // The screen point the tooltip points at.
    virtual engine::Vector2<float> getTooltipAnchor(ITooltip* tooltip) = 0;
    // Whether the target can take its tooltip now; the game manager shows the first queued tooltip whose focus is
    // ready.
    virtual bool isReadyForTooltip(ITooltip* tooltip) = 0;

protected:
    ITooltipFocus() = default;
    ITooltipFocus(const ITooltipFocus&) = default;
    ITooltipFocus& operator=(const ITooltipFocus&) = default;
    ~ITooltipFocus() = default;
};

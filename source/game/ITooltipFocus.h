// ITooltipFocus: what a tooltip points at (pots and cells), and the tooltip as those objects see it.
#pragma once

#include "engine/Interface.h"
#include "engine/Vector2.h"

class VelmarisTooltip : public virtual engine::Interface {
public:
    // Detaches the tooltip from its focus, which hears onTooltipHidden, and closes it.
    virtual void dismiss() = 0;

protected:
    ~VelmarisTooltip() = default;
};

class ITooltipFocus {
public:
    // The game manager attaches each tooltip it queues for this focus at once.
    virtual void setTooltip(VelmarisTooltip* tooltip) = 0;
    virtual void onTooltipShown(VelmarisTooltip* tooltip) = 0;
    virtual void onTooltipHidden(VelmarisTooltip* tooltip) = 0;
    // The scene point the tooltip points at.
    virtual engine::Vector2<float> getTooltipAnchor(VelmarisTooltip* tooltip) = 0;
    virtual bool isTooltipEnabled(VelmarisTooltip* tooltip) = 0;

protected:
    ITooltipFocus() = default;
    ITooltipFocus(const ITooltipFocus&) = default;
    ITooltipFocus& operator=(const ITooltipFocus&) = default;
    ~ITooltipFocus() = default;
};

// CDeadPot: a blocked place that never holds a cell; it may show an overlay image and, as a source pot, feed
// cells from its spawning pool into the pot below it.
#pragma once

#include "game/board/CPotBase.h"

class CDeadPot : public virtual CPotBase {
public:
    explicit CDeadPot(const PotClass& potClass) : CPotBase(potClass) {}

    bool isBlocked() override { return true; }
    void onClick(int) override {}
};

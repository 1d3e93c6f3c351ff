// CSidePot: a pot at the board's edge that builds its own cell of the class "sidecell", whose path joins the
// neighbouring pots that hold cells.
#pragma once

#include "game/board/CPotBase.h"

#include <string>

class CSidePot : public virtual CPotBase {
public:
    explicit CSidePot(const PotClass& potClass);

    void update(float dt) override;
    bool isSidePot() override { return true; }
    void onClick(int) override {}
    void onBoardReady() override { buildSideCell(); }

    // Makes and places the side cell; without a cell it is tried again on the next update.
    void buildSideCell();
    // The given path id, else the digits of the sides with a host pot; one side alone makes no path.
    std::string getSidePathId();

private:
    std::string sidePathId;
};

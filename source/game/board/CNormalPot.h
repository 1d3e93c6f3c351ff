// CNormalPot: the pot that holds the cells the player turns, and the only one through which cells are placed,
// taken out and swapped.
#pragma once

#include "game/board/CPotBase.h"

class CNormalPot : public virtual CPotBase, public virtual IHostPot {
public:
    explicit CNormalPot(const PotClass& potClass);
    ~CNormalPot() override;

    IHostPot* asHostPot() override { return this; }
    IPotContents* spawnInitialCell() override;
    void onClick(int button) override;

    // Refused by contents that refuse the switch; the old cell is condemned.
    void switchContents(IPotContents* incoming, float speed) override;
    void switchContentsFade100000(IPotContents* incoming) override { switchContents(incoming, 100000.0f); }
    void setContents(IPotContents* incoming) override;
    void removeContents() override;
    IPot* asPot() override { return this; }

private:
    // The developer's test click: the next debug cell class that makes a cell replaces the contents.
    void replaceForDebug();

    int debugCellIndex = 0;
};

// CPandoraCell: a box that gives no reward of its own when a path pops it: it opens into the next cell of its
// spawning pool (shared by every pandora of its class and colour), or gives a star during click frenzy.
#pragma once

#include "engine/Ref.h"
#include "game/board/CPathedCell.h"

#include <string>

class CellSpawningPool;

namespace engine {
class Params;
}

class CPandoraCell : public CNormalCell {
public:
    explicit CPandoraCell(CellClass* cellClass);
    ~CPandoraCell() override;

    // Spawns and medusas never switch a pandora.
    bool isSwitchable() override { return false; }
    IDynamicPathHost* asDynamicPathHost() override { return nullptr; }
    // "star" in click frenzy; otherwise the box opens and the reward state runs no reward ("__noreward").
    std::string getRewardName() override;

    // The pool of the per-colour entry's or the class's "usespawningpoolinstance" / "usespawningpoolclass"; found
    // or made on first use and held from then on. Null when neither names one.
    CellSpawningPool* getSpawningPool();

private:
    // The pool's next entry, drawn without the level's class check, becomes the cell's switch target.
    void prepareRelease();
    // The pool that the attributes name; null when they name none.
    CellSpawningPool* poolFrom(const engine::Params& attributes, const std::string& suffix);

    engine::Ref<CellSpawningPool> m_pool;
};

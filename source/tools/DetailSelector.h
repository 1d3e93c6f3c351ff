// DetailSelector: a container that shows, updates and measures one child chosen by the engine's
// detail level, through a table from detail level to child index.
#pragma once

#include "engine/Container.h"

#include <string>
#include <vector>

class DetailSelector : public engine::Container {
public:
    DetailSelector();
    ~DetailSelector() override;

    std::string getClassName() override { return "DetailSelector"; }
    void draw(engine::DrawContext* ctx) override;
    void update(engine::UpdateContext* ctx) override;
    void updateBounds() override;

    // Entry level of the table becomes childIndex; the table grows with entries 0 as needed.
    // Levels above the table use its last entry; an empty table shows the last child. A negative
    // level is ignored.
    virtual void setDetailChild(int level, int childIndex);

    // Chooses for level, activating the new child and deactivating the old one on a change; the
    // chosen index, which may name no child (then nothing is shown).
    int choose(int level);
    int getChosen() const { return m_chosen; }
    const std::vector<int>& getTable() const { return m_table; }

private:
    std::vector<int> m_table;
    int m_chosen = -1;
};

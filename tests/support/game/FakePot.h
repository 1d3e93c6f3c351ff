// A recording stand-in for a host pot as cells see it: it holds one contents by a counted reference, hangs the
// contents' three layers into its own, keeps the neighbour tables and a level, and does what the pot contract says
// of setContents, removeContents and switchContents (a refused switch changes nothing; the old cell is condemned).
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "tools/LayeredSceneObjectMixin.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Contents are held by a counted reference, and the mixin's three layer containers receive the
// contents' layer components while they are hosted.
class FakePot : public engine::Object, public IPot, public IHostPot, public LayeredSceneObjectMixin {
public:
    FakePot() { setLayerCount(3); }
    // Drops the reference without removeContents, so detachFromPot is not called and removals is
    // not counted on destruction.
    ~FakePot() override { contents = nullptr; }

    INormalGameLevel* level = nullptr;
    engine::Ref<IPotContents> contents;
    engine::Vector2<int> grid{0, 0};
    bool sidePot = false;
    // Three independent direction tables; a missing direction reads as null.
    std::map<Direction, IPot*> neighbours, neighbours2, neighbours3;
    std::vector<float> switchSpeeds;
    int removals = 0;

    // Links this pot to below (and back) as fall links in direction d, and as adjacent pots.
    void linkFall(const Direction& d, FakePot& below) {
        // Forward link in both the first and second tables, back link only in below's first table:
        // after linkFall(d, b), b.getNeighbour2(d.opposite()) stays as it was, null unless set
        // before.
        neighbours[d] = &below;
        neighbours2[d] = &below;
        below.neighbours[d.opposite()] = this;
    }

    // store ignores null pots, so setting a side to nullptr keeps any link already there.
    void setNeighbour(const Direction& d, IPot* pot) override { store(neighbours, d, pot); }
    void setNeighbour2(const Direction& d, IPot* pot) override { store(neighbours2, d, pot); }
    void setNeighbour3(const Direction& d, IPot* pot) override { store(neighbours3, d, pot); }
    IPot* getNeighbour(const Direction& d) override { return find(neighbours, d); }
    IPot* getNeighbour2(const Direction& d) override { return find(neighbours2, d); }
    IPot* getNeighbour3(const Direction& d) override { return find(neighbours3, d); }
    void onBoardBuilt(int) override {}
    IPotContents* getContents() override { return contents.get(); }
    void update(float dt) override {
        if (contents) {
            // The local reference keeps the contents alive through its update even if the update
            // removes or switches them out of this pot.
            const engine::Ref<IPotContents> hold = contents;
            hold->update(dt);
        }
    }
    void refreshContentsView() override {}
    NeighbourIterator neighboursBegin() override { return NeighbourIterator(this, Direction::sideLoopStart()); }
    NeighbourIterator neighboursEnd() override { return NeighbourIterator(this, Direction::invalid()); }
    IHostPot* asHostPot() override { return this; }
    ILayeredSceneObject* asObject() override { return this; }
    void setGridPosition(const engine::Vector2<int>& p) override { grid = p; }
    const engine::Vector2<int>* getGridPosition() override { return &grid; }
    bool isSidePot() override { return sidePot; }
    bool isBlocked() override { return false; }
    const std::set<std::string>* getClassRecordA() override { return &m_tags; }
    IPotContents* spawnInitialCell() override { return nullptr; }
    void onClick(int button) override {
        if (contents) {
            const engine::Ref<IPotContents> hold = contents;
            hold->onClick(button);
        }
    }
    void onMouseEnter() override {}
    void onMouseLeave() override {}
    void onWheel(int) override {}
    void onLevelStart() override {}
    void crushContents() override {
        if (contents) {
            contents->crush();
        }
    }
    bool canHost() override { return true; }
    bool walk(PotWalk&) override { return false; }
    INormalGameLevel* getLevel() override { return level; }
    void setBoard(Gameboard*) override {}
    void onBoardReady() override {}
    const std::string* getClassRecordB() override { return &m_tooltip; }
    ITooltipFocus* getTooltipFocus() override { return nullptr; }
    void debugDraw(bool) override {}
    void debugDraw2(bool) override {}
    // Kinds outside 0 to 2 and an empty pot answer true without asking; otherwise the contents
    // decide through isQuiet.
    bool queryContents(int kind) override { return kind < 0 || kind > 2 || !contents || contents->isQuiet(kind); }
    const engine::Vector2<int>* getGridPosition2() override { return &grid; }

    void switchContents(IPotContents* incoming, float speed) override {
        // The speed is recorded before the refusal check, so refused switches are still counted in
        // switchSpeeds.
        switchSpeeds.push_back(speed);
        if (contents && contents->refusesSwitch()) {
            return;
        }
        // old holds the outgoing contents past removeContents so fadeSwitchFrom can still be given
        // it; it is null when the pot was empty. A switch on a filled pot adds 2 to removals,
        // since setContents calls removeContents again.
        const engine::Ref<IPotContents> old = contents;
        removeContents();
        setContents(incoming);
        incoming->fadeSwitchFrom(old.get(), speed);
        // Only outgoing contents that are game cells are condemned.
        if (IGameCell* const cell = old ? old->asGameCell() : nullptr) {
            cell->condemn();
        }
    }
    void switchContentsFade100000(IPotContents* incoming) override { switchContents(incoming, 100000.0f); }
    void setContents(IPotContents* c) override {
        // Every setContents counts a removal, even on an empty pot; a null c leaves the pot empty.
        removeContents();
        contents = c;
        if (!c) {
            return;
        }
        // Host first, then attach, then the layer components; layers without a component are
        // skipped.
        c->setHost(this);
        c->attachToPot();
        for (unsigned i = 0; i < 3; ++i) {
            ISceneObject* const layer = c->asSceneObject()->getLayerObject(i);
            if (layer && layer->getComponent()) {
                getLayerContainer(i)->addChild(layer->getComponent());
            }
        }
    }
    void removeContents() override {
        ++removals;
        if (!contents) {
            return;
        }
        // Clears every child of the three layer containers, whatever put them there.
        for (unsigned i = 0; i < 3; ++i) {
            getLayerContainer(i)->removeAllChildren();
        }
        const engine::Ref<IPotContents> old = contents;
        // contents is cleared before detachFromPot, so during that call getContents already
        // returns null.
        contents = nullptr;
        old->detachFromPot();
    }
    IPot* asPot() override { return this; }

    // IDebugDrawable and IPot both name debugDraw; the scene object's one draws nothing.
    using LayeredSceneObjectMixin::debugDraw;

private:
    static void store(std::map<Direction, IPot*>& table, const Direction& d, IPot* pot) {
        if (pot) {
            table[d] = pot;
        }
    }
    // Looks up without inserting, unlike the map's subscript.
    static IPot* find(std::map<Direction, IPot*>& table, const Direction& d) {
        const auto found = table.find(d);
        return found == table.end() ? nullptr : found->second;
    }

    // Returned by the two class-record getters; nothing in this class fills them, so both stay
    // empty.
    std::set<std::string> m_tags;
    std::string m_tooltip;
};

} // namespace testsupport

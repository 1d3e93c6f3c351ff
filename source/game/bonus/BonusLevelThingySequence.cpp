// The thingy script of a bonus level: its clock and events, spawning thingies at the level screen's items, the
// clicks and the counts.
#include "game/bonus/BonusLevelThingySequence.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/Path.h"
#include "game/bonus/BonusLevelThingy.h"
#include "game/bonus/IBonusGameLevel.h"
#include "game/level/IGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <set>

namespace {

// The level screen, through the level; null before there is one.
GenericScreen* levelScreen(IBonusGameLevel* level) {
    IGameLevel* const gameLevel = level ? level->asGameLevel() : nullptr;
    return gameLevel ? gameLevel->getScreen() : nullptr;
}

// The engine reports clicks in the window's pixels; the thingies stand in the scene's camera space (below the
// camera's coordinate root), which the camera's slide between regions moves on the screen. Without such a root the
// two are the same.
engine::Vector2<float> inCameraSpace(engine::Component* inScene, const engine::Vector2<float>& point) {
    for (engine::Component* c = inScene; c; c = c->getParent()) {
        if (c->getOwnFlags() & ~c->suppressedFlags & engine::kFlagCoordinateRoot) {
            return point - c->getAbsolutePosition();
        }
    }
    return point;
}

} // namespace

BonusLevelThingySequence::BonusLevelThingySequence(BonusLevelThingySequenceClass* sequenceClass)
    : VelmarisClassInstance<BonusLevelThingySequenceClass>(sequenceClass), m_nextEvent(sequenceClass->events.begin()) {
    container->setName("BonusLevelThingySequence");
    if (engine::gEngine) {
        engine::gEngine->leftDownSignal.connect(this, &BonusLevelThingySequence::onMouseButton);
        engine::gEngine->rightDownSignal.connect(this, &BonusLevelThingySequence::onMouseButton);
        engine::gEngine->leftUpSignal.connect(this, &BonusLevelThingySequence::onMouseButton);
        engine::gEngine->rightUpSignal.connect(this, &BonusLevelThingySequence::onMouseButton);
    }
}

BonusLevelThingySequence::~BonusLevelThingySequence() = default;

AbstractClassInstance* BonusLevelThingySequence::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const sequenceClass = dynamic_cast<BonusLevelThingySequenceClass*>(&dataClass);
    return sequenceClass ? new BonusLevelThingySequence(sequenceClass) : nullptr;
}

void BonusLevelThingySequence::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<BonusLevelThingySequenceClass>(),
                                                        &BonusLevelThingySequence::create);
}

bool BonusLevelThingySequence::update(float dt) {
    const auto& events = getDataClass()->events;
    m_clock += m_timeMultiplier * dt;
    while (m_nextEvent != events.end() && m_nextEvent->first <= m_clock) {
        for (const engine::Ref<BonusLevelThingyEvent>& event : m_nextEvent->second) {
            spawnEvent(*event);
        }
        ++m_nextEvent;
    }
    // Thingies spawned by this frame's changes first update in the next frame.
    const std::vector<engine::Ref<BonusLevelThingy>> live = m_thingies;
    for (const engine::Ref<BonusLevelThingy>& thingy : live) {
        if (!thingy->update(dt)) {
            continue;
        }
        thingy->getComponent()->setFlags(engine::kFlagRemovePending);
        m_thingies.erase(std::find(m_thingies.begin(), m_thingies.end(), thingy));
    }
    return m_nextEvent == events.end() && m_thingies.empty();
}

void BonusLevelThingySequence::spawnEvent(const BonusLevelThingyEvent& event) {
    BonusLevelThingyClass* const thingyClass = findThingyClass(event.thingy);
    if (!thingyClass) {
        return;
    }
    engine::Component* attach = nullptr;
    if (!event.startItem.empty()) {
        if (GenericScreen* const screen = levelScreen(m_level)) {
            attach = screen->getComponent(event.startItem, true);
        }
    }
    spawnThingy(attach, event.path.get(), thingyClass, false, 0);
}

BonusLevelThingy* BonusLevelThingySequence::spawnThingy(engine::Component* attach, engine::Path* path,
                                                        BonusLevelThingyClass* thingyClass, bool secondary,
                                                        int otherHits) {
    const engine::Ref<BonusLevelThingy> thingy(new BonusLevelThingy(thingyClass, this));
    if (path) {
        thingy->setPath(path);
    }
    if (attach) {
        engine::Vector2<float> offset = placeOf(attach);
        if (path) {
            offset -= path->getPosition(0.0f);
        }
        offset.x += thingyClass->startOffsetX.getRandom();
        offset.y += thingyClass->startOffsetY.getRandom();
        thingy->setOffset(offset);
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    engine::Component* scoreAt = nullptr;
    BonusLevelThingy* kept = nullptr;
    if (thingyClass->starAtOnce) {
        if (manager) {
            manager->addStar(1.0f, 0.0f, attach ? attach->getOffsetTo(nullptr) : engine::Vector2<float>(0.0f, 0.0f));
        }
        scoreAt = attach;
    } else {
        if (thingyClass->flips) {
            GenericScreen* const screen = levelScreen(m_level);
            thingy->startArc(screen ? screen->getComponent(m_level->getPotAttach(), true) : nullptr);
        } else {
            // The thingy stands at its start before its first update, where its spawn's scoring events fire; one
            // without a path stays there.
            thingy->getComponent()->setPosition(path ? path->getPosition(0.0f) + thingy->getOffset()
                                                     : thingy->getOffset());
            if (thingyClass->counts) {
                if (manager) {
                    manager->addStat("totalbonusitems", 1.0f);
                }
                ++m_total;
            }
        }
        m_thingies.push_back(thingy);
        container->addChild(thingy->getComponent());
        scoreAt = thingy->getComponent();
        kept = thingy.get();
    }
    if (!secondary && scoreAt && !thingyClass->scoreEvents.empty() && manager) {
        std::string names = thingyClass->scoreEvents;
        if (otherHits > 0) {
            names += otherHits == 1 ? "_2" : "_3";
        }
        manager->fireScoringEvent(names, scoreAt->getOffsetTo(nullptr), 0, std::string());
    }
    return kept;
}

BonusLevelThingyClass* BonusLevelThingySequence::findThingyClass(const std::string& name) const {
    const auto& kinds = getDataClass()->thingyKinds;
    const auto found = kinds.find(name);
    return found == kinds.end() ? nullptr : found->second.get();
}

void BonusLevelThingySequence::updateClickedText() {
    GenericScreen* const screen = levelScreen(m_level);
    if (TextItem* const text = screen ? screen->getTextItem(m_level->getClickedTextAttach(), true) : nullptr) {
        text->setNumber(m_clicked, "");
    }
}

int BonusLevelThingySequence::getRemainingEventCount() const {
    int remaining = 0;
    for (auto entry = m_nextEvent; entry != getDataClass()->events.end(); ++entry) {
        remaining += static_cast<int>(entry->second.size());
    }
    return remaining;
}

void BonusLevelThingySequence::onMouseButton(const engine::Vector2<int>& point) {
    const engine::Vector2<float> at(static_cast<float>(point.x), static_cast<float>(point.y));
    // The click area is the level screen's, in the window's pixels as its layout is.
    if (!m_level || !m_level->isInClickBounds(at)) {
        return;
    }
    const engine::Vector2<float> inScene = inCameraSpace(container.get(), at);
    BonusLevelThingy* primary = nullptr;
    std::set<BonusLevelThingy*> others;
    for (const engine::Ref<BonusLevelThingy>& thingy : m_thingies) {
        if (!thingy->hitTest(inScene)) {
            continue;
        }
        if (!primary) {
            primary = thingy.get();
        } else {
            others.insert(thingy.get());
        }
    }
    if (!primary) {
        return;
    }
    primary->setOtherHitCount(static_cast<int>(others.size()));
    for (BonusLevelThingy* other : others) {
        other->setSecondary(true);
    }
}

// The component's scene position less the sequence's own: the level screen and the thingies' layer may stand at
// different places of the scene (the land region, below the sky), and a thingy stands in the sequence's container.
engine::Vector2<float> BonusLevelThingySequence::placeOf(engine::Component* component) const {
    return component->getOffsetTo(nullptr) - container->getOffsetTo(nullptr);
}

void BonusLevelThingySequence::countLanding(bool nasty) {
    m_clicked = nasty ? std::max(0, m_clicked - 1) : std::min(kMaxClicked, m_clicked + 1);
}

// A stand-in unlock processor made by the data system for "unlockprocessor" items: it claims its paths' cells,
// finishes half a second after its first path and then pops one coin of value 1 for every cell of that path.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/BoardClasses.h"
#include "engine/Vector2.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/level/INormalGameLevel.h"
#include "tests/support/game/FakeUnlockProcessor.h"

#include <vector>

namespace testsupport {

class CoinPayingProcessor : public VelmarisClassInstance<UnlockProcessorClass>, public FakeUnlockProcessor {
public:
    explicit CoinPayingProcessor(UnlockProcessorClass* dataClass) : VelmarisClassInstance(dataClass) {
        made().push_back(this);
    }
    // Claims the path's cells, as a processor does, so the search's second announcement comes back to it.
    void addCompletedPath(ICellPathSegment::SegmentList& path) override {
        for (ICellPathSegment* segment : path) {
            IGameCell* const cell = segment->getHost() ? segment->getHost()->asGameCell() : nullptr;
            if (cell && level) {
                level->setCellOwner(cell, this);
            }
        }
        FakeUnlockProcessor::addCompletedPath(path);
    }
    bool update(float dt) override {
        const bool was = finished;
        const bool now = FakeUnlockProcessor::update(dt);
        if (now && !was && level) {
            for (size_t i = 0; i < paths.front().size(); ++i) {
                level->popCoin("coin", 1, engine::Vector2<float>(10.0f * static_cast<float>(i), 0.0f));
            }
        }
        return now;
    }
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey*) {
        auto* const processorClass = dynamic_cast<UnlockProcessorClass*>(&dataClass);
        return processorClass ? new CoinPayingProcessor(processorClass) : nullptr;
    }
    // Every processor made since the last clear, in order (not counted: read only while they live).
    static std::vector<CoinPayingProcessor*>& made() {
        static std::vector<CoinPayingProcessor*> all;
        return all;
    }
};

} // namespace testsupport

// IUnlockProcessor: the unlock processor that owns a completed path, as its cells and their rewards see it: the
// looks of the preview it shows on them, the report that a cell's reward is done, the points its rewards add and
// the links its lightning makes.
#pragma once

#include <string>

class IGameCell;

class IUnlockProcessor {
public:
    // Path-image class of the preview shown on the path's cells.
    virtual std::string getPreviewPathImageClass() = 0;
    // Energize colour of the preview path-image class.
    virtual std::string getEnergizeColour() = 0;
    virtual std::string getSparklePathImageClass() = 0;
    virtual void onCellRewardDone(IGameCell* cell) = 0;
    // Whether the network accepts a link from source (a cell of it) to target, so that target pays with it.
    virtual bool query(IGameCell* source, IGameCell* target) = 0;
    // Adds to the network's points total; returns the points added.
    virtual int addPoints(int points) = 0;

protected:
    IUnlockProcessor() = default;
    IUnlockProcessor(const IUnlockProcessor&) = default;
    IUnlockProcessor& operator=(const IUnlockProcessor&) = default;
    ~IUnlockProcessor() = default;
};

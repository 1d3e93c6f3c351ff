// IUnlockProcessor: the unlock processor that owns a completed path, as its cells see it: the looks of the
// preview it shows on them and the report that a cell's reward is done.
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

protected:
    IUnlockProcessor() = default;
    IUnlockProcessor(const IUnlockProcessor&) = default;
    IUnlockProcessor& operator=(const IUnlockProcessor&) = default;
    ~IUnlockProcessor() = default;
};

// The records of the building, chapter, journal and map data classes. The content definitions
// complete their fields.
#pragma once

#include "data/DataClassRecord.h"
#include "data/DataSet.h"
#include "engine/Ref.h"

class VelmarisBuildingClass : public DataClassRecord {};

class VelmarisChapterClass : public DataClassRecord {
public:
    // The set of the levels and bonus levels written inside the chapter, made by the first of them.
    engine::Ref<DataSet> privateDataSet;
};

// "journalclass": the layout, timing and scrolling constants of the journal screen.
class VelmarisJournalClass : public DataClassRecord {
public:
    std::string layoutFile;
    // Per second, times the distance left to the scroll target.
    float scrollSpeedMult = 1.0f;
    float fadeTime = 1.0f;
    float openCloseTime = 1.0f;
    std::string backingImage;
    float margin = 1.0f;
    // As read; getScrollMinSpeed is what the journal uses.
    float scrollMinSpeed = 0.0f;
    float minOpenDistance = 0.0f;
    bool autoPageUp = false;
    bool autoClose = false;
    bool autoPageDown = false;

    // The lower bound of the scroll speed: a negative value counts as its size.
    float getScrollMinSpeed() const;
    void writeFields(FieldWriter& out) const override;
};
class VelmarisMapClass : public DataClassRecord {};

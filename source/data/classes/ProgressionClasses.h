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

class VelmarisJournalClass : public DataClassRecord {};
class VelmarisMapClass : public DataClassRecord {};

// The records of the cell-reward data classes. The content definitions complete their fields.
#pragma once

#include "data/DataClassRecord.h"

class CellRewardClass : public DataClassRecord {};
class CellRewardSequenceClass : public DataClassRecord {};
class CellRewardRandomClass : public DataClassRecord {};

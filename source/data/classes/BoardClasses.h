// The records of the board's data classes: the board layout, cell kinds, path kinds, path images and
// unlock processors (the spawning and path-id pools are parameter sequences). The content
// definitions complete their fields.
#pragma once

#include "data/DataClassRecord.h"

class GameboardClass : public DataClassRecord {};
class CellClass : public DataClassRecord {};
class PathClass : public DataClassRecord {};
class PathImageClass : public DataClassRecord {};
class UnlockProcessorClass : public DataClassRecord {};

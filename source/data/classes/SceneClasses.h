// The records of the scene, tooltip and character data classes. The content definitions complete
// their fields.
#pragma once

#include "data/DataClassRecord.h"

class VelmarisSceneClass : public DataClassRecord {};
class VelmarisTooltipClass : public DataClassRecord {};
class VelmarisTooltipBackgroundSetClass : public DataClassRecord {};
class MidasDudeClass : public DataClassRecord {};

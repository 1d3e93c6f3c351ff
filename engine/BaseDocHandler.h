// engine::BaseDocHandler: the common base of the system's document handlers, the master and its
// sub-handlers among them. It adds nothing to engine::AbstractDocHandler.
#pragma once

#include "engine/AbstractDocHandler.h"

namespace engine {

class BaseDocHandler : public AbstractDocHandler {};

} // namespace engine

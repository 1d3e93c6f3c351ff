// The sub-tree handler's out-of-line destructor, which anchors its virtual table here.
#include "engine/SubDocHandler.h"

namespace engine {

SubDocHandler::~SubDocHandler() = default;

} // namespace engine

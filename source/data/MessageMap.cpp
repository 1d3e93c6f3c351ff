// Subscribing to and dispatching named messages.
#include "data/MessageMap.h"

#include "data/PrintLog.h"

sigslot::signal0& messageSignal(const std::string& name, MessageMap& map) {
    return map.getSignal(name);
}

void dispatchMessage(const std::string& name, MessageMap& map) {
    // The line is logged before the emit, so it shows even when nobody listens and comes before
    // anything the slots log.
    printLog("DISPATCHING MESSAGE \"%s\"\n", name.c_str());
    messageSignal(name, map).emit();
}

const std::vector<std::string>& messages::handled() {
    // Built on the first call, in the order the constants are declared.
    static const std::vector<std::string> names = {kLevelCoolingDown, kThawTimer, kShow2xCrown, kChestTapped};
    return names;
}

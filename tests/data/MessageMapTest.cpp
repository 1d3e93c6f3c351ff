// Named messages: subscribers in connection order, a subscriber that leaves while it is called, and
// names that differ in letter case.
#include "data/MessageMap.h"

#include "engine/sigslot.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Listener : sigslot::HasSlots {
    Listener(std::vector<std::string>& calls, std::string label, MessageMap* leaveFrom = nullptr)
        : calls(calls), label(std::move(label)), leaveFrom(leaveFrom) {}
    void heard() {
        calls.push_back(label);
        if (leaveFrom) {
            messageSignal("chesttapped", *leaveFrom).disconnect(this);
        }
    }
    std::vector<std::string>& calls;
    std::string label;
    MessageMap* leaveFrom;
};

TEST(MessageMapTest, DispatchReachesEverySubscriberInOrder) {
    testsupport::TestEngine engine;
    MessageMap map;
    std::vector<std::string> calls;
    Listener once(calls, "once", &map);
    Listener always(calls, "always");
    Listener other(calls, "other");
    messageSignal("chesttapped", map).connect(&once, &Listener::heard);
    messageSignal("chesttapped", map).connect(&always, &Listener::heard);
    messageSignal("ChestTapped", map).connect(&other, &Listener::heard);

    dispatchMessage("chesttapped", map);
    dispatchMessage("chesttapped", map);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));
    EXPECT_NE(engine.log.find("DISPATCHING MESSAGE \"chesttapped\"\n"), std::string::npos);

    // Nobody listens: the line is logged and an empty entry stays.
    EXPECT_FALSE(map.hasSignal("thawtimer"));
    dispatchMessage("thawtimer", map);
    EXPECT_TRUE(map.hasSignal("thawtimer"));
}

} // namespace

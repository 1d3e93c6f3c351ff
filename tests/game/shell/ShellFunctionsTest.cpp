// Events and effects placed at components and scene objects.
#include "game/shell/ShellFunctions.h"

#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Ref.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records every fired event. It creates an effect only for "sparkle" and keeps a Ref to it, so the
// effect outlives its container's use.
struct RecordingApp : IShellEvents {
    void fireEvent(const std::string& name, const engine::Vector2<float>& position) override {
        events.push_back({name, position});
    }
    engine::Component* showFxScreen(const std::string& name, engine::Container* container) override {
        if (name != "sparkle") {
            return nullptr;
        }
        // The new container is added to the container passed in, so showFxScreenAt receives a
        // component that is already placed in the scene.
        effect = new engine::Container();
        container->addChild(effect.get());
        return effect.get();
    }
    std::vector<std::pair<std::string, engine::Vector2<float>>> events;
    engine::Ref<engine::Component> effect;
};

TEST(ShellFunctionsTest, EventPositionsSumUpToTheCoordinateRoot) {
    RecordingApp app;
    const engine::Ref<engine::Container> root(new engine::Container());
    const engine::Ref<engine::Container> group(new engine::Container());
    const engine::Ref<engine::Component> item(new engine::Container());
    root->addChild(group.get());
    group->addChild(item.get());
    root->setPosition(100.0f, 100.0f);
    group->setPosition(10.0f, 20.0f);
    item->setPosition(1.0f, 2.0f);

    fireEventAtComponent(item.get(), app, "ding");
    // With no root flag set, the positions sum all the way up: 100 + 10 + 1 = 111 and 100 + 20 + 2
    // = 122.
    EXPECT_EQ(app.events.back().second.x, 111.0f);
    EXPECT_EQ(app.events.back().second.y, 122.0f);

    group->setFlags(engine::kFlagCoordinateRoot);
    // With the group as the coordinate root, the sum stops below it, so only the item's own (1, 2)
    // remains.
    fireEventAtComponent(item.get(), app, "ding");
    EXPECT_EQ(app.events.back().second.x, 1.0f);
    EXPECT_EQ(app.events.back().second.y, 2.0f);

    // A suppressed root bit does not count.
    group->suppressedFlags = engine::kFlagCoordinateRoot;
    fireEventAtComponent(item.get(), app, "ding");
    EXPECT_EQ(app.events.back().second.x, 111.0f);
    EXPECT_EQ(app.events.back().first, "ding");
}

TEST(ShellFunctionsTest, EffectsAreMovedOnlyWhenMade) {
    RecordingApp app;
    const engine::Ref<engine::Container> container(new engine::Container());
    // An unknown name makes nothing, so there is nothing to move and the result is null.
    EXPECT_EQ(showFxScreenAt(app, container.get(), "missing", {5.0f, 6.0f}), nullptr);
    engine::Component* const made = showFxScreenAt(app, container.get(), "sparkle", {5.0f, 6.0f});
    ASSERT_NE(made, nullptr);
    // The effect that was made is moved to the requested point (5, 6).
    EXPECT_EQ(made->getPosition().x, 5.0f);
    EXPECT_EQ(made->getPosition().y, 6.0f);
}

} // namespace

// The user screens' actions over small fixture layouts: the entry of a new name, choosing, deleting, the
// limits of the list, and the confirmation text.
#include "engine/DrawContext.h"
#include "game/shell/UserList.h"
#include "game/shell/VelmarisUserData.h"
#include "game/shell/VelmarisUserManager.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tools/ButtonBase.h"
#include "tools/EditBox.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records each push, pop and sound as a line of text; take() hands over and clears them, so every
// check sees only the events since the previous take.
struct Host : IUserScreenHost {
    Theme* getTheme() override { return nullptr; }
    void pushScreen(GenericScreen* screen, bool popup) override {
        events.push_back(std::string(popup ? "popup " : "push ") + screen->getName());
    }
    void popScreen(GenericScreen* screen) override { events.push_back("pop " + screen->getName()); }
    void playSound(const std::string& name) override { events.push_back("sound " + name); }
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }
    std::vector<std::string> events;
};

// Collects the names sent by userChanged and counts selectDone signals.
struct Reports : sigslot::HasSlots {
    void onUser(std::string name) { users.push_back(name); }
    void onDone() { ++done; }
    std::vector<std::string> users;
    int done = 0;
};

// Registers one button image and three layouts: a list five rows high, a confirmation with
// format-like sequences, and an entry whose OK and cancel sit at x 10 and x 90.
class UserScreensTest : public ::testing::Test {
protected:
    UserScreensTest() {
        engine.setLooseFiles(true);
        engine.addFile("img/button.png", "png");
        engine.addImage("img/button.png", 10, 10);
        engine.addFile("layouts/select.xml",
                       "<screen><listBox name=\"userList\" width=\"100\" height=\"5\"/>"
                       "<imageButton name=\"new\" upImg=\"img/button.png\" action=\"userSelectNew\"/>"
                       "<imageButton name=\"delete\" upImg=\"img/button.png\" action=\"userSelectDelete\"/>"
                       "<imageButton name=\"select\" upImg=\"img/button.png\" action=\"userSelectDone\"/></screen>");
        engine.addFile("layouts/delete.xml", "<screen><text name=\"confirmString\" font=\"fonts/any.xml\" "
                                             "string=\"Delete %s? 100% sure, %d %n\"/></screen>");
        engine.addFile("layouts/entry.xml",
                       "<screen><editBox name=\"nameEntry\" strLen=\"12\"/>"
                       "<text name=\"nameEmpty\" font=\"fonts/any.xml\" string=\"Type\" visible=\"false\"/>"
                       "<text name=\"nameRefused\" font=\"fonts/any.xml\" string=\"Not that\" visible=\"false\"/>"
                       "<imageButton name=\"ok\" upImg=\"img/button.png\" action=\"userEntryDone\" x=\"10\" y=\"5\"/>"
                       "<imageButton name=\"cancel\" upImg=\"img/button.png\" action=\"userEntryCancel\" x=\"90\" "
                       "y=\"5\"/></screen>");
        // The user list is shared, so each test starts and ends with it empty.
        getUserList().reset();
    }
    ~UserScreensTest() override { getUserList().reset(); }

    // Initialises the manager on the three layouts, connects both signals, then opens the entry
    // only if no profile exists.
    void start() {
        manager->init(&host, "layouts/select.xml", "layouts/delete.xml", "layouts/entry.xml");
        manager->userChanged.connect(&reports, &Reports::onUser);
        manager->selectDone.connect(&reports, &Reports::onDone);
        manager->openEntryIfNoUser();
    }
    // Sets the edit box text and fires the OK action, as a click on the button would.
    void enter(const std::string& typed) {
        entry()->setString(typed);
        manager->onButton("userEntryDone");
    }
    EditBox* entry() { return dynamic_cast<EditBox*>(manager->getEntryScreen()->getComponent("nameEntry", true)); }
    // Which of the entry's optional components show: the two messages and the cancel button, with whether it takes
    // clicks.
    std::vector<std::string> entryShows() {
        std::vector<std::string> shown;
        for (const char* name : {"nameEmpty", "nameRefused", "cancel"}) {
            engine::Component* const component = manager->getEntryScreen()->getComponent(name, true);
            EXPECT_NE(component, nullptr) << name;
            // A component counts as shown when the visible flag is not among its suppressed flags.
            if (component && (component->suppressedFlags & engine::kFlagVisible) == 0) {
                shown.push_back(name);
            }
        }
        if (engine::Component* const cancel = manager->getEntryScreen()->getComponent("cancel", true)) {
            // Cancel is checked last, so it takes clicks exactly when it is listed as shown.
            EXPECT_EQ(cancel->isInteractive(), !shown.empty() && shown.back() == "cancel");
        }
        return shown;
    }
    // Where the entry's OK button stands.
    engine::Vector2<float> okPlace() { return manager->getEntryScreen()->getComponent("ok", true)->getPosition(); }
    bool enabled(const char* name) {
        ButtonBase* const button = manager->getSelectScreen()->getButton(name, true);
        EXPECT_NE(button, nullptr) << name;
        // A button counts as enabled only while it has no colour mode applied.
        return button && button->getColorMode() == engine::kColorModeNone;
    }

    testsupport::TempFolder storeFolder;
    shelltest::StoreShellEngine engine{shelltest::freshStore(storeFolder)};
    Host host;
    Reports reports;
    // Declared after the engine and host, so the manager is created once both exist.
    engine::Ref<VelmarisUserManager> manager{new VelmarisUserManager()};
};

TEST_F(UserScreensTest, WithoutProfilesTheEntryStaysUntilAValidNameIsTyped) {
    start();
    manager->update();
    // Screens reach the host only at update: the entry is pushed then, not by start().
    EXPECT_EQ(host.take(), (std::vector<std::string>{"push layouts/entry.xml"}));
    // The first start offers no way out, and no word yet; OK stands alone in the middle of the pair's places.
    EXPECT_TRUE(entryShows().empty());
    // With cancel hidden, OK sits midway between the two places: (10 + 90) / 2 = 50.
    EXPECT_EQ(okPlace(), engine::Vector2<float>(50.0f, 5.0f));

    // Escape still reaches the action: it changes nothing.
    manager->onButton("userEntryCancel");
    EXPECT_TRUE(entryShows().empty());
    // Each refused name says why, in place of the last word.
    const std::pair<const char*, const char*> refused[] = {
        {"    ", "nameEmpty"}, {"a\\b", "nameRefused"}, {"", "nameEmpty"}, {"x\x01y", "nameRefused"}};
    // Each refusal shows only its own message, hiding the one shown before it.
    for (const auto& [typed, message] : refused) {
        enter(typed);
        EXPECT_EQ(entryShows(), (std::vector<std::string>{message})) << typed;
    }
    manager->update();
    // Refused names push or pop nothing and add no profile.
    EXPECT_TRUE(host.take().empty());
    EXPECT_TRUE(reports.users.empty());
    EXPECT_EQ(getUserList().getCount(), 0);

    enter("  Alice ");
    // The trimmed name becomes the profile and userChanged fires at once; the entry clears and
    // closes only at the next update.
    EXPECT_EQ(reports.users, (std::vector<std::string>{"Alice"}));
    EXPECT_EQ(getCurrentUserName(), "Alice");
    EXPECT_EQ(entry()->text, "");
    manager->update();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"pop layouts/entry.xml"}));
    EXPECT_EQ(reports.users.size(), 1u);
}

TEST_F(UserScreensTest, AnExistingNameInAnyCaseSelectsThatProfile) {
    start();
    enter("Alice");
    enter("bob");
    manager->update();
    host.take();
    reports.users.clear();

    // A name that differs only in case selects the existing profile instead of adding a second
    // one.
    enter("ALICE");
    EXPECT_EQ(getUserList().getCount(), 2);
    EXPECT_EQ(getCurrentUserName(), "Alice");
    manager->update();
    EXPECT_EQ(reports.users, (std::vector<std::string>{"Alice"}));
    EXPECT_EQ(host.take(), (std::vector<std::string>{"pop layouts/entry.xml"}));

    // Choosing a row switches at once; "select" only closes.
    manager->getSelectScreen()->getListBox()->selectedRow = 1;
    manager->update();
    EXPECT_EQ(reports.users.back(), "bob");
    EXPECT_EQ(getUserList().getCurrentName(), "bob");
    // A double-click plays the click sound and reports selectDone without changing the profile
    // again.
    manager->onListDoubleClick(1);
    EXPECT_EQ(host.take(), (std::vector<std::string>{"sound menuclick"}));
    EXPECT_EQ(reports.done, 1);
}

TEST_F(UserScreensTest, TheConfirmationIsFilledByPlainSubstitution) {
    start();
    enter("100%s %n");
    manager->update();
    host.take();
    manager->onButton("userSelectDelete");
    TextItem* const confirm = manager->getDeleteScreen()->getTextItem("confirmString", true);
    ASSERT_NE(confirm, nullptr);
    // Only the template's first %s is replaced, and the name is inserted as plain text, so its own
    // %s and %n and the template's other % sequences stay literal.
    EXPECT_EQ(confirm->getString(), "Delete 100%s %n? 100% sure, %d %n");
    manager->update();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"push layouts/delete.xml"}));

    manager->onButton("deleteUserNo");
    manager->update();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"pop layouts/delete.xml"}));
    EXPECT_EQ(getUserList().getCount(), 1);

    // Deleting the only profile opens the entry again at the next update.
    manager->onButton("deleteUserYes");
    EXPECT_EQ(getUserList().getCount(), 0);
    manager->update();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"pop layouts/delete.xml", "push layouts/entry.xml"}));
    EXPECT_TRUE(entryShows().empty()) << "no player to go back to";
    // With no profile left, delete and select are disabled.
    EXPECT_FALSE(enabled("delete"));
    EXPECT_FALSE(enabled("select"));
}

TEST_F(UserScreensTest, AFullListDisablesNew) {
    start();
    for (const char* name : {"a", "b", "c", "d"}) {
        enter(name);
    }
    manager->update();
    host.take();
    // Four profiles leave room in the five-row list, so New still opens the entry as a popup.
    EXPECT_TRUE(enabled("new"));
    manager->onButton("userSelectNew");
    manager->update();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"popup layouts/entry.xml"}));
    // With players to go back to, the entry can be left, and OK stands beside the way out again.
    EXPECT_EQ(entryShows(), (std::vector<std::string>{"cancel"}));
    // With cancel shown, OK returns to its own place at x 10.
    EXPECT_EQ(okPlace(), engine::Vector2<float>(10.0f, 5.0f));

    enter("e");
    manager->update();
    host.take();
    EXPECT_EQ(manager->getSelectScreen()->getVisibleRows(), 5);
    // The fifth profile fills all five visible rows, so the list counts as full.
    EXPECT_TRUE(manager->getSelectScreen()->isListFull());
    EXPECT_FALSE(enabled("new"));
    EXPECT_TRUE(enabled("delete"));
    manager->onButton("userSelectNew");
    manager->update();
    // While the list is full, New pushes nothing.
    EXPECT_TRUE(host.take().empty());
}

} // namespace

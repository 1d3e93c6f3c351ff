// The game itself on a real X server, in two runs that share one home (run-game-stages.sh): the first start
// reaches the title from the shipped content and asks for a name, which is entered, and switches music off in
// the options, then quits through the title's dialog; the second start goes straight to the title with the
// stored name and music still off, and its credits and high-score journals open from the title and close back
// to it.
#include "app/GameApplication.h"
#include "dxdriver/EngineImpl.h"
#include "engine/UpdateContext.h"
#include "game/VelmarisJournal.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisOptionScreen.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisUserData.h"
#include "tools/CheckBox.h"
#include "tools/EditBox.h"
#include "tools/TextItem.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kGiveUpFrame = 3000;

// Runs the game; every frame, the current step may act and answer whether it is done.
class GameOnXTest : public testing::Test, public sigslot::HasSlots {
protected:
    using Step = std::function<bool(VelmarisApp&)>;

    GameOnXTest() : m_previous(engine::gEngine) {
        std::filesystem::current_path(QUILLAMOOR_CONTENT);
        engine::gEngine = &engine;
        engine.updateSignal.connect(this, &GameOnXTest::onUpdate);
    }
    ~GameOnXTest() override { engine::gEngine = m_previous; }

    int run() { return engine.run("", createGameApplication); }

    void onUpdate(engine::UpdateContext* context) {
        VelmarisApp* const app = getVelmarisAppObject();
        if (context->frameNumber > kGiveUpFrame) {
            failedAt = next;
            engine.quit(0);
            return;
        }
        if (app && next < steps.size() && steps[next](*app)) {
            ++next;
            waited = 0;
        } else {
            ++waited;
        }
    }

    // Done once the title is current and its main menu shown, a few frames on.
    static bool onTitle(VelmarisApp& app) {
        return app.getState() == &app.titleState && app.isScreenShown(app.getMainMenu());
    }
    Step waitFrames(int frames) {
        return [this, frames](VelmarisApp&) { return waited >= frames; };
    }

    static CheckBox* musicBox(VelmarisApp& app) {
        return dynamic_cast<CheckBox*>(app.getOptionScreen()->getComponent("musicOptionCheck", true));
    }

    // A title button that opens a journal; the journal is read, closed with the action and gone again, and
    // the title is still there. pages receives the journal's page count; whileOpen sees the open journal.
    void openAndCloseJournal(const char* button, VelmarisJournal* (VelmarisApp::*journal)() const,
                             const char* closeAction, std::size_t& pages,
                             std::function<void(VelmarisJournal&)> whileOpen = {}) {
        steps.push_back([button](VelmarisApp& app) {
            app.onTitleButton(button);
            return true;
        });
        steps.push_back([journal, &pages](VelmarisApp& app) {
            VelmarisJournal* const shown = (app.*journal)();
            pages = shown->getPages().size();
            return app.isScreenShown(shown) && shown->getState() == &shown->readingState &&
                   shown->getOpenFraction() == 1.0f;
        });
        steps.push_back([journal, closeAction, whileOpen](VelmarisApp& app) {
            if (whileOpen) {
                whileOpen(*(app.*journal)());
            }
            (app.*journal)()->fireAction(closeAction);
            return true;
        });
        steps.push_back([journal](VelmarisApp& app) {
            VelmarisJournal* const closed = (app.*journal)();
            return !app.isScreenShown(closed) && closed->getState() == &closed->transparentState;
        });
        steps.push_back(onTitle);
    }

    // The title's quit, answered by its dialog.
    void quitThroughTheDialog() {
        steps.push_back([](VelmarisApp& app) {
            app.onTitleButton("quit");
            return true;
        });
        steps.push_back(waitFrames(5));
        steps.push_back([](VelmarisApp& app) {
            app.onQuitConfirmButton("quityes");
            return true;
        });
    }

    dxdriver::EngineImpl engine;
    std::vector<Step> steps;
    std::size_t next = 0;
    std::size_t failedAt = static_cast<std::size_t>(-1);
    int waited = 0;

private:
    engine::Engine* m_previous;
};

TEST_F(GameOnXTest, FirstStartAsksForANameAndKeepsTheOptions) {
    bool entryShown = false;
    std::string userAfterEntry;
    steps.push_back(onTitle);
    steps.push_back(waitFrames(10));
    steps.push_back([&](VelmarisApp& app) {
        entryShown = app.isScreenShown(app.getUserManager()->getEntryScreen());
        GenericScreen* const entry = app.getUserManager()->getEntryScreen();
        if (auto* const box = dynamic_cast<EditBox*>(entry->getComponent("nameEntry", true))) {
            box->setString("Wren");
        }
        entry->fireAction("userEntryDone");
        return true;
    });
    steps.push_back(waitFrames(10));
    steps.push_back([&](VelmarisApp& app) {
        userAfterEntry = getCurrentUserName();
        app.onTitleButton("optionsmenu");
        return true;
    });
    steps.push_back(waitFrames(5));
    steps.push_back([](VelmarisApp& app) {
        // As a click would: the box flips, then the screen reports the action.
        CheckBox* const box = musicBox(app);
        box->setChecked(false);
        app.getOptionScreen()->fireAction("toggleMusic");
        app.getOptionScreen()->fireAction("optionsDone");
        return true;
    });
    steps.push_back(waitFrames(5));
    quitThroughTheDialog();

    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh, which gives the two starts one home";
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
    EXPECT_TRUE(entryShown) << "the first start did not ask for a name";
    EXPECT_EQ(userAfterEntry, "Wren");
}

TEST_F(GameOnXTest, SecondStartGoesToTheTitleWithTheStoredName) {
    bool entryShown = true;
    std::string user;
    std::string shownName;
    bool musicOption = true;
    bool musicTicked = true;
    steps.push_back(onTitle);
    steps.push_back(waitFrames(20));
    steps.push_back([&](VelmarisApp& app) {
        entryShown = app.isScreenShown(app.getUserManager()->getEntryScreen());
        user = getCurrentUserName();
        if (TextItem* const name = app.getMainMenu()->getTextItem("currentUserName", true)) {
            shownName = name->getString();
        }
        musicOption = app.getOptions()->getMusicEnabled();
        app.getOptionScreen()->refresh();
        musicTicked = musicBox(app)->isChecked();
        return true;
    });
    std::size_t creditPages = 0;
    std::size_t scorePages = 0;
    openAndCloseJournal("credits", &VelmarisApp::getCreditsJournal, "ok", creditPages);
    openAndCloseJournal("highscores", &VelmarisApp::getHighScoreJournal, "closejournal", scorePages);
    // With hero mode unlocked the timed table becomes the second page, once; after a hero game the journal
    // opens on it.
    std::size_t heroPages = 0;
    float heroScroll = -1.0f;
    float lowestView = 0.0f;
    steps.push_back([](VelmarisApp& app) {
        app.getUserData()->heroModeUnlocked = true;
        app.updateHeroModeButtons();
        app.updateHeroModeButtons();
        app.onTitleButton("startheromode");
        return true;
    });
    steps.push_back(waitFrames(5));
    steps.push_back([](VelmarisApp& app) {
        app.onNotAssembledButton("ok");
        return true;
    });
    steps.push_back(onTitle);
    openAndCloseJournal("highscores", &VelmarisApp::getHighScoreJournal, "ok", heroPages, [&](VelmarisJournal& open) {
        heroScroll = open.scrollPosition;
        lowestView = open.contentHeight - open.viewHeight;
    });
    quitThroughTheDialog();

    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the first start";
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
    EXPECT_FALSE(entryShown) << "the second start asked for a name again";
    EXPECT_EQ(user, "Wren");
    EXPECT_EQ(shownName, "Wren");
    EXPECT_FALSE(musicOption) << "music switched off did not survive the restart";
    EXPECT_FALSE(musicTicked);
    EXPECT_EQ(creditPages, 1u);
    // Hero mode is not unlocked yet: the untimed table alone.
    EXPECT_EQ(scorePages, 1u);
    EXPECT_EQ(heroPages, 2u);
    EXPECT_GT(lowestView, 0.0f);
    EXPECT_EQ(heroScroll, lowestView);
}

} // namespace

// Scoring as a player sees it, on a real X server against golden pictures: the first path joined in Meadowford's
// first level by the board player's clicks through the window, its points rising from the path as a splat and its
// counted cells showing as pips in the path-length meter's tube; then
// the first timed level's sun wheel at several shares of its time (the sun's place, the sky of each quarter, the
// marks of the quarters passed) and the countdown of its last seconds. Levels are won by popping their best rank's
// coins from the board; tips and waiting screens are answered with Enter. The run is the real game's, on a stepped
// clock and a fixed seed; the timed level's clock is moved on through its HUD, frame by frame.
#include "devtools/boardplayer/BoardPlayer.h"
#include "engine/Random.h"
#include "game/hud/PathLengthMeter.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/progression/ScreenCenter.h"
#include "tests/app/GameOnX.h"
#include "tools/ThemedImage.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kScoringClockSpeed = 4;
constexpr std::uint32_t kScoringSeed = 2026;
constexpr float kScoringFrame = static_cast<float>(kScoringClockSpeed) / 60.0f;
// Frames after the first tally when its points are pictured, risen a little and still clear.
constexpr int kTallySplatFrames = 6;
// Frames after the first tally when its splat is gone (its life is under 1.4 s).
constexpr int kTallyCreditFrames = 30;
constexpr const char* kDialLevel = "meadow04";
// Seconds of the timed level's clock moved on in one frame, on the way to the next picture.
constexpr float kTimerStride = 3.0f;
// Frames the dial is left after a move, so a flip of its sky has ended.
constexpr int kDialFrames = 24;
// Where the sun wheel is pictured: shares of the level's time, then seconds before its end (the countdown).
struct DialShot {
    const char* name;
    float share;
    float secondsLeft;
};
constexpr DialShot kDialShots[] = {
    {"dial_start", 0.05f, -1.0f},    {"dial_second_quarter", 0.4f, -1.0f}, {"dial_dusk", 0.6f, -1.0f},
    {"dial_twilight", 0.85f, -1.0f}, {"dial_countdown", -1.0f, 16.5f},     {"dial_last_seconds", -1.0f, 6.5f},
};

// The HUD's timer as a picture of its own: the dial, its frame and its marks, above the star meter.
constexpr int kDialLeft = 0;
constexpr int kDialTop = 138;
constexpr int kDialWidth = 190;
constexpr int kDialHeight = 112;

engine::Ref<dxdriver::EngineSurface> dialOf(dxdriver::EngineSurface& shown) {
    engine::Ref<dxdriver::EngineSurface> dial =
        testsupport::blankSurface(kDialWidth, kDialHeight, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    const dxdriver::LockedArea from = *shown.lockAll();
    const dxdriver::LockedArea to = *dial->lockAll();
    for (int y = 0; y < kDialHeight; ++y) {
        for (int x = 0; x < kDialWidth; ++x) {
            to.row(y)[x] = from.row(kDialTop + y)[kDialLeft + x];
        }
    }
    dial->unlock();
    shown.unlock();
    return dial;
}

// A pixel as the surface stores it (0xAARRGGBB), without its alpha: a picture of the window is opaque everywhere.
std::uint32_t colourAt(dxdriver::EngineSurface& surface, const engine::Vector2<int>& point) {
    const std::uint32_t pixel = surface.lockAll()->row(point.y)[point.x];
    surface.unlock();
    return pixel & 0x00ffffffu;
}

// A filled level of the path-length meter: where its pip's middle shows in the window, and the colour of the middle
// of the pip's own picture, which the window shows there unless something covers the pip.
struct MeterPip {
    engine::Vector2<int> at;
    std::uint32_t colour = 0;
};

std::vector<MeterPip> meterPips(VelmarisApp& app, GameLevel& level) {
    std::vector<MeterPip> pips;
    auto* const meter = dynamic_cast<PathLengthMeter*>(level.getPathLengthMeter());
    PLMTierInstance* const tier = meter ? meter->getCurrentTier() : nullptr;
    for (int i = 0; tier && i <= tier->getLevel(); ++i) {
        ThemedImage* const image = tier->getLevelImage(i);
        auto* const picture = image ? dynamic_cast<dxdriver::EngineSurface*>(image->getSurface()) : nullptr;
        if (picture) {
            const engine::Vector2<int> middle(picture->getWidth() / 2, picture->getHeight() / 2);
            pips.push_back({gametest::inWindow(app, getScreenCenter(image)), colourAt(*picture, middle)});
        }
    }
    return pips;
}

struct ScoringEventLog : sigslot::HasSlots {
    std::vector<std::string> events;
    void record(const std::string& event) { events.push_back(event); }
};

class ScoringOnXTest : public gametest::FramePlayerFixture {
protected:
    // One frame of the story; true once the last dial picture is taken.
    bool playOn(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return false;
        }
        if (!m_listening) {
            game->eventSignal.connect(&log, &ScoringEventLog::record);
            m_listening = true;
        }
        // The tally's splat has faded by then and brought its points to the score.
        if (m_tallyFrame >= 0 && static_cast<int>(frame) - m_tallyFrame == kTallyCreditFrames) {
            scoreAfterTally = game->getScore();
        }
        VelmarisChapter* const chapter = runningChapter();
        if (game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        if (game->getState() == &game->mapState) {
            pressNowAndThen(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
            return false;
        }
        if (!chapter) {
            return false;
        }
        GameLevel* const level = boardLevelOrWalkOn(*chapter);
        return level && playLevel(app, *game, *chapter, *level);
    }

    bool playLevel(VelmarisApp& app, VelmarisGameMgr& game, VelmarisChapter& chapter, GameLevel& level) {
        if (level.getCurrentState() != &level.playState) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        if (!pictures.count("tally_splat")) {
            joinAPath(app, level);
            return false;
        }
        if (chapter.getCurrentLevelName() == kDialLevel) {
            return pictureTheDial(game, chapter, level);
        }
        payBestRankOnce(chapter, level);
        return false;
    }

    // The board player's clicks until the first tally, then its splat a few frames on.
    void joinAPath(VelmarisApp& app, GameLevel& level) {
        if (m_tallyFrame < 0) {
            if (std::any_of(log.events.begin(), log.events.end(), [](const std::string& event) {
                    return event.rfind("scoring event pathtally pays ", 0) == 0;
                })) {
                m_tallyFrame = static_cast<int>(frame);
                scoreAtTally = VelmarisGameMgr::get()->getScore();
                return;
            }
            for (const boardplayer::BoardMove& move : m_player.update(level, kScoringFrame)) {
                engine::Vector2<int> point;
                for (int i = 0; i < move.clicks && boardplayer::clickPoint(level, move.cell, point); ++i) {
                    gametest::pushClick(gametest::inWindow(app, engine::Vector2<float>(static_cast<float>(point.x),
                                                                                       static_cast<float>(point.y))),
                                        move.button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
                }
                gametest::pushMove(engine::Vector2<int>(700, 120));
            }
            return;
        }
        if (static_cast<int>(frame) - m_tallyFrame == kTallySplatFrames) {
            pictures["tally_splat"] = capture();
            tallyPips = meterPips(app, level);
        }
    }

    // The dial at each share of the level's time: the clock moved on to it, then left to run a moment.
    bool pictureTheDial(VelmarisGameMgr& game, VelmarisChapter& chapter, GameLevel& level) {
        VelmarisHUD* const hud = game.getHUD();
        if (!hud) {
            return false;
        }
        if (m_shot >= std::size(kDialShots)) {
            payBestRankOnce(chapter, level);
            return true;
        }
        const DialShot& shot = kDialShots[m_shot];
        const float total = hud->getTimerTotal();
        const float target = shot.share >= 0.0f ? shot.share * total : total - shot.secondsLeft;
        const float elapsed = hud->getTimerElapsed();
        if (m_settle == 0 && elapsed < target - kTimerStride) {
            hud->setTimerElapsed(elapsed + kTimerStride);
            return false;
        }
        if (++m_settle < kDialFrames) {
            return false;
        }
        pictures[shot.name] = dialOf(*capture());
        m_settle = 0;
        ++m_shot;
        return false;
    }

    ScoringEventLog log;
    // The path-length meter's filled levels when the tally's splat is pictured.
    std::vector<MeterPip> tallyPips;
    int scoreAtTally = -1;
    int scoreAfterTally = -1;

private:
    bool m_listening = false;
    boardplayer::Player m_player;
    int m_tallyFrame = -1;
    std::size_t m_shot = 0;
    int m_settle = 0;
};

TEST_F(ScoringOnXTest, APathsPointsRiseAndTheSunWheelReadsTheTime) {
    enterName("Lark");
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) { return playOn(app); });
    returnToTitleAndQuit();

    giveUpFrame = 20000;
    if (!runStage(kScoringClockSpeed, kScoringSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_GT(scoreAfterTally, scoreAtTally) << "the first path's points did not reach the score";
    expectGoldens({"tally_splat", "dial_start", "dial_second_quarter", "dial_dusk", "dial_twilight", "dial_countdown",
                   "dial_last_seconds"});
    // The first path's cells are counted into the path-length meter, and each of its pips shows in the tube.
    ASSERT_TRUE(pictures["tally_splat"]);
    EXPECT_FALSE(tallyPips.empty()) << "the first path counted no cell into the path-length meter";
    for (const MeterPip& pip : tallyPips) {
        const std::uint32_t shown = colourAt(*pictures["tally_splat"], pip.at);
        EXPECT_EQ(shown, pip.colour) << "the pip at (" << pip.at.x << ", " << pip.at.y << ") is covered: the picture "
                                     << "shows " << std::hex << shown << ", the pip is " << pip.colour;
    }
}

} // namespace

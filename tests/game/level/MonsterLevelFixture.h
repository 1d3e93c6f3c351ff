// The monster cells' fixture: the level fixture's content with the real unlock processor, cell rewards and reward
// actions, a column of payers between two hubs whose completed path passes a turn and pops a coin per payer, solid
// pictures for the monsters and what they leave behind, a scene with the layer "underfx" for stolen coins and eye
// beams, and helpers that click pots, run the level at 1/60 s a frame and draw frame strips.
#pragma once

#include "data/classes/SceneClasses.h"
#include "engine/Container.h"
#include "game/board/Gameboard.h"
#include "game/board/IPot.h"
#include "game/level/CreateReward.h"
#include "game/level/UnlockProcessor.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/LandScene.h"
#include "tools/GenericScreen.h"
#include "tools/VelmarisScene.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace gametest {

// The payers' rewards, the processor and the pools every monster board uses. A payer pops one coin, is no monster's
// target, and is replaced by another payer whose path comes from the board's pool: "straight" completes the column
// again (a turn after every payout), "across" does not (one turn).
inline std::string monsterCommonItems() {
    std::string sparkleEnds;
    for (int d = 0; d < 6; ++d) {
        sparkleEnds += "<endpoint direction='" + std::to_string(d) + "' image='end_red" + std::to_string(d) + "'/>";
    }
    return "<pathimageclass name='sparkle' overlaypriority='10' energizecolour='red' energizerank='1'>" + sparkleEnds +
           "</pathimageclass>"
           "<cellclass name='hub' baseclass='red0' explicitpathid='012345' unlockprocessor='payout' "
           "indestructable='true'/>"
           "<cellclass name='payer' baseclass='normal' switchtoonpop='payer' canmedusazap='false' "
           "minotaurcrushable='false'>"
           "<energizemap><energizeparms reward='pay1'/></energizemap></cellclass>"
           "<cellreward name='pay1'><giveactions><action action='popcoin' value='1' points='5' flipanim='coin'/>"
           "</giveactions></cellreward>"
           "<unlockprocessor name='payout' tallysplat='tally'>"
           "<sparkles><sparkle delay='0' speed='100'/></sparkles></unlockprocessor>"
           "<pathidpoolclass name='straight'><item pathid='03'/></pathidpoolclass>"
           "<pathidpoolclass name='across'><item pathid='14'/></pathidpoolclass>";
}

// A cell class of the given base and type drawn as one solid picture under its path.
inline std::string solidCellClass(const std::string& name, const std::string& attributes, const std::string& picture) {
    return "<cellclass name='" + name + "' baseclass='normal' " + attributes +
           "><layers><layer name='base' resource='" + picture + "'/><layer name='path'/></layers></cellclass>";
}

class MonsterLevelFixture : public GameLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit MonsterLevelFixture(const std::string& items) : GameLevelFixture(monsterCommonItems() + items) {
        UnlockProcessor::registerFactory();
        registerRewardFactories();
        m_services.rewardMaker = [](const std::string& name) { return createReward(name); };
        const std::pair<const char*, uint32_t> pictures[] = {
            {"kraken_cell", 0xff7040a0u}, {"medusa_cell", 0xff30a060u}, {"minotaur_cell", 0xff905020u},
            {"stone_cell", 0xffa0a0a8u},  {"rubble_cell", 0xff605850u}, {"rock_cell", 0xff202020u},
        };
        std::string theme = "<theme>";
        for (const auto& [name, pixel] : pictures) {
            addPicture(std::string(name) + ".png", 36, 36, pixel);
            theme += std::string("<image name='") + name + "' fullPath='" + name + ".png' pivot='center'/>";
        }
        addPicture("coin.png", 12, 12, 0xfff0d020u);
        addPicture("beam.png", 3, 100, 0xffff3030u);
        theme += "<image name='coin' fullPath='coin.png' pivot='center'/>"
                 "<image name='beam' fullPath='beam.png' pivot='center'/></theme>";
        loadTheme(*m_theme, "themes/monsters.xml", theme);
        // The level takes clicks only while the camera rests on "land".
        m_scene = testsupport::makeLandScene(*m_sceneClass, "monsterscene", {"background", "underfx"});
        m_app.scene = m_scene.get();
    }
    ~MonsterLevelFixture() override { m_app.scene = nullptr; }

    // The level of that item, run until play begins.
    engine::Ref<GameLevel> start(const std::string& name) {
        engine::Ref<GameLevel> level = make(name);
        for (int frame = 0; level && level->getCurrentState() != &level->playState && frame < 600; ++frame) {
            level->update(kFrame);
        }
        return level;
    }
    void click(GameLevel& level, int column, int row, int button) {
        Gameboard* const board = level.getBoard();
        const engine::Vector2<float> at = board->getPot(column, row)->asObject()->getScenePosition();
        level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y))),
                          button);
    }
    static IPot* potAt(GameLevel& level, int column, int row) { return level.getBoard()->getPot(column, row); }
    static IGameCell* cellAt(GameLevel& level, int column, int row) {
        IPotContents* const contents = potAt(level, column, row)->getContents();
        return contents ? contents->asGameCell() : nullptr;
    }
    static std::string classAt(GameLevel& level, int column, int row) {
        IGameCell* const cell = cellAt(level, column, row);
        return cell ? cell->getClassName() : "-";
    }
    static std::string pathAt(GameLevel& level, int column, int row) {
        IGameCell* const cell = cellAt(level, column, row);
        IPathHost* const host = cell ? cell->asPathHost() : nullptr;
        return host && host->getSegment() ? host->getSegment()->getPathId().getDigits() : "-";
    }
    // Runs frames for the time (or until the level is done), calling each after every frame with its number.
    void run(GameLevel& level, float seconds, const std::function<void(int)>& each = {}) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames && !level.isDone(); ++i) {
            level.update(kFrame);
            ++m_frame;
            if (each) {
                each(m_frame);
            }
        }
    }
    // The number of payouts so far: each ends with the processor's "tally".
    int tallies() const {
        int count = 0;
        for (const auto& fired : m_manager.fired) {
            count += fired.names == "tally";
        }
        return count;
    }

    // A strip of frames, each the level's screen and the scene's "underfx" layer drawn with the screen moved by
    // offset, so that the board's corner of the screen fills the frame.
    void beginStrip(int width, int height, int frames, const engine::Vector2<float>& offset) {
        m_frameWidth = width;
        m_stripOffset = offset;
        m_snaps = 0;
        m_strip = testsupport::blankSurface(width * frames, height, engine::Color(0.1f, 0.1f, 0.15f, 1.0f));
    }
    void snap(GameLevel& level) {
        const engine::Vector2<float> at(m_stripOffset.x + static_cast<float>(m_snaps++ * m_frameWidth),
                                        m_stripOffset.y);
        for (engine::Component* part : {static_cast<engine::Component*>(level.getScreen()),
                                        static_cast<engine::Component*>(m_scene->getLayer("underfx"))}) {
            const engine::Vector2<float> was = part->getPosition();
            part->setPosition(was + at);
            testsupport::renderTree(part, m_strip.get());
            part->setPosition(was);
        }
    }
    void expectStrip(const std::string& name) {
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*m_strip, QUILLAMOOR_FIXTURES "/game/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }

    engine::Ref<VelmarisSceneClass> m_sceneClass{new VelmarisSceneClass()};
    engine::Ref<VelmarisScene> m_scene;
    int m_frame = 0;
    int m_frameWidth = 0;
    int m_snaps = 0;
    engine::Vector2<float> m_stripOffset{0.0f, 0.0f};
    engine::Ref<dxdriver::EngineSurface> m_strip;
};

} // namespace gametest

// A real board from the fixture content root (tests/fixtures/board): its cell, path and path image classes read
// through the data system with any extra items a test adds, its theme's pictures with real pixels, and a board
// driver on the fake level; the fake game manager hands endpoint images that level.
#pragma once

#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "engine/Ref.h"
#include "game/board/BoardFactories.h"
#include "game/board/CPathedCell.h"
#include "game/board/Gameboard.h"
#include "game/board/IPot.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/TempFolder.h"
#include "tests/support/game/BoardDriver.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/tools/ThemeFixture.h"

#include <filesystem>
#include <map>
#include <string>

namespace gametest {

class BoardFixture : public toolstest::ThemeFixture {
protected:
    static constexpr const char* kRoot = QUILLAMOOR_FIXTURES "/board";

    explicit BoardFixture(const std::string& extraItems = std::string()) {
        for (const auto& [name, picture] : pictures()) {
            m_engine.addPixelImage(name, picture.get());
        }
        loadTheme(*m_theme, "theme.xml", testsupport::readFile(std::string(kRoot) + "/theme.xml"));
        m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
        m_engine.addFile("config/board.xml", testsupport::readFile(std::string(kRoot) + "/config/board.xml"));
        EXPECT_EQ(datatest::readDataFile("config/board.xml", m_set.get()), "");
        if (!extraItems.empty()) {
            m_engine.addFile("extra.xml", "<velmarisdata>" + extraItems + "</velmarisdata>");
            EXPECT_EQ(datatest::readDataFile("extra.xml", m_set.get()), "");
        }
        DataAccess::instance()->pushDataSet(m_set.get(), "");
        registerBoardFactories();
        m_manager.currentLevel = &m_driver.level;
    }
    ~BoardFixture() override {
        m_driver.release();
        m_cells.clear();
        DataAccess::resetInstance();
    }

    // A loose cell of the class with a path from the text, kept for the test's life.
    CPathedCell* makeCell(const std::string& cellClass, const std::string& pathId = "03",
                          const std::string& pathClass = "normal") {
        IGameCell* const made = m_driver.buildCell(cellClass, pathClass, pathId);
        auto* const cell = dynamic_cast<CPathedCell*>(made);
        if (made) {
            m_cells.emplace_back(made->asPotContents());
        }
        return cell;
    }
    CPathedCell* cellAt(int column, int row) {
        IPot* const pot = m_driver.getBoard()->getPot(column, row);
        return pot ? dynamic_cast<CPathedCell*>(pot->getContents()) : nullptr;
    }
    // The centre of a pot in board coordinates.
    engine::Vector2<float> centreOf(int column, int row) {
        return m_driver.getBoard()->getPot(column, row)->asObject()->getPosition();
    }
    // Frames of 1/60 s for the given time.
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            m_driver.frame(1.0f / 60.0f);
        }
    }

    // The fixture's pictures, decoded once for every test.
    static const std::map<std::string, engine::Ref<dxdriver::EngineSurface>>& pictures() {
        static const auto decoded = [] {
            std::map<std::string, engine::Ref<dxdriver::EngineSurface>> made;
            for (const auto& entry : std::filesystem::directory_iterator(std::string(kRoot) + "/art")) {
                made["art/" + entry.path().filename().string()] = testsupport::loadPng(entry.path().string());
            }
            return made;
        }();
        return decoded;
    }

    engine::Ref<DataSet> m_set{new DataSet("board", 0)};
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameMgr m_manager;
    testsupport::BoardDriver m_driver;
    std::vector<engine::Ref<IPotContents>> m_cells;
};

} // namespace gametest

// A theme of solid pictures and a twelve-frame dial animation, with the fixture cell classes read through the
// data system: what the cell picture tests and the board sandbox draw with.
#pragma once

#include "data/DataSet.h"
#include "data/classes/CellClass.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TheoraWriter.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/tools/ThemeFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gametest {

class TesterCellFixture : public toolstest::ThemeFixture {
protected:
    TesterCellFixture() {
        addPicture("cell_base.png", 36, 36, 0xff506070u);
        addPicture("cell_glint.png", 12, 4, 0xffffe040u);
        addPicture("cell_arrow.png", 4, 28, 0xff40a0ffu);
        addPicture("cell_spoke.png", 20, 4, 0xffff4040u);
        addPicture("cell_coin.png", 10, 10, 0xffffc000u);
        addPicture("cell_ring.png", 10, 10, 0xff40ff80u);
        addPicture("cell_other.png", 30, 30, 0xff30a050u);
        addPicture("cell_done.png", 34, 34, 0xffe0c040u);
        std::string images;
        for (const char* name : {"cell_base", "cell_glint", "cell_arrow", "cell_spoke", "cell_coin", "cell_ring",
                                 "cell_other", "cell_done"}) {
            images += std::string("<image name=\"") + name + "\" fullPath=\"" + name + ".png\"/>";
        }
        // Twelve frames, each a shade lighter, so the frame shown tells the angle apart.
        std::vector<testsupport::YuvFrame> frames;
        for (int i = 0; i < 12; ++i) {
            frames.push_back(testsupport::flatFrame(16, 16, static_cast<uint8_t>(20 + i * 20), 128, 128));
        }
        m_engine.addFile("anim/dial.tfr", testsupport::writeTheoraFile(frames));
        m_engine.addFile("anim/dial.xml", "<animations fileName='anim/dial.tfr'>"
                                          "<animation name='turn' startFrame='0' endFrame='11' frameRate='8'/>"
                                          "</animations>");
        images += "<animdata name=\"dial\" fullPath=\"anim/dial.xml\" pivot=\"center\"/>";
        loadTheme(*m_theme, "themes/cell.xml", "<theme>" + images + "</theme>");
        m_engine.addFile("cell.xml", testsupport::readFile(QUILLAMOOR_FIXTURES "/game/cell.xml"));
        EXPECT_EQ(datatest::readDataFile("cell.xml", m_set.get()), "");
        m_class = cellClass("tester");
    }

    // The fixture's cell class of that (lower-case) name; null when there is none.
    CellClass* cellClass(const std::string& name) {
        return dynamic_cast<CellClass*>(m_set->findItem("cellclass / " + name));
    }

    engine::Ref<DataSet> m_set{new DataSet("test", 0)};
    CellClass* m_class = nullptr;
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    testsupport::FakeGameAppServices m_services;
};

} // namespace gametest

// Path segments on a hexagonal grid of stand-in cells: the path and path image classes read through the data
// system from an inline data file, a theme of solid endpoint pictures, and the fake level and game manager that
// segments and endpoint images report to.
#pragma once

#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/PathId.h"
#include "data/classes/BoardClasses.h"
#include "engine/Ref.h"
#include "game/board/BoardFactories.h"
#include "game/board/ICellPathSegment.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakePathHost.h"
#include "tests/tools/ThemeFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

// Six endpoint pictures and connections for every side of a class.
inline std::string allSides(const std::string& endpoint, const std::string& connection) {
    std::string sides;
    for (int d = 0; d < 6; ++d) {
        sides += "<endpoint direction='" + std::to_string(d) + "' image='" + endpoint + "'/>";
        if (!connection.empty()) {
            sides += "<connection direction='" + std::to_string(d) + "' image='" + connection + "'/>";
        }
    }
    return sides;
}

// "plain" is every segment's own class; "preview" (red, rank 1) and "preview2" (blue, rank 2) are what
// energizers spread. Energizers of rank 1 and 2, a normal class raised to rank 2, and a combo junction.
inline std::string pathClasses() {
    return "<pathimageclass name='plain' overlaypriority='0' clashfx='clash'>" + allSides("end", "link") +
           "</pathimageclass>"
           "<pathimageclass name='preview' overlaypriority='10' energizecolour='red' energizerank='1' "
           "clashfx='clash'>" +
           allSides("end_red", "link_red") +
           "</pathimageclass>"
           "<pathimageclass name='preview2' overlaypriority='10' energizecolour='blue' energizerank='2' "
           "clashfx='clash'>" +
           allSides("end_blue", "link_blue") +
           "</pathimageclass>"
           "<pathclass name='normal' type='normal' pathimageclass='plain'/>"
           "<pathclass name='ranked' type='normal' pathimageclass='plain' constenergizerank='2'/>"
           "<pathclass name='energizer' type='energizer' pathimageclass='plain' energizingpathimageclass='preview' "
           "constenergizerank='1'/>"
           "<pathclass name='strong' type='energizer' pathimageclass='plain' energizingpathimageclass='preview2' "
           "constenergizerank='2'/>"
           "<pathclass name='combo' type='combo' pathimageclass='plain'/>";
}

class PathFixture : public toolstest::ThemeFixture {
protected:
    explicit PathFixture(const std::string& extraItems = std::string()) {
        std::string images;
        const char* const names[] = {"end", "end_red", "end_blue", "link", "link_red", "link_blue", "only0"};
        uint32_t shade = 0xff203040u;
        for (const char* name : names) {
            addPicture(std::string(name) + ".png", 6, 6, shade);
            shade += 0x00101010u;
            images += std::string("<image name='") + name + "' fullPath='" + name + ".png'/>";
        }
        loadTheme(*m_theme, "themes/paths.xml", "<theme>" + images + "</theme>");
        m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
        m_engine.addFile("paths.xml", "<velmarisdata>" + pathClasses() + extraItems + "</velmarisdata>");
        EXPECT_EQ(datatest::readDataFile("paths.xml", m_set.get()), "");
        DataAccess::instance()->pushDataSet(m_set.get(), "");
        registerBoardFactories();
        m_manager.currentLevel = &m_level;
    }
    ~PathFixture() override {
        m_hosts.clear();
        DataAccess::resetInstance();
    }

    // columns x rows hosts wired as the board wires its pots: odd columns half a place lower.
    void makeGrid(int columns, int rows) {
        m_columns = columns;
        m_rows = rows;
        m_hosts.clear();
        for (int i = 0; i < columns * rows; ++i) {
            m_hosts.push_back(std::make_unique<testsupport::FakePathHost>());
            m_hosts.back()->cell.level = &m_level;
            m_hosts.back()->cell.name = "(" + std::to_string(i / rows) + "," + std::to_string(i % rows) + ")";
        }
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const int t = (c % 2 != 0) ? r - 1 : r;
                const int places[6][2] = {{c, r + 1}, {c + 1, t + 1}, {c + 1, t},
                                          {c, r - 1}, {c - 1, t},     {c - 1, t + 1}};
                for (int d = 0; d < 6; ++d) {
                    host(c, r).neighbours[d] = find(places[d][0], places[d][1]);
                }
            }
        }
    }
    testsupport::FakePathHost* find(int c, int r) {
        if (c < 0 || r < 0 || c >= m_columns || r >= m_rows) {
            return nullptr;
        }
        return m_hosts[static_cast<size_t>(c * m_rows + r)].get();
    }
    testsupport::FakePathHost& host(int c, int r) { return *find(c, r); }

    // A new segment of the path class, carried by the host (c, r) with that shape, active when asked.
    ICellPathSegment* give(int c, int r, const std::string& pathClass, const std::string& digits, bool active = true) {
        ICellPathSegment* const made = instantiate<ICellPathSegment, PathClass>(pathClass, nullptr);
        EXPECT_NE(made, nullptr) << pathClass;
        if (!made) {
            return nullptr;
        }
        host(c, r).carry(made, PathId(digits));
        made->setActive(active);
        return made;
    }
    ICellPathSegment* segment(int c, int r) { return host(c, r).segment.get(); }

    // One frame of every segment.
    void updateAll(float dt = 1.0f / 60.0f) {
        for (const auto& h : m_hosts) {
            if (h->segment) {
                h->segment->update(dt);
            }
        }
    }

    engine::Ref<DataSet> m_set{new DataSet("paths", 0)};
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameLevel m_level;
    testsupport::FakeGameMgr m_manager;
    std::vector<std::unique_ptr<testsupport::FakePathHost>> m_hosts;
    int m_columns = 0;
    int m_rows = 0;
};

} // namespace gametest

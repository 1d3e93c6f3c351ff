// What becomes of a screen whose layout did not load: a required one stops the program with a report naming where
// the layout was named and the file (a fault of the parse had its own report); an optional one is left out with a
// line in the log; a loaded one goes on.
#include "tools/LayoutSource.h"

#include "engine/Exception.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/ScreenLayout.h"

#include <gmock/gmock.h>
#include <string>

namespace toolstest {
namespace {

class LayoutSourceTest : public LayoutFixture {};

TEST_F(LayoutSourceTest, ARequiredLayoutStopsTheProgramAndAnOptionalOneIsLeftOut) {
    addLayout("layouts/good.xml", "<rect name=\"box\"/>");
    addLayout("layouts/broken.xml", std::string("<text name=\"t\" string") + '\0' + "zz=\"a\"/>");
    const LayoutSource required = LayoutSource::key("GAME", "std", "ingamemenulayout");
    const LayoutSource fixed = LayoutSource::screen("CHAPTER", "meadowford", "askcontinue");
    struct Case {
        const char* file;
        LayoutSource source;
        bool loaded;
        // What the report says, or the log's line; empty for neither.
        std::string report;
        std::string logged;
    };
    const Case cases[] = {
        {"layouts/good.xml", required, true, "", ""},
        {"layouts/good.xml", required.optional(), true, "", ""},
        {"layouts/gone.xml", required, false,
         R"(GAME "std", KEY "ingamemenulayout": COULD NOT LOAD THE LAYOUT "layouts/gone.xml")", ""},
        {"layouts/gone.xml", fixed, false,
         R"(CHAPTER "meadowford", SCREEN "askcontinue": COULD NOT LOAD THE LAYOUT "layouts/gone.xml")", ""},
        {"layouts/broken.xml", required, false,
         R"(GAME "std", KEY "ingamemenulayout": COULD NOT LOAD THE LAYOUT "layouts/broken.xml")", ""},
        {"layouts/gone.xml", required.optional(), false, "",
         R"(GAME "std", KEY "ingamemenulayout": the layout "layouts/gone.xml" could not be loaded; the screen is )"
         "left out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.source.isOptional() ? " optional" : ""));
        m_engine.log.clear();
        const engine::Ref<ScreenLayout> layout(new ScreenLayout(c.file, nullptr));
        std::string report;
        bool answer = false;
        try {
            answer = checkLayout(*layout, c.source, c.file);
        } catch (const engine::Exception& e) {
            report = e.what();
        }
        EXPECT_EQ(answer, c.loaded);
        if (c.report.empty()) {
            EXPECT_EQ(report, "");
        } else {
            EXPECT_THAT(report, testing::HasSubstr(c.report));
            // The parse's fault had its own report: this one does not say it again.
            EXPECT_THAT(report, testing::Not(testing::HasSubstr("NUL")));
        }
        if (!c.logged.empty()) {
            EXPECT_THAT(m_engine.log, testing::HasSubstr(c.logged));
        }
    }
}

} // namespace
} // namespace toolstest

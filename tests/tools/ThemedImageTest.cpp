// Themed images: surfaces by name from the application's theme, hidden for an empty name; and the
// theme each data set carries.
#include "tools/ThemedImage.h"

#include "data/DataSet.h"
#include "engine/Component.h"
#include "engine/Surface.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/tools/ThemeFixture.h"
#include "tools/VelmarisTheme.h"

#include <gmock/gmock.h>

namespace toolstest {
namespace {

using testing::HasSubstr;

class ThemedImageTest : public ThemeFixture {
protected:
    ThemedImageTest() {
        addPicture("a.png", 4, 6, 0xff000000u);
        loadTheme(*m_theme, "themes/t.xml", R"(<theme><image name="Pic" fullPath="a.png" pivot="upperleft"/></theme>)");
    }
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
};

TEST_F(ThemedImageTest, EmptyNameIsHiddenWithoutSurface) {
    const engine::Ref<ThemedImage> image(new ThemedImage(""));
    EXPECT_EQ(image->getSurface(), nullptr);
    EXPECT_TRUE(image->suppressedFlags & engine::kFlagVisible);
    EXPECT_EQ(m_app.themeRequests, 0);
    EXPECT_EQ(image->getClassName(), "Image");
}

TEST_F(ThemedImageTest, SameNameSharesOneSurfaceAndCentringReachesBoth) {
    const engine::Ref<ThemedImage> first(new ThemedImage("pic"));
    ASSERT_NE(first->getSurface(), nullptr);
    EXPECT_EQ(first->getSurface()->getOrigin()[0], 0.0f);
    EXPECT_EQ(first->getName(), "a.png");
    const engine::Ref<ThemedImage> second(new ThemedImage("PIC", true));
    EXPECT_EQ(second->getSurface(), first->getSurface());
    EXPECT_EQ(first->getSurface()->getOrigin()[0], 2.0f);
    EXPECT_EQ(first->getSurface()->getOrigin()[1], 3.0f);
    EXPECT_FALSE(second->suppressedFlags & engine::kFlagVisible);
}

TEST_F(ThemedImageTest, UnknownNameIsFatalNamingNameAndTheme) {
    EXPECT_THAT(errorOf([] { ThemedImage image("nowhere"); }),
                HasSubstr("COULDN'T LOAD SURFACE \"nowhere\" IN THEME \"themes/t.xml\""));
    m_app.theme = nullptr;
    EXPECT_THAT(errorOf([] { ThemedImage image("pic"); }), HasSubstr("COULDN'T LOAD SURFACE \"pic\""));
}

} // namespace
} // namespace toolstest

namespace toolstest {
namespace {

// The theme every data set carries: made by the registered factory, chained like the sets (colours too), read
// through the loading job's interface, and reported when a reporting set goes.
TEST_F(ThemeFixture, DataSetsCarryChainedThemes) {
    VelmarisTheme::registerThemeFactory();
    struct Unregister {
        ~Unregister() { DataSet::setThemeFactory(nullptr); }
    } unregister;
    addPicture("a.png", 2, 2, 0xff000000u);
    m_engine.addFile("themes/root.xml",
                     R"(<theme><image name="a" fullPath="a.png"/><image name="b" fullPath="a.png"/>
                        <color name="ink" value="52,40,58"/></theme>)");
    const engine::Ref<DataSet> root(new DataSet("root", 1));
    const engine::Ref<DataSet> child(new DataSet("child", 0));
    child->setParent(root.get());
    root->getTheme()->load("themes/root.xml");
    Theme* const rootTheme = VelmarisTheme::fromDataSetTheme(root->getTheme());
    Theme* const childTheme = VelmarisTheme::fromDataSetTheme(child->getTheme());
    ASSERT_NE(childTheme, nullptr);
    EXPECT_EQ(childTheme->getParent(), rootTheme);
    EXPECT_EQ(childTheme->getSurface("a", false), rootTheme->getSurface("a", false));
    // A set of no theme file of its own (a level's private set) still gives the palette to the screens built on it.
    EXPECT_FLOAT_EQ(childTheme->getColor("ink").g, 40.0f / 255.0f);
    child->setParent(nullptr);
    EXPECT_EQ(childTheme->getParent(), nullptr);
    EXPECT_EQ(usageOf(*rootTheme), "Surface: b\n");
}

} // namespace
} // namespace toolstest

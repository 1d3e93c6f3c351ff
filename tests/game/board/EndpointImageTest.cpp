// Endpoint images: the order of their layers, the connection picture shared with a linked partner, relinking, and
// the clash between linked endpoints of different ranks with its effect following the level's fade.
#include "engine/Component.h"
#include "game/board/PathEndpointImage.h"
#include "tests/game/board/PathFixture.h"
#include "tools/ThemedImage.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string sideImages(const std::string& image) {
    std::string sides;
    for (int d = 0; d < 6; ++d) {
        sides += "<endpoint direction='" + std::to_string(d) + "' image='" + image + "'/>";
    }
    return sides;
}

// Two classes of one priority; a class whose connection picture is for side 0 only; one without connections;
// a segment class of rank 3.
const std::string kImageClasses =
    "<pathimageclass name='first' overlaypriority='5'>" + sideImages("end_red") + "</pathimageclass>" +
    "<pathimageclass name='second' overlaypriority='5'>" + sideImages("end_blue") + "</pathimageclass>" +
    "<pathimageclass name='up' overlaypriority='1'>" + sideImages("end") +
    "<connection direction='0' image='only0'/></pathimageclass>" + "<pathimageclass name='bare' overlaypriority='1'>" +
    sideImages("end") + "</pathimageclass>" +
    "<pathclass name='rank3' type='normal' pathimageclass='plain' constenergizerank='3'/>";

class EndpointImageTest : public gametest::PathFixture {
protected:
    EndpointImageTest() : PathFixture(kImageClasses) {}

    static engine::Component* topPicture(PathEndpointImage& image) {
        return image.getLayers().empty() ? nullptr : image.getLayers().back()->picture.get();
    }
};

TEST_F(EndpointImageTest, LayersStackByPriorityAndTheLaterOfEqualOnesShows) {
    engine::Ref<PathEndpointImage> image(new PathEndpointImage(Direction::fromIndex(2)));
    image->addImageClass("first");
    image->addImageClass("first");
    EXPECT_EQ(image->getLayers().size(), 1u);
    image->addImageClass("plain");
    image->addImageClass("second");
    ASSERT_EQ(image->getLayers().size(), 3u);
    EXPECT_EQ(image->getTopClass()->name, "second");
    EXPECT_EQ(image->getShownPicture(), topPicture(*image));
    image->removeImageClass("second");
    EXPECT_EQ(image->getTopClass()->name, "first");
    EXPECT_EQ(image->getShownPicture(), topPicture(*image));
    image->removeImageClass("first");
    EXPECT_FALSE(image->hasImageClass("first"));
    EXPECT_EQ(image->getTopClass()->name, "plain");
}

// Side 3 below, side 0 above: a class with a connection picture for side 0 only.
TEST_F(EndpointImageTest, TheEndpointThatHasTheConnectionPictureDrawsIt) {
    engine::Ref<PathEndpointImage> lower(new PathEndpointImage(Direction::fromIndex(0)));
    engine::Ref<PathEndpointImage> upper(new PathEndpointImage(Direction::fromIndex(3)));
    upper->addImageClass("up");
    lower->addImageClass("up");
    upper->linkTo(lower.get());
    EXPECT_EQ(lower->getPartner(), upper.get());
    EXPECT_TRUE(lower->isShowingConnection());
    EXPECT_TRUE(upper->isShowingConnection());
    EXPECT_EQ(upper->getShownPicture(), nullptr);
    ASSERT_NE(lower->getShownPicture(), nullptr);
    EXPECT_NE(lower->getShownPicture(), topPicture(*lower));
    // Unlinked, each shows its own picture again.
    upper->linkTo(nullptr);
    EXPECT_FALSE(lower->isShowingConnection());
    EXPECT_EQ(upper->getShownPicture(), topPicture(*upper));
    EXPECT_EQ(lower->getShownPicture(), topPicture(*lower));

    engine::Ref<PathEndpointImage> a(new PathEndpointImage(Direction::fromIndex(0)));
    engine::Ref<PathEndpointImage> b(new PathEndpointImage(Direction::fromIndex(3)));
    a->addImageClass("bare");
    b->addImageClass("bare");
    a->linkTo(b.get());
    EXPECT_EQ(a->getShownPicture(), topPicture(*a));
    EXPECT_EQ(b->getShownPicture(), topPicture(*b));
}

TEST_F(EndpointImageTest, LinkingToAnotherPartnerLetsTheFirstGo) {
    engine::Ref<PathEndpointImage> a(new PathEndpointImage(Direction::fromIndex(0)));
    engine::Ref<PathEndpointImage> b(new PathEndpointImage(Direction::fromIndex(3)));
    engine::Ref<PathEndpointImage> c(new PathEndpointImage(Direction::fromIndex(3)));
    for (auto* image : {a.get(), b.get(), c.get()}) {
        image->addImageClass("up");
    }
    a->linkTo(b.get());
    EXPECT_TRUE(b->isShowingConnection());
    a->linkTo(c.get());
    EXPECT_EQ(b->getPartner(), nullptr);
    EXPECT_FALSE(b->isShowingConnection());
    EXPECT_EQ(b->getShownPicture(), topPicture(*b));
    EXPECT_EQ(c->getPartner(), a.get());
    // A destroyed image leaves its partner unlinked.
    c = nullptr;
    EXPECT_EQ(a->getPartner(), nullptr);
}

// A rank-2 segment below a rank-3 one, linked across the shared side.
TEST_F(EndpointImageTest, LinkedEndpointsOfDifferentRanksClashWhileTheLevelIsShown) {
    makeGrid(1, 2);
    ICellPathSegment* const lower = give(0, 0, "ranked", "0");
    ICellPathSegment* const upper = give(0, 1, "rank3", "3");
    updateAll();
    PathEndpointImage* const image = lower->getEndpoint(Direction::fromIndex(0));
    ASSERT_EQ(image->getPartner(), upper->getEndpoint(Direction::fromIndex(3)));
    EXPECT_TRUE(image->isClashing());
    EXPECT_EQ(host(0, 0).cell.clash, std::make_pair(true, true));
    EXPECT_EQ(host(0, 1).cell.clash, std::make_pair(true, false));
    ASSERT_NE(image->getClashEffect(), nullptr);
    // Each of the two clashing endpoints shows one.
    EXPECT_EQ(m_services.shownEffects, (std::vector<std::string>{"clash", "clash"}));
    // The level fading out takes the effect away; its next frame at full fade brings one back.
    m_level.fadeLevel = 0.5f;
    m_level.fadeSignal.emit(&m_level, 0.5f);
    EXPECT_EQ(image->getClashEffect(), nullptr);
    m_level.fadeLevel = 1.0f;
    updateAll();
    EXPECT_NE(image->getClashEffect(), nullptr);
    // Unlinked, the clash and its effect end.
    upper->setActive(false);
    updateAll();
    EXPECT_FALSE(image->isClashing());
    EXPECT_EQ(image->getClashEffect(), nullptr);
    EXPECT_EQ(host(0, 0).cell.clash, std::make_pair(false, false));
}

} // namespace

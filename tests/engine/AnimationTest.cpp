// Frame animation: the frame and animation lists of animation data and its file, an animated image
// playing once, back and forth and in a loop with its stopped signal, and the numbered-frame
// selector stepping over its range.
#include "engine/AnimImage.h"
#include "engine/AnimatedImage.h"
#include "engine/AnimationData.h"
#include "engine/Container.h"
#include "engine/Exception.h"
#include "engine/UpdateContext.h"
#include "tests/support/MemorySurface.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TheoraWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::AnimatedImage;
using engine::AnimationData;
using engine::Ref;

// A surface whose centre anchor moves its origin, as the engine's surfaces do.
class AnchoredSurface : public testsupport::MemorySurface {
public:
    using MemorySurface::MemorySurface;
    // Anchor 1 moves the origin to the centre. A 10 × 8 frame gets origin (5, 4) and a 6 × 6 one
    // gets (3, 3), which the tests read back.
    void setAnchor(int anchor) override {
        setOrigin(anchor == 1 ? getWidth() / 2.0f : 0.0f, anchor == 1 ? getHeight() / 2.0f : 0.0f);
    }
};

class StopRecorder : public sigslot::HasSlots {
public:
    // Keeps the animation index each stopped signal carries, in order, so tests can count stops
    // and check which animation ended.
    void onStopped(unsigned int index) { stops.push_back(index); }
    std::vector<unsigned int> stops;
};

// Four frames of 10 x 8 and one animation over them at 4 frames per second (0.25 s a frame, exact
// in binary).
Ref<AnimationData> fourFrames() {
    Ref<AnimationData> data(new AnimationData());
    for (int i = 0; i < 4; ++i) {
        data->addFrame(new AnchoredSurface(10, 8));
    }
    // The end is exclusive here: 0 to 4 covers all four frames.
    data->addAnimation("Walk", 0, 4, 4.0f);
    return data;
}

// Only dt is set; the other fields of the context keep their defaults.
void update(engine::Component& c, float dt) {
    engine::UpdateContext ctx;
    ctx.dt = dt;
    c.update(&ctx);
}

// The frames shown after each of count updates of one frame duration.
std::vector<int> framesOver(AnimatedImage& image, int count) {
    std::vector<int> frames;
    for (int i = 0; i < count; ++i) {
        update(image, 0.25f);
        frames.push_back(image.getFrame());
    }
    return frames;
}

TEST(AnimationDataTest, FramesJoinAnimationsByNameAndLeaveWithThem) {
    Ref<AnimationData> data = fourFrames();
    // Name lookup ignores case. An index with no record, including −1, gives nullptr rather than
    // failing.
    EXPECT_EQ(data->getAnimationIndex("WALK"), 0);
    EXPECT_EQ(data->getAnimationIndex("run"), -1);
    EXPECT_EQ(data->getAnimation(1), nullptr);
    EXPECT_EQ(data->getAnimation(-1), nullptr);
    EXPECT_EQ(data->getFrame(0)->getOrigin()[0], 5.0f);

    // "jump" is declared over frames 4 to 6 before those frames exist.
    data->addAnimation("jump", 4, 6, 2.0f);
    data->addFrame(new AnchoredSurface(2, 2));
    data->addFrame(new AnchoredSurface(2, 2));
    Ref<AnchoredSurface> extra(new AnchoredSurface(6, 6));
    // The frame is inserted at Walk's end, index 4, and gets the centre anchor (origin y 3). Every
    // animation starting at or after 4 moves up one, so jump goes from 4..6 to 5..7.
    data->addFrameToAnimation(extra.get(), "Walk", 0.0f);
    EXPECT_EQ(data->getFrame(4), extra.get());
    EXPECT_EQ(extra->getOrigin()[1], 3.0f);
    EXPECT_EQ(data->getAnimation(0)->endFrame, 5);
    EXPECT_EQ(data->getAnimation(1)->startFrame, 5);
    EXPECT_EQ(data->getAnimation(1)->endFrame, 7);

    // A name no animation has: a one-frame animation at 30 frames per second.
    data->addFrameToAnimation(new AnchoredSurface(2, 2), "blink", 0.0f);
    const AnimationData::Animation* blink = data->getAnimation(data->getAnimationIndex("blink"));
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->startFrame, 7);
    EXPECT_EQ(blink->endFrame, 8);
    EXPECT_FLOAT_EQ(blink->frameDuration, 1.0f / 30.0f);

    // Walk covered frames 0 to 5 after the insert, so 8 − 5 = 3 frames remain. The later
    // animations move down by 5: jump to 0 and blink to 2. extra's count back at 1 shows the data
    // let go of its reference.
    data->removeAnimation("WALK");
    EXPECT_EQ(data->getFrameCount(), 3);
    EXPECT_EQ(data->getAnimationIndex("jump"), 0);
    EXPECT_EQ(data->getAnimationIndex("blink"), 1);
    EXPECT_EQ(data->getAnimation(0)->startFrame, 0);
    EXPECT_EQ(data->getAnimation(1)->startFrame, 2);
    EXPECT_EQ(extra->getRefCount(), 1);
}

// The <other/> element is skipped, so only two animations load. "Idle" is stored as "idle". The
// inclusive end 3 becomes the exclusive 4, and 12 frames per second becomes a duration of 1/12 s.
TEST(AnimationDataTest, FileGivesInclusiveRangesAndRefusesNegativeOrNonFiniteRates) {
    testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    engine.addFile("anim/hero.xml", "<animations>\n"
                                    "  <animation name='Idle' startFrame='0' endFrame='3' frameRate='12'/>\n"
                                    "  <animation name='pose' startFrame='4' endFrame='4'/>\n"
                                    "  <other/>\n"
                                    "</animations>");
    Ref<AnimationData> data(new AnimationData());
    ASSERT_TRUE(data->load("anim/hero.xml"));
    ASSERT_EQ(data->getAnimationCount(), 2);
    EXPECT_EQ(data->getAnimation(0)->name, "idle");
    EXPECT_EQ(data->getAnimation(0)->endFrame, 4);
    EXPECT_FLOAT_EQ(data->getAnimation(0)->frameDuration, 1.0f / 12.0f);
    // No rate: the animation stays on its first frame.
    EXPECT_TRUE(std::isinf(data->getAnimation(1)->frameDuration));
    EXPECT_FALSE(data->load("anim/missing.xml"));

    // A rate that is no finite number is refused as a negative one is, not taken for a frame that never moves on.
    for (const char* bad : {"<animation name='fall' endFrame='2' frameRate='-5'/>",
                            "<animation name='fall' endFrame='2' frameRate='inf'/>",
                            "<animation name='fall' endFrame='2' frameRate=' NaN'/>",
                            "<animation name='fall' endFrame='2' frameRate='+Infinity'/>",
                            "<animation name='fall' endFrame='2' frameRate='1e39'/>",
                            "<animation name='fall' startFrame='-2' endFrame='2' frameRate='5'/>",
                            "<animation name='fall' startFrame='3' endFrame='2' frameRate='5'/>"}) {
        engine.addFile("anim/bad.xml", std::string("<animations>\n") + bad + "\n</animations>");
        Ref<AnimationData> refused(new AnimationData());
        try {
            refused->load("anim/bad.xml");
            ADD_FAILURE() << bad;
        } catch (const engine::Exception& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("ANIMATION \"fall\""), std::string::npos) << text;
            EXPECT_NE(text.find("near line 2"), std::string::npos) << text;
            EXPECT_NE(text.find("XML File: anim/bad.xml"), std::string::npos) << text;
        }
    }
}

// Animations listed out of frame order are shifted by frame position, not list position. Adding to
// "early" inserts at 2: early becomes 0..3, mid 3..5, late 5..7. Adding to "mid" inserts at 5: mid
// becomes 3..6 and late 6..8.
TEST(AnimationDataTest, AddedFramesMoveTheAnimationsAfterThemWhateverTheirListOrder) {
    Ref<AnimationData> data(new AnimationData());
    for (int i = 0; i < 6; ++i) {
        data->addFrame(new AnchoredSurface(2, 2));
    }
    data->addAnimation("late", 4, 6, 4.0f);
    data->addAnimation("early", 0, 2, 4.0f);
    data->addAnimation("mid", 2, 4, 4.0f);
    Ref<AnchoredSurface> first(new AnchoredSurface(2, 2));
    Ref<AnchoredSurface> second(new AnchoredSurface(2, 2));
    data->addFrameToAnimation(first.get(), "early", 0.0f);
    data->addFrameToAnimation(second.get(), "mid", 0.0f);
    EXPECT_EQ(data->getFrame(2), first.get());
    EXPECT_EQ(data->getFrame(5), second.get());

    struct Range {
        const char* name;
        int start;
        int end;
    };
    for (const Range& r : {Range{"early", 0, 3}, Range{"mid", 3, 6}, Range{"late", 6, 8}}) {
        const AnimationData::Animation* a = data->getAnimation(data->getAnimationIndex(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->startFrame, r.start) << r.name;
        EXPECT_EQ(a->endFrame, r.end) << r.name;
    }
}

TEST(AnimationDataTest, AnimationsPastTheFramesOfTheirFileAreRefused) {
    testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    // A four-frame video file that the XML's fileName points at.
    std::vector<testsupport::YuvFrame> frames(4, testsupport::flatFrame(16, 16, 80, 128, 128));
    engine.addFile("anim/four.tfr", testsupport::writeTheoraFile(frames));
    struct FileCase {
        const char* animation;
        const char* error; // empty: loads
    };
    const FileCase cases[] = {
        {"<animation name='Run' startFrame='1' endFrame='3' frameRate='8'/>", ""},
        {"<animation name='Run' startFrame='2' endFrame='4' frameRate='8'/>",
         "ANIMATION \"run\" ENDS AT FRAME 4, BUT THEORA FILE \"anim/four.tfr\" HOLDS ONLY 4 FRAMES"},
        {"<animation name='Run' startFrame='9' endFrame='9' frameRate='8'/>",
         "ANIMATION \"run\" ENDS AT FRAME 9, BUT THEORA FILE \"anim/four.tfr\" HOLDS ONLY 4 FRAMES"},
    };
    for (const FileCase& c : cases) {
        engine.addFile("anim/run.xml",
                       std::string("<animations fileName='anim/four.tfr'>\n") + c.animation + "\n</animations>");
        Ref<AnimationData> data(new AnimationData());
        std::string error;
        try {
            EXPECT_TRUE(data->load("anim/run.xml"));
        } catch (const engine::Exception& e) {
            error = e.what();
        }
        // An empty expected error marks a case that must load. The inclusive range 1..3 leaves the
        // data holding 3 frames.
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.animation;
            EXPECT_EQ(data->getFrameCount(), 3);
            continue;
        }
        // For endFrame 4 the exclusive end is 5, one past the file's four frames. The message
        // still quotes the inclusive end as written.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find("XML File: anim/run.xml"), std::string::npos) << error;
    }
}

class AnimatedImageTest : public testing::Test {
protected:
    // The image plays animation 0 from frame 0. idle has no animation data. Both sit in parent so
    // the tests can read the parent's subtree flags.
    AnimatedImageTest() {
        image->setAnimationData(data.get());
        image->setAnimation(0, 0);
        image->stoppedSignal.connect(&recorder, &StopRecorder::onStopped);
        parent->addChild(image.get());
        parent->addChild(idle.get());
    }

    Ref<AnimationData> data = fourFrames();
    Ref<AnimatedImage> image{new AnimatedImage()};
    Ref<engine::Container> parent{new engine::Container()};
    Ref<AnimatedImage> idle{new AnimatedImage()};
    StopRecorder recorder;
};

TEST_F(AnimatedImageTest, EndModesStopTurnOrWrap) {
    EXPECT_EQ(image->getName(), "AnimatedImage");
    image->endMode = AnimatedImage::kEndShuttle;
    image->play();
    // Shuttle turns at each end without showing the end frame twice: 3 is followed by 2, and 0 by
    // 1.
    EXPECT_EQ(framesOver(*image, 9), (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2}));

    image->endMode = AnimatedImage::kEndLoop;
    image->setAnimation(0, 2);
    image->setDirection(1);
    // Looping forward from 2 wraps 3 to 0. After the direction flips, it steps 2, 1, 0 and wraps
    // to 3. Neither mode raises the stopped signal.
    EXPECT_EQ(framesOver(*image, 5), (std::vector<int>{2, 3, 0, 1, 2}));
    image->setDirection(-1);
    EXPECT_EQ(framesOver(*image, 4), (std::vector<int>{1, 0, 3, 2}));
    EXPECT_TRUE(recorder.stops.empty());
}

TEST_F(AnimatedImageTest, OnceModeStopsAtTheEndWithItsSignalAndClearsTheUpdateFlags) {
    image->play();
    // Playing sets the needs-update flag, which shows in the parent's subtree flags.
    EXPECT_TRUE(parent->getSubtreeFlags() & engine::kFlagNeedsUpdate);
    EXPECT_EQ(framesOver(*image, 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(image->isPlaying());
    // The fifth step would pass frame 3. The image stays on 3 and signals once with animation
    // index 0. It clears its own needs-update flag and the parent's subtree one.
    update(*image, 0.25f);
    EXPECT_EQ(recorder.stops, (std::vector<unsigned int>{0}));
    EXPECT_TRUE(image->isFinished());
    EXPECT_TRUE(image->isStopped());
    EXPECT_EQ(image->getFrame(), 3);
    EXPECT_FALSE(image->getOwnFlags() & engine::kFlagNeedsUpdate);
    EXPECT_FALSE(parent->getSubtreeFlags() & engine::kFlagNeedsUpdate);
    // Stopped, it stays put and does not signal again.
    update(*image, 1.0f);
    EXPECT_EQ(recorder.stops.size(), 1u);
    EXPECT_EQ(image->getFrame(), 3);

    // Backwards from the first frame, once: stopped at once.
    image->setDirection(-1);
    image->setAnimation(0, 0);
    // Running backwards from frame 0 has nowhere to go, so the first update stops it and signals a
    // second time.
    update(*image, 0.5f);
    EXPECT_EQ(recorder.stops.size(), 2u);
}

TEST_F(AnimatedImageTest, SpeedAndLongUpdatesStepSeveralFramesInOneUpdate) {
    // reset on a fresh image raises the stopped signal once and zeroes the frame timer.
    image->reset();
    EXPECT_EQ(recorder.stops.size(), 1u);
    EXPECT_EQ(image->getFrameTimer(), 0.0f);
    image->speed = 2.0f;
    image->play();
    // At speed 2, 0.375 s counts as 0.75 s, three 0.25 s durations, so one update moves from frame
    // 0 to frame 3.
    update(*image, 0.375f); // three frame durations at double speed
    EXPECT_EQ(image->getFrame(), 3);
    EXPECT_EQ(image->getAnimationFrame(), 3);
    EXPECT_EQ(image->getAnimationLength(), 4);

    // A rate no frame clock can follow: the steps of one update are bounded, the frame stays valid.
    data->addAnimation("blur", 0, 4, 1.0e30f);
    image->endMode = AnimatedImage::kEndLoop;
    image->setAnimation(1, 0);
    update(*image, 0.33f);
    EXPECT_GE(image->getFrame(), 0);
    EXPECT_LT(image->getFrame(), 4);
    EXPECT_TRUE(std::isfinite(image->getFrameTimer()));
}

TEST_F(AnimatedImageTest, OddAnimationsKeepTheirFrameOrStopInsteadOfFailing) {
    data->addAnimation("still", 2, 3, 4.0f);
    image->endMode = AnimatedImage::kEndShuttle;
    image->setAnimation(1, 0);
    image->play();
    // "still" spans only frame 2, so shuttle has nowhere to turn and keeps showing 2.
    EXPECT_EQ(framesOver(*image, 3), (std::vector<int>{2, 2, 2}));

    // An index without a record leaves the frame; the next step stops the image.
    image->setAnimation(7, 0);
    EXPECT_EQ(image->getAnimationIndex(), 7);
    EXPECT_EQ(image->getFrame(), 2);
    EXPECT_EQ(image->getAnimationLength(), 0);
    update(*image, 0.3f);
    EXPECT_EQ(recorder.stops, (std::vector<unsigned int>{7}));

    // A direction of 0 from the layout ("animdir" "stop") counts as started: finished at once.
    Ref<AnimatedImage> fresh(new AnimatedImage());
    EXPECT_FALSE(fresh->isFinished());
    fresh->setDirection(0);
    EXPECT_TRUE(fresh->isFinished());
}

TEST_F(AnimatedImageTest, DrawsTheShownFrameAndTakesItsBoundsFromTheFirst) {
    // Bounds come from the first frame, 10 × 8 with origin (5, 4). Placed at (100, 50), that gives
    // (95, 46) to (105, 54).
    image->setPosition(100.0f, 50.0f);
    image->updateBounds();
    EXPECT_EQ(image->getBounds(), (engine::Rect<float>(95.0f, 46.0f, 105.0f, 54.0f)));
    image->setAnimation(0, 2);
    Ref<testsupport::RecordingDrawContext> ctx(new testsupport::RecordingDrawContext());
    parent->draw(ctx.get());
    // Past the frame list (a large offset): nothing to draw, and no failure.
    image->setAnimation(0, 40);
    parent->draw(ctx.get());
    // Over both draws only one image is recorded: frame 2 from the first draw, and nothing for
    // offset 40.
    ASSERT_EQ(ctx->images().size(), 1u);
    EXPECT_EQ(ctx->images()[0]->surface, data->getFrame(2));

    // With no animation data, the bounds stay an empty rectangle.
    idle->updateBounds();
    EXPECT_EQ(idle->getBounds(), (engine::Rect<float>()));
}

class AnimImageTest : public testing::Test {
protected:
    // Loose files let the engine read the files added with addFile.
    AnimImageTest() { engine.setLooseFiles(true); }

    // The index of the child the selector shows, or -1 when it shows none.
    static int shown(engine::AnimImage& anim) { return anim.getCurrentChild() ? anim.getCurrent() : -1; }

    // Registers spark1.png to spark5.png at 16 × 12 and loads the "fx/spark" series from number 1.
    // The null extension leaves the choice to the first frame found.
    Ref<engine::AnimImage> fiveFrames() {
        for (int n = 1; n <= 5; ++n) {
            const std::string name = "fx/spark" + std::to_string(n) + ".png";
            engine.addFile(name, "png");
            engine.addImage(name, 16, 12);
        }
        Ref<engine::AnimImage> anim(new engine::AnimImage());
        anim->loadFrames("fx/spark", nullptr, 1);
        return anim;
    }

    testsupport::TestEngine engine;
};

TEST_F(AnimImageTest, LoadsNumberedFramesUpToTheFirstMissingOne) {
    // spark6 exists but cannot be read, so loading ends at 5 frames even though spark8 is a valid
    // image.
    engine.addFile("fx/spark6.png", "not an image"); // exists but cannot be read: the end
    engine.addFile("fx/spark8.png", "png");
    engine.addImage("fx/spark8.png", 16, 12);
    const Ref<engine::AnimImage> anim = fiveFrames();
    EXPECT_EQ(anim->getClassName(), "AnimImage");
    EXPECT_EQ(anim->getChildCount(), 5);
    EXPECT_EQ(shown(*anim), 0);
    EXPECT_EQ(anim->getFirst(), 0);
    EXPECT_EQ(anim->getLast(), 4);
    // The local bounds are those of a single 16 × 12 frame.
    EXPECT_EQ(anim->getLocalBounds(), (engine::Rect<float>(0.0f, 0.0f, 16.0f, 12.0f)));

    // The first frame as ".jpg" decides the extension.
    engine.addFile("fx/glow1.jpg", "jpg");
    engine.addImage("fx/glow1.jpg", 4, 4);
    engine.addFile("fx/glow2.png", "png");
    engine.addImage("fx/glow2.png", 4, 4);
    Ref<engine::AnimImage> jpg(new engine::AnimImage());
    // glow1.jpg sets the extension, so glow2.png is not taken and only 1 frame loads.
    EXPECT_EQ(jpg->loadFrames("fx/glow", nullptr, 1), 1);
    Ref<engine::AnimImage> none(new engine::AnimImage());
    // Nothing named fx/nothing0.png exists: no frames load and no child is shown.
    EXPECT_EQ(none->loadFrames("fx/nothing", ".png", 0), 0);
    EXPECT_EQ(shown(*none), -1);
}

TEST_F(AnimImageTest, LoopingWrapsTheRangeAndPlainPlayingStopsAtItsEnd) {
    const Ref<engine::AnimImage> anim = fiveFrames();
    anim->play();
    // At 10 frames per second, 0.55 s is 5.5 frames. The range 0..4 holds 5 frames, so the
    // position wraps to 0.5 and frame 0 is shown. Another 0.3 s reaches 3.5, which shows frame 3.
    update(*anim, 0.55f); // 5.5 frames at 10 per second over frames 0..4
    EXPECT_FLOAT_EQ(anim->getPosition(), 0.5f);
    EXPECT_EQ(shown(*anim), 0);
    update(*anim, 0.3f);
    EXPECT_EQ(anim->getFrame(), 3);
    EXPECT_EQ(shown(*anim), 3);

    // A leap over many ranges lands where stepping range by range would.
    update(*anim, 100.25f); // position 3.5 + 1002.5
    EXPECT_FLOAT_EQ(anim->getPosition(), 1.0f);

    // The range 1..3 holds three frames. Position 0 plus 0.5 frames is below 1, so it wraps up by
    // 3 to 3.5.
    anim->setRange(1, 3);
    anim->setFrame(0);
    update(*anim, 0.05f); // position 0.5, below the range: wrapped up by 3 frames
    EXPECT_FLOAT_EQ(anim->getPosition(), 3.5f);

    anim->setLooping(false);
    // setFrame clamps to the last loaded frame, 4, not to the range end. The next step, without
    // looping, stops the image on the range's last frame, 3.
    anim->setFrame(9);
    EXPECT_EQ(anim->getFrame(), 4);
    update(*anim, 0.1f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(shown(*anim), 3);

    // Ends given the wrong way round make an empty range, which must not hang a looping image.
    anim->setLooping(true);
    // A range whose ends are the wrong way round must not hang a looping image. The huge rate
    // afterwards checks that the position stays finite.
    anim->setRange(3, 2);
    anim->setFrame(1);
    anim->play();
    update(*anim, 0.05f);
    anim->setFrameRate(1.0e38f);
    update(*anim, 0.3f);
    EXPECT_TRUE(std::isfinite(anim->getPosition()));
}

} // namespace

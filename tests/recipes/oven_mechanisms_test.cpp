// The circle drop target and the timed gauge, on their own: the box-circle
// test's boundary cases, and a gauge run's timeline, staged fills and
// resets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/progress.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "recipes/common/CircleTarget.h"
#include "recipes/common/TimedProgressBar.h"
#include "support/engine_fixture.h"

using namespace eng;
using recipe::CircleTarget;
using recipe::TimedProgressBar;

TEST(CircleTargetTest, BoxAgainstCircle) {
    struct Case {
        const char* what;
        Rect box;
        bool hit;
    };
    // Circle at (100, 100), radius 50.
    const Case cases[] = {
        // Corner at (130, 140): distance exactly 50.
        {"corner exactly on the circle", {130, 140, 20, 20}, true},
        {"corner just outside", {130.1f, 140.1f, 20, 20}, false},
        {"box wholly inside", {90, 90, 10, 10}, true},
        {"circle wholly inside the box", {0, 0, 200, 200}, true},
        {"edge touching from the right", {150, 90, 10, 20}, true},
        {"edge just off to the right", {150.01f, 90, 10, 20}, false},
        // Over the circle's column (dx <= w) but the gap above exceeds r.
        {"above, within the half-width, too far", {90, 150.5f, 20, 20}, false},
        {"above, within the half-width, touching", {90, 150, 20, 20}, true},
        // Beside within the half-height (dy <= h).
        {"beside, within the half-height", {140, 60, 20, 80}, true},
        // Near the corner region: both beyond the half-extents, within r+w.
        {"diagonal, inside the square but off the circle", {136, 136, 10, 10}, false},
        {"diagonal, within the radius", {134, 134, 10, 10}, true},
        {"far away", {400, 400, 10, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CircleTarget::boxMeetsCircle(c.box, {100, 100}, 50), c.hit) << c.what;
        // The engine's own box-circle test agrees on every case.
        EXPECT_EQ(c.box.intersectsCircle({100, 100}, 50), c.hit) << c.what << " (engine)";
    }
    EXPECT_FALSE(CircleTarget::boxMeetsCircle({90, 90, 10, 10}, {100, 100}, -1.f));
}

TEST(CircleTargetTest, TestsTheProbeBoxInItsParentSpaceHiddenOrNot) {
    Sprite* probe = Sprite::create();
    probe->setContentSize({20, 10});
    probe->setScale(2.f, 3.f);  // box 40 x 30 around the position
    probe->setVisible(false);
    const CircleTarget target{{100, 100}, 10};
    // Box x from 49.5 to 89.5: half a unit short of the circle.
    probe->setPosition(69.5f, 100);
    EXPECT_FALSE(target.hit(probe));
    // Right edge at 90 touches the circle's leftmost point.
    probe->setPosition(70, 100);
    EXPECT_TRUE(target.hit(probe));
    // Above: the box's bottom at 100 + 25 - 15 = 110 touches the top.
    probe->setPosition(100, 125);
    EXPECT_TRUE(target.hit(probe));
    probe->setPosition(100, 125.5f);
    EXPECT_FALSE(target.hit(probe));
    EXPECT_FALSE(target.hit(static_cast<const Node*>(nullptr)));
    // No director frame runs here to give the sprite back.
    AutoreleasePool::drain();
}

class GaugeTest : public test::EngineFixture {
protected:
    explicit GaugeTest(Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override {
        EngineFixture::SetUp();
        TextureCache::instance().setPlaceholderSize("progress_bar.png", {60, 300});
        TextureCache::instance().setPlaceholderSize("progress_bar1.png", {40, 260});
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        runScene(scene);
        const Size v = director().getVisibleSize();
        rx = v.width / 768.f;
        ry = v.height / 1024.f;
        rmin = std::min(rx, ry);
    }

    // The oven's values.
    TimedProgressBar::Run ovenRun() {
        TimedProgressBar::Run run;
        run.restPoint = {100.f * rx, 512.f * ry};
        run.exitPoint = {-100.f * rx, 512.f * ry};
        run.followUps = {[this] { calls.push_back("first:" + std::to_string(bar.frame()->isVisible())); },
                         [this] { calls.push_back("second"); }};
        return run;
    }
    static int framesOf(double s) { return int(std::lround(s * 60.0)); }

    Layer* layer = nullptr;
    TimedProgressBar bar;
    std::vector<std::string> calls;
    float rx = 1, ry = 1, rmin = 1;
};

TEST_F(GaugeTest, BuildsHiddenAndEmptyWithTheFillOnTheFrameCentre) {
    bar.create(layer, 3, {-100.f, 512.f}, 0.5f);
    Sprite* frame = bar.frame();
    ProgressTimer* fill = bar.fill();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(frame->getName(), "progressFrame");
    EXPECT_EQ(fill->getName(), "progressFill");
    EXPECT_EQ(frame->getParent(), layer);
    EXPECT_EQ(frame->getLocalZOrder(), 3);
    EXPECT_EQ(fill->getParent(), frame);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->getPosition(), Vec2(-100.f, 512.f));
    EXPECT_FLOAT_EQ(frame->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(frame->getScaleY(), 0.5f);
    EXPECT_EQ(fill->getPosition(), Vec2(30.f, 150.f));
    EXPECT_FLOAT_EQ(fill->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(fill->getPercentage(), 0.f);
    // At 40 % the lower 40 % of the fill picture shows at full width.
    fill->setPercentage(40.f);
    const Rect shown = fill->visibleRect();
    EXPECT_FLOAT_EQ(shown.origin.x, 0.f);
    EXPECT_FLOAT_EQ(shown.origin.y, 0.f);
    EXPECT_FLOAT_EQ(shown.size.width, 40.f);
    EXPECT_NEAR(shown.size.height, 104.f, 1e-3);
}

TEST_F(GaugeTest, OvenRunTimeline) {
    bar.create(layer, 0, {-100.f * rx, 512.f * rmin}, rmin);
    bar.run(ovenRun());
    Sprite* frame = bar.frame();
    frames(1);
    EXPECT_TRUE(frame->isVisible());
    // Sliding in, the bar is still empty.
    frames(framesOf(0.5) - 1);
    EXPECT_FLOAT_EQ(bar.fillPercent(), 0.f);
    EXPECT_GT(frame->getPositionX(), -100.f * rx);
    EXPECT_LT(frame->getPositionX(), 100.f * rx);
    frames(framesOf(0.5));  // t = 1
    EXPECT_NEAR(frame->getPositionX(), 100.f * rx, 1e-3);
    EXPECT_NEAR(frame->getPositionY(), 512.f * ry, 1e-3);
    frames(framesOf(2.5));  // t = 3.5: half full (20 % a second)
    EXPECT_NEAR(bar.fillPercent(), 50.f, 0.5f);
    EXPECT_NEAR(frame->getPositionX(), 100.f * rx, 1e-3);
    frames(framesOf(2.5));  // t = 6: full, about to leave
    EXPECT_NEAR(bar.fillPercent(), 100.f, 1e-3);
    EXPECT_TRUE(calls.empty());
    frames(framesOf(0.25));  // sliding out, full
    EXPECT_TRUE(frame->isVisible());
    EXPECT_LT(frame->getPositionX(), 100.f * rx);
    EXPECT_FLOAT_EQ(bar.fillPercent(), 100.f);
    frames(framesOf(0.25) + 1);  // t = 6.5: hidden, then the follow-ups in order
    EXPECT_FALSE(frame->isVisible());
    EXPECT_NEAR(frame->getPositionX(), -100.f * rx, 1e-3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:0", "second"}));
    // The fill is not reset when the frame hides.
    frames(60);
    EXPECT_FLOAT_EQ(bar.fillPercent(), 100.f);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(TimedProgressBar::duration(ovenRun()), 6.5f);
}

TEST_F(GaugeTest, StagedFillsAndASecondRunFromTheExitPoint) {
    bar.create(layer, 0, {-100.f, 512.f}, 1.f);
    TimedProgressBar::Run run = ovenRun();
    run.fills = {{0.f, 33.f, 0.5f}, {33.f, 66.f, 0.5f}, {66.f, 100.f, 0.5f}};
    run.hold = 2.f;
    bar.run(run);
    struct Probe {
        double at;
        float percent;
    };
    const Probe probes[] = {{1.0, 0.f}, {1.5, 33.f}, {1.75, 49.5f}, {2.0, 66.f}, {2.5, 100.f}, {3.0, 100.f}};
    double now = 0;
    for (const Probe& p : probes) {
        frames(framesOf(p.at - now));
        now = p.at;
        EXPECT_NEAR(bar.fillPercent(), p.percent, 0.6f) << "at " << p.at;
    }
    frames(framesOf(0.6));
    EXPECT_FALSE(bar.frame()->isVisible());

    // A new run set back to empty starts its slide-in from the exit point.
    bar.setFill(0.f);
    run.fills = {{0.f, 100.f, 1.f}};
    bar.run(run);
    frames(1);
    EXPECT_TRUE(bar.frame()->isVisible());
    EXPECT_LT(bar.frame()->getPositionX(), -100.f * rx + 10.f);
    EXPECT_FLOAT_EQ(bar.fillPercent(), 0.f);
}

TEST_F(GaugeTest, SettingTheFillStopsAFillInProgress) {
    bar.create(layer, 0, {0, 0}, 1.f);
    bar.runFills(0.f, {{0.f, 100.f, 2.f}});
    frames(30);
    EXPECT_GT(bar.fillPercent(), 0.f);
    bar.setFill(10.f);
    frames(60);
    EXPECT_FLOAT_EQ(bar.fillPercent(), 10.f);
}

class TallGaugeTest : public GaugeTest {
protected:
    TallGaugeTest() : GaugeTest({768, 1536}) {}
};

TEST_F(TallGaugeTest, OvenFrameRisesWhileSlidingIn) {
    bar.create(layer, 0, {-100.f * rx, 512.f * rmin}, rmin);
    EXPECT_FLOAT_EQ(bar.frame()->getPositionY(), 512.f);
    bar.run(ovenRun());
    frames(framesOf(0.5));
    EXPECT_GT(bar.frame()->getPositionY(), 512.f);
    EXPECT_LT(bar.frame()->getPositionY(), 768.f);
    frames(framesOf(0.5) + 1);
    EXPECT_NEAR(bar.frame()->getPositionY(), 768.f, 1e-3);
    EXPECT_NEAR(bar.frame()->getPositionX(), 100.f, 1e-3);
}

// Short waits inside the shared sequences are kept, however short: the
// gauge's fill delay and the pause of a pour before the tool leaves the
// table each hold their sequence back by their own length.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/action.h"
#include "engine/progress.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "recipes/common/TimedProgressBar.h"
#include "recipes/common/ToolHandling.h"
#include "support/engine_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class ShortWaits : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TextureCache::instance().setPlaceholderSize("progress_bar.png", {60, 300});
        TextureCache::instance().setPlaceholderSize("progress_bar1.png", {40, 260});
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        runScene(scene);
    }
    Layer* layer = nullptr;
};

TEST_F(ShortWaits, AGaugeFillWaitsOutEvenAShortDelay) {
    for (float delay : {0.05f, 0.1f, 0.5f}) {
        SCOPED_TRACE(delay);
        recipe::TimedProgressBar bar;
        bar.create(layer, 0, {0, 0}, 1.f);
        // 0 % to 100 % in 1 s: 100 % a second once the delay is over.
        bar.runFills(delay, {{0.f, 100.f, 1.f}});
        const int waitFrames = int(std::lround(delay * 60.0));
        frames(waitFrames - 1);
        EXPECT_FLOAT_EQ(bar.fillPercent(), 0.f) << "still waiting";
        frames(1 + 30);
        EXPECT_NEAR(bar.fillPercent(), 50.f, 0.5f) << "half a second into the fill";
        frames(30);
        EXPECT_NEAR(bar.fillPercent(), 100.f, 1e-3f);
        bar.frame()->removeFromParent();
    }
}

TEST_F(ShortWaits, APourWaitsAtHomeForItsPauseBeforeLeaving) {
    const Vec2 pourPoint{100, 100}, home{200, 100}, away{400, 100};
    for (float pause : {0.05f, 0.2f}) {
        SCOPED_TRACE(pause);
        Sprite* tool = Sprite::create();
        tool->setPosition(home);
        layer->addChild(tool);
        int finished = 0;
        recipe::PourPlan plan;
        plan.pourPoint = pourPoint;
        plan.moveTime = 0.1f;
        plan.angle = -30.f;
        plan.tiltTime = 0.1f;
        plan.pourTime = 0.1f;
        plan.tiltBackTime = 0.1f;
        plan.home = home;
        plan.homeTime = 0.1f;
        plan.pause = pause;
        plan.leaveTo = away;
        plan.leaveTime = 0.1f;
        plan.finish = [&] { ++finished; };
        tool->runAction(recipe::pourSequence(plan));
        // To the pour point, tilt, pour, tilt back, home: 0.5 s.
        frames(30);
        recipetest::expectNear(tool->getPosition(), home, "home after 0.5 s");
        const int pauseFrames = int(std::lround(pause * 60.0));
        frames(pauseFrames - 1);
        recipetest::expectNear(tool->getPosition(), home, "still pausing", 1e-2f);
        frames(1 + 3);
        recipetest::expectNear(tool->getPosition(), (home + away) * 0.5f, "halfway off the table", 0.05f);
        EXPECT_EQ(finished, 0);
        frames(3);
        recipetest::expectNear(tool->getPosition(), away, "off the table");
        EXPECT_EQ(finished, 1);
        tool->removeFromParent();
    }
}

// A leave time of 0 takes the tool off the table at once, right after its
// pause; only a leave time below 0 leaves the move out.
TEST_F(ShortWaits, APourLeavingInNoTimeStillLeaves) {
    const Vec2 home{200, 100}, away{400, 100};
    struct Case {
        float leaveTime;
        Vec2 after;
    };
    for (const Case& c : {Case{0.f, away}, Case{-1.f, home}}) {
        SCOPED_TRACE(c.leaveTime);
        Sprite* tool = Sprite::create();
        tool->setPosition(home);
        layer->addChild(tool);
        int finished = 0;
        recipe::PourPlan plan;
        plan.pourPoint = {100, 100};
        plan.moveTime = 0.1f;
        plan.tiltTime = 0.1f;
        plan.tiltBackTime = 0.1f;
        plan.home = home;
        plan.homeTime = 0.1f;
        plan.leaveTo = away;
        plan.leaveTime = c.leaveTime;
        plan.finish = [&] { ++finished; };
        tool->runAction(recipe::pourSequence(plan));
        frames(30);
        recipetest::expectNear(tool->getPosition(), c.after, "at the end", 1e-2f);
        EXPECT_EQ(finished, 1);
        tool->removeFromParent();
    }
}

}  // namespace

// Timed actions: the first-update convention, boundaries, composites and
// safety of call-backs that change the scene graph.
#include "support/engine_fixture.h"

#include <functional>

#include "engine/action.h"
#include "engine/scheduler.h"

namespace eng::test {
namespace {

// Gives each test a running scene with one node in it. Actions step only while their node's scene
// runs, so a test that needs another node adds it to scene_ as well.
class CoreAction : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene_ = Scene::create();
        node_ = Node::create();
        scene_->addChild(node_);
        runScene(scene_);
    }
    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

struct FinishCase {
    const char* what;
    // A factory rather than a finished action, so that each action is created just before the node
    // that runs it takes it.
    std::function<Action*()> make;
    int frames;  // the frame whose action phase finishes it
};

// Started between frames, an action of duration d takes its first step in the
// next frame and finishes in the first frame whose accumulated time reaches d.
TEST_F(CoreAction, EveryActionFinishesInTheFrameThatReachesItsDuration) {
    // At 60 frames a second the expected frame is the duration times 60, rounded up, and at least
    // 1: 0.025 s is 1.5 frames and ends in frame 2, while an instant ends in frame 1. Whole
    // products such as 0.1 * 60 = 6 must not slip to frame 7 through rounding in the summed time.
    const FinishCase cases[] = {
        {"moveTo 0.5", [] { return act::moveTo(0.5f, {10, 10}); }, 30},
        {"moveBy 1.0", [] { return act::moveBy(1.0f, {10, 10}); }, 60},
        {"jumpTo 1.0", [] { return act::jumpTo(1.0f, {10, 10}, 20, 2); }, 60},
        {"jumpBy 0.75", [] { return act::jumpBy(0.75f, {10, 10}, 20, 1); }, 45},
        {"scaleTo 0.4", [] { return act::scaleTo(0.4f, 2); }, 24},
        {"scaleTo 0", [] { return act::scaleTo(0.f, 2); }, 1},
        {"scaleBy 0.2 x/y", [] { return act::scaleBy(0.2f, 2, 3); }, 12},
        {"rotateTo 0.5", [] { return act::rotateTo(0.5f, 90); }, 30},
        {"rotateBy 0.3", [] { return act::rotateBy(0.3f, 90); }, 18},
        {"fadeTo 0", [] { return act::fadeTo(0.f, 10); }, 1},
        {"fadeIn 1.4", [] { return act::fadeIn(1.4f); }, 84},
        {"fadeOut 0.1", [] { return act::fadeOut(0.1f); }, 6},
        {"tintTo 0.25", [] { return act::tintTo(0.25f, 1, 2, 3); }, 15},
        {"delay 0.25", [] { return act::delay(0.25f); }, 15},
        {"delay 0.01 (shorter than a frame)", [] { return act::delay(0.01f); }, 1},
        {"delay 0.025 (a frame and a half)", [] { return act::delay(0.025f); }, 2},
        {"show", [] { return act::show(); }, 1},
        {"hide", [] { return act::hide(); }, 1},
        {"place", [] { return act::place({1, 2}); }, 1},
        {"call", [] { return act::call([] {}); }, 1},
        {"sequence of 0.5 + 0.5", [] { return act::sequence({act::delay(0.5f), act::moveBy(0.5f, {1, 1})}); }, 60},
        {"sequence of instants", [] { return act::sequence({act::show(), act::call([] {}), act::hide()}); }, 1},
        {"empty sequence", [] { return act::sequence(std::vector<Action*>{}); }, 1},
        {"spawn lasts its longest part", [] { return act::spawn({act::moveBy(0.5f, {1, 0}), act::delay(1.f)}); }, 60},
        {"repeat 3 x 0.1", [] { return act::repeat(act::delay(0.1f), 3); }, 18},
        {"repeat 0 times", [] { return act::repeat(act::delay(0.1f), 0); }, 1},
        {"bounce-out move 0.3", [] { return act::bounceOut(act::moveBy(0.3f, {5, 0})); }, 18},
        {"ease in-out 0.5", [] { return act::ease(act::scaleTo(0.5f, 3), Ease::InOut, 2); }, 30},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        scene_->addChild(n);
        n->runAction(c.make());
        // Stops one frame short, so the two checks pin the finish to exactly one frame. For
        // one-frame actions nothing runs here: an action counts as running as soon as runAction()
        // returns.
        if (c.frames > 1) frames(c.frames - 1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << c.what << ": still running one frame before";
        frames(1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.what << ": finished in frame " << c.frames;
        n->removeFromParent();
    }
}

// Compares with EXPECT_EQ on values that binary floats can't hold exactly. The last step therefore
// has to set the target itself; adding up small steps, or start + (end - start) * t, could miss it
// by a rounding error.
TEST_F(CoreAction, EndValuesAreExact) {
    node_->setPosition(3.3f, 7.7f);
    node_->runAction(act::jumpTo(0.7f, {100.1f, 50.7f}, 33, 3));
    Node* m = Node::create();
    scene_->addChild(m);
    m->setPosition(0.1f, 0.2f);
    m->runAction(act::moveTo(0.3f, {17.3f, -9.1f}));
    Node* s = Node::create();
    scene_->addChild(s);
    s->setScale(0.3f);
    s->runAction(act::spawn({act::scaleTo(0.7f, 0.9f, 1.1f), act::rotateTo(0.7f, -15), act::fadeTo(0.7f, 254)}));
    // The 0.3 s move ends after 18 of these 42 frames and must then hold its end value.
    seconds(0.7);
    EXPECT_EQ(node_->getPosition(), Vec2(100.1f, 50.7f));
    EXPECT_EQ(m->getPosition(), Vec2(17.3f, -9.1f));
    EXPECT_EQ(s->getScaleX(), 0.9f);
    EXPECT_EQ(s->getScaleY(), 1.1f);
    EXPECT_EQ(s->getRotation(), -15.f);
    EXPECT_EQ(s->getOpacity(), 254);
}

TEST_F(CoreAction, MoveAndScaleInterpolateFromTheirStartValues) {
    node_->setPosition(10, 20);
    node_->setScale(2, 4);
    node_->runAction(act::moveBy(1.f, {60, -60}));
    node_->runAction(act::scaleBy(1.f, 0.5f, 0.5f));
    // Halfway, the move has added 30 and -30, giving 40 and -10. scaleBy multiplies the start
    // scale, so 2 heads for 1 and 4 for 2, which puts the middle at 1.5 and 3.
    frames(30);
    EXPECT_NEAR(node_->getPositionX(), 40.f, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), -10.f, 1e-3);
    EXPECT_NEAR(node_->getScaleX(), 1.5f, 1e-5);
    EXPECT_NEAR(node_->getScaleY(), 3.f, 1e-5);
    frames(30);
    EXPECT_EQ(node_->getPosition(), Vec2(70, -40));
    EXPECT_EQ(node_->getScaleX(), 1.f);
    EXPECT_EQ(node_->getScaleY(), 2.f);
}

TEST_F(CoreAction, JumpHeightFollowsTheParabolaOfEachJump) {
    node_->setPosition(0, 10);
    // Two jumps share the 60 frames, 30 each. Frame 6 is f = 6 / 30 = 0.2, so y = 10 + 160 * 0.2 *
    // 0.8 = 35.6; frame 15 is the top at 50 and frame 30 the landing at 10. x moves evenly across
    // both jumps.
    node_->runAction(act::jumpBy(1.f, {100, 0}, 40, 2));
    struct Probe {
        int frame;
        float x, y;
    };
    // f = fraction within the current jump; y = 10 + 40 * 4 * f * (1 - f).
    const Probe probes[] = {{6, 10, 10 + 160 * 0.2f * 0.8f},
                            {15, 25, 50},
                            {30, 50, 10},
                            {45, 75, 50},
                            {54, 90, 10 + 160 * 0.8f * 0.2f},
                            {60, 100, 10}};
    int at = 0;
    for (const auto& p : probes) {
        // Probes hold frame numbers counted from the start, so only the difference is run; the
        // table must stay in rising order.
        frames(p.frame - at);
        at = p.frame;
        EXPECT_NEAR(node_->getPositionX(), p.x, 1e-3) << "frame " << p.frame;
        EXPECT_NEAR(node_->getPositionY(), p.y, 1e-3) << "frame " << p.frame;
    }
}

struct TurnCase {
    // halfway is the raw angle after half the turn and may lie outside 0 to 360.
    float from, to, halfway;
};

TEST_F(CoreAction, RotateToTurnsTheShorterWayRound) {
    // The difference is brought into the half circle either way. From 350 to 10 it is -340, which
    // becomes +20, so the middle is 360; from 720 to 90 it is -630, which becomes +90, so the
    // middle is 765. Exactly 180 turns in the positive direction.
    const TurnCase cases[] = {
        {0, -15, -7.5f}, {350, 10, 360}, {10, 350, 0}, {0, 180, 90}, {0, 270, -45}, {-170, 170, -180}, {720, 90, 765},
    };
    for (const auto& c : cases) {
        node_->setRotation(c.from);
        node_->runAction(act::rotateTo(1.f, c.to));
        frames(30);
        EXPECT_NEAR(node_->getRotation(), c.halfway, 1e-3) << c.from << " -> " << c.to;
        frames(30);
        // The node ends on the angle that was asked for: after turning 350 -> 370 it reads 10, not
        // 370.
        EXPECT_EQ(node_->getRotation(), c.to);
    }
}

TEST_F(CoreAction, FadesStepThroughOpacityAndAllowZeroDuration) {
    node_->runAction(act::fadeOut(0.5f));
    frames(15);
    // Half of 255 is 127.5, and the tolerance of 1 accepts either way of rounding it.
    EXPECT_NEAR(node_->getOpacity(), 127, 1);
    frames(15);
    EXPECT_EQ(node_->getOpacity(), 0);
    // A zero duration can't be used to work out progress as elapsed / duration. Both parts must
    // jump to their end values, and both within the sequence's first step.
    node_->runAction(act::sequence({act::fadeTo(0.f, 200), act::scaleTo(0.f, 3)}));
    frames(1);
    EXPECT_EQ(node_->getOpacity(), 200);
    EXPECT_EQ(node_->getScale(), 3.f);
}

TEST_F(CoreAction, BounceOutEasesTheProgress) {
    // The two probes fall on different arcs of the bounce curve: 0.5 lies before 2 / 2.75 = 0.727
    // and 0.75 just after it.
    node_->runAction(act::bounceOut(act::moveBy(1.f, {100, 0})));
    frames(30);  // t = 0.5 -> 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75
    EXPECT_NEAR(node_->getPositionX(), 76.5625f, 1e-2);
    frames(15);  // t = 0.75 -> 7.5625 * (0.75 - 2.25/2.75)^2 + 0.9375
    EXPECT_NEAR(node_->getPositionX(), 97.265625f, 1e-2);
    frames(15);
    EXPECT_EQ(node_->getPositionX(), 100.f);
}

struct EaseCase {
    Ease curve;
    float halfway;  // x at t = 0.5 of a 0..100 move
};

TEST_F(CoreAction, EasingCurvesAtHalfwayAndExactAtTheEnd) {
    // With the rate of 2 used below, In gives 0.5^2 = 0.25 and Out gives 0.5^(1/2) = 0.7071.
    // BackOut and ElasticOut are past 100 at this point, so progress must not be clamped to 1.
    const EaseCase cases[] = {
        {Ease::Linear, 50.f},    {Ease::In, 25.f},         {Ease::Out, 70.7107f},  {Ease::InOut, 50.f},
        {Ease::SineIn, 29.2893f}, {Ease::SineOut, 70.7107f}, {Ease::SineInOut, 50.f}, {Ease::BackOut, 108.7698f},
        {Ease::ElasticOut, 101.5625f}, {Ease::BounceOut, 76.5625f},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        scene_->addChild(n);
        n->runAction(act::ease(act::moveBy(1.f, {100, 0}), c.curve, 2.f));
        frames(30);
        EXPECT_NEAR(n->getPositionX(), c.halfway, 2e-2) << int(c.curve);
        frames(30);
        // Holds for the overshooting curves too: the final step lands on the target whatever the
        // curve did before.
        EXPECT_EQ(n->getPositionX(), 100.f) << int(c.curve);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(CoreAction, SequenceCarriesLeftoverTimeIntoTheNextPart) {
    int frameOfCall = -1;
    int frame = 0;
    // 0.025 s = a frame and a half: the first delay ends in frame 2 with a
    // half frame over, so the second ends in frame 3, not frame 4.
    node_->runAction(act::sequence({act::delay(0.025f), act::delay(0.025f), act::call([&] { frameOfCall = frame; })}));
    // The call-back captures this loop variable by reference, so it records the number of the
    // frame being run.
    for (frame = 1; frame <= 5; ++frame) frames(1);
    EXPECT_EQ(frameOfCall, 3);
}

TEST_F(CoreAction, InstantPartsFireInOrderWithinTheUpdateThatReachesThem) {
    std::vector<int> order;
    node_->setVisible(false);
    node_->runAction(act::sequence({act::delay(0.1f), act::call([&] { order.push_back(1); }), act::show(),
                                    act::call([&] { order.push_back(node_->isVisible() ? 2 : -2); }),
                                    act::place({5, 5}), act::call([&] { order.push_back(3); }), act::delay(0.1f),
                                    act::call([&] { order.push_back(4); })}));
    frames(5);
    // The delay of 0.1 s is six frames, so after five nothing may have fired. In the sixth, all
    // parts up to the next delay run in one update.
    EXPECT_TRUE(order.empty());
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(node_->getPosition(), Vec2(5, 5));
    frames(6);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CoreAction, ActionStartedInsideACallBackTakesItsFirstStepNextFrame) {
    Node* other = Node::create();
    scene_->addChild(other);
    // Covers two cases of starting an action during the update: on a node that had none so far,
    // and on the very node whose action is being stepped.
    node_->runAction(act::call([&] {
        other->runAction(act::moveBy(0.05f, {30, 0}));
        node_->runAction(act::moveBy(0.05f, {0, 30}));
    }));
    frames(1);
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node_->getPosition(), Vec2(0, 0));
    frames(1);
    // 0.05 s is three frames of 10 units each. The first step comes in frame 2, so the move ends
    // in frame 4.
    EXPECT_NEAR(other->getPositionX(), 10.f, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 10.f, 1e-3);
    frames(2);
    EXPECT_EQ(other->getPosition(), Vec2(30, 0));
}

TEST_F(CoreAction, ActionsStartedBeforeTheSceneRunsCaptureTheirStartOnEntry) {
    RefPtr<Scene> next = Scene::create();  // kept past the frames' pool drains
    Node* n = Node::create();
    next->addChild(n);
    int fired = 0;
    n->runAction(act::moveBy(0.5f, {10, 0}));
    n->runAction(act::sequence({act::delay(0.1f), act::call([&] { ++fired; })}));
    n->setPosition(100, 0);  // after runAction, before the scene runs
    // Time passing outside the running scene must not count: 20 frames would be more than enough
    // for the 0.1 s delay to end.
    frames(20);
    EXPECT_EQ(n->getPosition(), Vec2(100, 0)) << "not running yet";
    EXPECT_EQ(fired, 0);
    Director::instance().replaceScene(next.get());
    // The call fires within six frames of replaceScene(), so the scene enters and its actions take
    // their first step in the same frame. The move starts from 100, the position at entry, and
    // ends at 110.
    frames(6);
    EXPECT_EQ(fired, 1);
    frames(24);
    EXPECT_EQ(n->getPosition(), Vec2(110, 0));
}

TEST_F(CoreAction, RepeatRestartsItsInnerFromTheCurrentValues) {
    // Each round takes the position it finds as its start: 0 to 10, 10 to 20, 20 to 30. Starting
    // every round from the first position would leave the node at 10.
    node_->runAction(act::repeat(act::moveBy(0.1f, {10, 0}), 3));
    frames(6);
    EXPECT_EQ(node_->getPositionX(), 10.f);
    frames(12);
    EXPECT_EQ(node_->getPositionX(), 30.f);
    // Six more frames are the length of one round, enough to reveal an unwanted fourth.
    frames(6);
    EXPECT_EQ(node_->getPositionX(), 30.f);
}

TEST_F(CoreAction, RepeatFiresItsLeadingCallBackAtEachStart) {
    std::vector<int> at;
    int frame = 0;
    node_->runAction(act::repeat(act::sequence({act::call([&] { at.push_back(frame); }), act::delay(0.1f)}), 3));
    for (frame = 1; frame <= 20; ++frame) frames(1);
    // The first start is the first step (frame 1); each later one comes in
    // the update that finishes the previous delay (frames 6 and 12).
    EXPECT_EQ(at, (std::vector<int>{1, 6, 12}));
}

// Each round uses no time, so the update still has time left after it and goes straight on to the
// next.
TEST_F(CoreAction, RepeatOfInstantsRunsAllItsTimesInOneUpdate) {
    int n = 0;
    node_->runAction(act::repeat(act::call([&] { ++n; }), 5));
    frames(1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreAction, RepeatWithTheLargestCountDoesNotOverflow) {
    Action* r = act::repeat(act::sequence({act::delay(0.1f), act::call([] {})}), 4294967295u);
    // The count is the largest 32-bit unsigned value. The expected product is worked out in
    // double, so the duration must be kept in double as well: a float would round it by several
    // units.
    EXPECT_DOUBLE_EQ(r->duration(), 0.1f * 4294967295.0);
    int n = 0;
    node_->runAction(act::repeat(act::sequence({act::delay(0.1f), act::call([&] { ++n; })}), 4294967295u));
    frames(600);
    // 600 frames are 10 s, or 100 rounds of 0.1 s. Losing a little time at each restart would make
    // the count fall short.
    EXPECT_EQ(n, 100);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    // A zero-length inner with that count neither hangs nor stops.
    Node* m = Node::create();
    scene_->addChild(m);
    long calls = 0;
    m->runAction(act::repeat(act::call([&] { ++calls; }), 4294967295u));
    frames(2);
    // The number of calls per update is left open. What matters is that an update gives control
    // back after a limited number of rounds, and that the action goes on in the next one.
    EXPECT_GT(calls, 1);
    EXPECT_EQ(m->getNumberOfRunningActions(), 1u);
}

TEST_F(CoreAction, ForeverKeepsGoingAndCarriesTime) {
    int n = 0;
    node_->runAction(act::forever(act::sequence({act::delay(0.1f), act::call([&] { ++n; })})));
    frames(600);
    // The time left over from one round is passed to the next, so 10 s hold exactly 100 rounds.
    EXPECT_EQ(n, 100);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(std::isinf(act::forever(act::delay(1))->duration()));
}

TEST_F(CoreAction, SpawnRunsItsPartsTogether) {
    // The parts end at different times: hide in frame 1, the move in frame 30, the turn in frame
    // 60. The spawn counts as running until the last of them is done.
    node_->runAction(act::spawn({act::moveBy(0.5f, {30, 0}), act::rotateBy(1.f, 60), act::hide()}));
    frames(1);
    EXPECT_FALSE(node_->isVisible());
    frames(29);
    EXPECT_EQ(node_->getPositionX(), 30.f);
    EXPECT_NEAR(node_->getRotation(), 30.f, 1e-3);
    frames(30);
    EXPECT_EQ(node_->getRotation(), 60.f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreAction, ABareDelayCountsUntilTheUpdateInWhichItFinishes) {
    node_->runAction(act::delay(0.1f));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    frames(5);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    // A start value the count would not reach here, so a call-back that never ran can't pass for a
    // result.
    std::size_t seenInCall = 99;
    Node* watcher = Node::create();
    scene_->addChild(watcher);
    frames(1);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    // Within the update a sequence finishing with a call-back still counts.
    node_->runAction(act::sequence({act::delay(0.1f), act::call([&] { seenInCall = node_->getNumberOfRunningActions(); })}));
    frames(6);
    // The sequence is taken off its node only after the step that finishes it, so its last
    // call-back still sees it in the count. Game code that waits for the count to reach 0 has to
    // look after the update.
    EXPECT_EQ(seenInCall, 1u);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreAction, StopAllActionsAndStopByTag) {
    int n = 0;
    node_->runAction(act::sequence({act::delay(0.1f), act::call([&] { ++n; })}));
    Action* tagged = act::moveBy(1, {100, 0});
    tagged->setTag(4);
    node_->runAction(tagged);
    EXPECT_EQ(node_->getActionByTag(4), tagged);
    EXPECT_EQ(node_->getActionByTag(5), nullptr);
    frames(2);
    // Takes away the tagged move only; the sequence has no tag set and stays.
    node_->stopActionByTag(4);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    float x = node_->getPositionX();
    node_->stopAllActions();
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    frames(10);
    EXPECT_EQ(n, 0);
    // Stopping leaves the node where the last step put it: the move neither jumps to its end nor
    // goes back to its start.
    EXPECT_EQ(node_->getPositionX(), x);
}

TEST_F(CoreAction, CallBackThatStopsItsOwnNodesActionsEndsTheSequenceAtOnce) {
    int after = 0;
    // Both call-backs are instants of the same sequence and would run in one update. The sequence
    // must therefore check after each part whether it was stopped, not just at the start of an
    // update.
    node_->runAction(act::sequence({act::call([&] { node_->stopAllActions(); }), act::call([&] { ++after; })}));
    frames(3);
    EXPECT_EQ(after, 0);
}

TEST_F(CoreAction, RemoveSelfDeletesTheNodeAndNothingAfterItRuns) {
    // Taken after SetUp, so it already includes the scene and node_. Coming back to this number
    // later proves that the removed node was really freed.
    const long base = Node::liveNodes();
    Node* n = Node::create();
    scene_->addChild(n);
    int after = 0;
    n->runAction(act::sequence({act::delay(0.1f), act::removeSelf(), act::call([&] { ++after; })}));
    frames(6);
    // The one child left is node_ from the fixture.
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    EXPECT_EQ(Node::liveNodes(), base);
    EXPECT_EQ(after, 0);
    // Runs on after the node is gone, so that anything still pointing at it would be used here.
    frames(2);
}

TEST_F(CoreAction, CallBackMayRemoveItsOwnNodeAndOthers) {
    const long base = Node::liveNodes();
    Node* a = Node::create();
    Node* b = Node::create();
    scene_->addChild(a);
    scene_->addChild(b);
    int bSteps = 0;
    // The zero delay makes each round of this endless sequence last no time, so it could fire at
    // every update for as long as b lives.
    b->runAction(act::forever(act::sequence({act::delay(0.f), act::call([&] { ++bSteps; })})));
    a->runAction(act::sequence({act::call([&] {
                                    b->removeFromParent();
                                    // Removes the node whose own call-back is running. The node
                                    // and the action must outlive this call, since the lambda
                                    // belongs to the action, and the sequence must then stop
                                    // before its next part.
                                    a->removeFromParent();
                                }),
                                act::call([&] { ADD_FAILURE() << "ran after its node was removed"; })}));
    frames(3);
    EXPECT_EQ(Node::liveNodes(), base);
    // b got its action first and so may step once before a removes it. More than one step would
    // mean it ran on after its removal.
    EXPECT_LE(bSteps, 1);
}

TEST_F(CoreAction, ActionsStepInTheOrderTheirTargetsFirstGotOne) {
    std::vector<std::string> order;
    Node* a = Node::create();
    Node* b = Node::create();
    scene_->addChild(a);
    scene_->addChild(b);
    // a was added to the scene first, yet b comes first because it was the first to get an action.
    // b2 was started after a1 but joins b's existing place, so the order goes by target and then
    // by start.
    b->runAction(act::call([&] { order.push_back("b1"); }));
    a->runAction(act::call([&] { order.push_back("a1"); }));
    b->runAction(act::call([&] { order.push_back("b2"); }));
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"b1", "b2", "a1"}));
}

}  // namespace
}  // namespace eng::test

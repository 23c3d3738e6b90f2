// Timers: catch-up, self-unscheduling, one-shots, delays, pausing outside the
// running scene; and the order of the phases of one frame.
#include "support/engine_fixture.h"

#include <vector>

#include "engine/action.h"
#include "engine/events.h"
#include "engine/scheduler.h"

namespace eng::test {
namespace {

// The base fixture is set up first, then a scene holding one node is made the running scene. Nodes
// that tests add to scene_ are therefore live at once and their timers count from the next frame.
class CoreScheduler : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene_ = Scene::create();
        node_ = Node::create();
        scene_->addChild(node_);
        runScene(scene_);
    }
    // Plain pointers without a reference of their own: the running scene stays alive through the
    // test, and it holds node_.
    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

struct CatchUpCase {
    float interval;
    int frames;
    int firings;
};

// A frame lasts 1/60 s, about 16.67 ms, and time left over after a firing carries on. At 0.01 s
// the first frame fires once and keeps 6.67 ms; the second brings that to 23.3 ms and fires twice,
// 3 in all. Totals that land on a boundary, such as 6 frames of 0.1 s, must count even though 1/60
// has no exact float form. An interval of 0 fires once a frame.
TEST_F(CoreScheduler, IntervalTimersFireOncePerElapsedIntervalCatchingUp) {
    const CatchUpCase cases[] = {
        {0.01f, 1, 1},   {0.01f, 2, 3},    {0.01f, 3, 5},   {0.01f, 60, 100}, {0.001f, 1, 16},
        {1 / 120.f, 1, 2}, {0.1f, 5, 0},   {0.1f, 6, 1},    {0.1f, 60, 10},   {0.5f, 29, 0},
        {0.5f, 30, 1},   {1.f, 59, 0},     {1.f, 60, 1},    {0.f, 10, 10},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        scene_->addChild(n);
        int fired = 0;
        n->schedule([&](float) { ++fired; }, c.interval, "tick");
        frames(c.frames);
        EXPECT_EQ(fired, c.firings) << "interval " << c.interval << " over " << c.frames << " frames";
        // The call-back holds a reference to this pass's fired, so its timer must be gone before
        // the next pass begins.
        n->removeFromParent();
    }
}

TEST_F(CoreScheduler, UnschedulingInsideItsOwnCallBackStopsAtOnce) {
    int fired = 0;
    // 16 firings are due in the first frame; the third one stops it.
    node_->schedule(
        [&](float) {
            // Unscheduling from inside the call-back also drops the 13 firings still due in this
            // frame, so the count stays at 3.
            if (++fired == 3) node_->unschedule("fast");
        },
        0.001f, "fast");
    frames(3);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(node_->isScheduled("fast"));
}

TEST_F(CoreScheduler, CallBackMayRescheduleItsOwnKey) {
    int fired = 0;
    node_->schedule(
        [&](float) {
            ++fired;
            // The same key replaces the running timer. The new call-back adds 100 instead of 1, so
            // the total tells which of the two ran.
            node_->schedule([&](float) { fired += 100; }, 1.f, "k");
        },
        0.001f, "k");
    frames(1);
    EXPECT_EQ(fired, 1) << "the new interval applies to the rest of the catch-up";
    // In all, 59 frames end at about 0.98 s, short of the new one-second interval. Two more reach
    // about 1.02 s, which lets it fire once.
    frames(58);
    EXPECT_EQ(fired, 1);
    frames(2);
    EXPECT_EQ(fired, 101) << "and the new call-back to later firings";
}

TEST_F(CoreScheduler, RepeatCountDelayAndOneShot) {
    std::vector<int> a, b, once;
    int frame = 0;
    // The count of 2 means repeats after the first firing, so there are three: at 0.1 s steps of
    // six frames, 6, 12 and 18. The timer then removes itself. For "b" the 0.5 s delay replaces
    // the first interval, giving frame 30 and then every sixth.
    node_->schedule([&](float) { a.push_back(frame); }, 0.1f, 2, 0.f, "a");
    node_->schedule([&](float) { b.push_back(frame); }, 0.1f, Node::kRepeatForever, 0.5f, "b");
    node_->scheduleOnce([&](float) { once.push_back(frame); }, 0.25f, "once");
    // The loop counts in the variable the call-backs captured, so each firing records the number
    // of the frame being run.
    for (frame = 1; frame <= 45; ++frame) frames(1);
    EXPECT_EQ(a, (std::vector<int>{6, 12, 18})) << "first firing after one interval, then 2 repeats";
    EXPECT_EQ(b, (std::vector<int>{30, 36, 42})) << "first firing after the delay";
    EXPECT_EQ(once, (std::vector<int>{15}));
    EXPECT_FALSE(node_->isScheduled("a"));
    EXPECT_TRUE(node_->isScheduled("b"));
    EXPECT_FALSE(node_->isScheduled("once"));
}

TEST_F(CoreScheduler, OneShotWithoutDelayFiresInTheNextFrame) {
    int fired = 0;
    node_->scheduleOnce([&](float) { ++fired; }, 0.f, "now");
    frames(1);
    EXPECT_EQ(fired, 1);
    // The extra frames tell a one-shot from an interval of 0, which would fire in each of them.
    frames(5);
    EXPECT_EQ(fired, 1);
}

class UpdateCounter : public Node {
public:
    static UpdateCounter* create() { return createWith(new UpdateCounter); }
    void update(float dt) override {
        ++calls;
        lastDt = dt;
    }
    int calls = 0;
    float lastDt = 0.f;
};

TEST_F(CoreScheduler, ScheduleUpdateCallsUpdateEveryFrameWithTheFrameTime) {
    auto* u = UpdateCounter::create();
    scene_->addChild(u);
    u->scheduleUpdate();
    frames(4);
    EXPECT_EQ(u->calls, 4);
    EXPECT_FLOAT_EQ(u->lastDt, 1.f / 60.f);
    u->unscheduleUpdate();
    frames(2);
    EXPECT_EQ(u->calls, 4);
}

TEST_F(CoreScheduler, TimersOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    // This node has no parent, so nothing else would hold it once the pool drains during the
    // frames below. The RefPtr does, and the node in turn holds its child.
    RefPtr<Node> loose = Node::create();
    int fired = 0;
    loose->schedule([&](float) { ++fired; }, 0.1f, "t");
    auto* u = UpdateCounter::create();
    loose->addChild(u);
    u->scheduleUpdate();
    frames(30);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(u->calls, 0);
    scene_->addChild(loose.get());
    // Six frames are exactly one interval from the entry. Had the 30 frames outside counted, the
    // timer would have caught up with several more firings. The child's update starts too, as
    // entering covers the subtree.
    frames(6);
    EXPECT_EQ(fired, 1) << "counted from the entry, not from scheduling";
    EXPECT_EQ(u->calls, 6);
    loose->removeFromParent(false);
    // Twelve frames would be two more firings. Removal without cleanup leaves the timer
    // registered, but its time stands still.
    frames(12);
    EXPECT_EQ(fired, 1) << "paused again outside the scene";
}

TEST_F(CoreScheduler, TimerScheduledDuringAFrameStartsCountingInTheNext) {
    int fired = 0;
    // Actions run before timers within a frame, so this timer is already registered when the same
    // frame's timer phase comes. It still has to wait for the next frame.
    node_->runAction(act::call([&] { node_->schedule([&](float) { ++fired; }, "late"); }));
    frames(1);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(CoreScheduler, NodeMayRemoveItselfFromInsideItsTimer) {
    const long base = Node::liveNodes();
    Node* n = Node::create();
    scene_->addChild(n);
    int fired = 0;
    n->schedule(
        [&, n](float) {
            ++fired;
            // Sixteen firings are due in this frame, but removal from inside the first cancels the
            // rest. The parent's reference goes here, and none may remain by the final count of
            // live nodes.
            n->removeFromParent();
        },
        0.001f, "bye");
    frames(3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Node::liveNodes(), base);
}

TEST_F(CoreScheduler, TimerMayDestroyANodeWhoseTimerIsDueLaterInTheSameFrame) {
    const long base = Node::liveNodes();
    Node* killer = Node::create();
    Node* victim = Node::create();
    scene_->addChild(killer);
    scene_->addChild(victim);
    int victimFired = 0;
    // Both timers fire every frame and the killer's is registered first, so the victim's is still
    // due when the victim is removed. The pass has to skip it.
    killer->schedule(
        [victim, killer](float) {
            victim->removeFromParent();
            // Stops the killer after one firing. Otherwise the second frame would use the victim
            // pointer after the node is gone.
            killer->unschedule("kill");
        },
        "kill");
    victim->schedule([&](float) { ++victimFired; }, "victim");
    // Gives the victim an entry among the actions too, one that never finishes by itself and so
    // has to be ended by the removal.
    victim->runAction(act::forever(act::rotateBy(1, 90)));
    frames(2);
    EXPECT_EQ(victimFired, 0);
    killer->removeFromParent();
    EXPECT_EQ(Node::liveNodes(), base);
}

TEST_F(CoreScheduler, SchedulerCountsWhatIsRegistered) {
    Scheduler& s = Director::instance().scheduler();
    std::size_t timers = s.timerCount(), actions = s.actionCount();
    node_->schedule([](float) {}, 1.f, "x");
    node_->scheduleUpdate();
    node_->runAction(act::delay(1));
    // The interval timer and the per-frame update count as one timer each. After the removal below
    // both counts drop at once, with no frame in between.
    EXPECT_EQ(s.timerCount(), timers + 2);
    EXPECT_EQ(s.actionCount(), actions + 1);
    node_->removeFromParent();
    EXPECT_EQ(s.timerCount(), timers);
    EXPECT_EQ(s.actionCount(), actions);
}

TEST_F(CoreScheduler, ALayerTakenDownBetweenFramesStopsItsNodesAndLeavesTheRestRunning) {
    // Many nodes, so that their entries are swept in batches rather than one
    // by one; new nodes made right after may take the freed nodes' places.
    Scheduler& s = Director::instance().scheduler();
    const long base = Node::liveNodes();
    const std::size_t timers = s.timerCount(), actions = s.actionCount();
    std::vector<int> goneTicks(400, 0), newTicks(400, 0), newSteps(400, 0);
    // The call-backs keep a reference to the ticks vector and pointers into the steps vector, so
    // both must outlive the nodes and must not be resized while they run.
    auto populate = [](Node* parent, std::vector<int>& ticks, std::vector<int>* steps) {
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            Node* n = Node::create();
            parent->addChild(n);
            n->schedule([&ticks, i](float) { ++ticks[i]; }, "tick");
            int* step = steps ? &(*steps)[i] : nullptr;
            // A zero delay makes each round of the endless sequence take no time, so it must not
            // hang the frame it runs in.
            n->runAction(act::forever(act::sequence({act::delay(0), act::call([step] {
                                                         if (step) ++*step;
                                                     })})));
        }
    };
    Layer* gone = Layer::create();
    scene_->addChild(gone);
    populate(gone, goneTicks, nullptr);
    frames(2);
    const std::vector<int> before = goneTicks;
    ASSERT_GT(before[0], 0);
    gone->removeFromParent();
    // The counts must already be exact here, before any frame has run, however the removed entries
    // are swept.
    EXPECT_EQ(s.timerCount(), timers);
    EXPECT_EQ(s.actionCount(), actions);
    Layer* fresh = Layer::create();
    scene_->addChild(fresh);
    populate(fresh, newTicks, &newSteps);
    frames(3);
    EXPECT_EQ(goneTicks, before) << "a taken-down node's timer fired";
    for (std::size_t i = 0; i < newTicks.size(); ++i) {
        ASSERT_EQ(newTicks[i], 3) << "node " << i;
        // Ticks are exact, one per frame, but the number of zero-length rounds a frame runs is
        // left open, so the steps are only required to be above zero.
        ASSERT_GT(newSteps[i], 0) << "node " << i;
    }
    EXPECT_EQ(s.timerCount(), timers + 400);
    EXPECT_EQ(s.actionCount(), actions + 400);
    fresh->removeFromParent();
    // A frame ends with a pool drain, so references waiting there are gone before live nodes are
    // counted.
    frames(1);
    EXPECT_EQ(Node::liveNodes(), base);
    EXPECT_EQ(s.timerCount(), timers);
    EXPECT_EQ(s.actionCount(), actions);
}

// ---- one frame --------------------------------------------------------------

class Recorder : public Ref {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    // Writes its entry on destruction. The object is autoreleased during the frame, so "drain"
    // marks the moment the pool lets it go.
    ~Recorder() override { log_.push_back("drain"); }

private:
    std::vector<std::string>& log_;
};

class EnterRecorder : public Scene {
public:
    explicit EnterRecorder(std::vector<std::string>& log) : log_(log) {}
    void onEnter() override {
        // Logged before the base call, so the entry comes ahead of anything that entering the
        // scene sets off.
        log_.push_back("enter");
        Scene::onEnter();
    }

private:
    std::vector<std::string>& log_;
};

class UpdateRecorder : public Node {
public:
    explicit UpdateRecorder(std::vector<std::string>& log) : log_(log) {}
    void update(float) override { log_.push_back("update"); }

private:
    std::vector<std::string>& log_;
};

// One frame is logged from end to end: posted task, scene switch, actions, updates and timers,
// draw, pool drain. Timers and actions registered before the scene enters take part in this same
// frame, unlike those scheduled while a frame is running.
TEST_F(CoreScheduler, PhasesOfOneFrameRunInTheDocumentedOrder) {
    std::vector<std::string> log;
    auto* listener = MultiTouchListener::create();
    listener->onBegan = [&](const std::vector<Touch>&) { log.push_back("touch"); };
    // Tied to a node of the old scene, so the touch has to be delivered before the frame replaces
    // that scene.
    Director::instance().dispatcher().add(listener, node_);

    auto* next = new EnterRecorder(log);
    next->init();
    next->autorelease();
    auto* first = Node::create();
    auto* second = Node::create();
    auto* updater = new UpdateRecorder(log);
    updater->autorelease();
    next->addChild(first);
    next->addChild(second);
    next->addChild(updater);
    // Registered before the scene runs: all of it starts when it enters.
    second->runAction(act::call([&] { log.push_back("action second"); }));
    first->runAction(act::call([&] { log.push_back("action first"); }));
    // Actions are grouped by node, in the order the nodes first received one. This second action
    // of "second" therefore runs ahead of the one "first" was given before it.
    second->runAction(act::call([&] { log.push_back("action second again"); }));
    // Sixteen intervals fit in the frame, but a repeat count of 0 allows one firing. It is
    // registered ahead of the update and the per-frame timer, yet is expected after both.
    first->schedule([&](float) { log.push_back("timer"); }, 0.001f, 0, 0.f, "timer");
    updater->scheduleUpdate();
    second->schedule([&](float) { log.push_back("every frame"); }, "frame");
    first->scheduleOnce([&](float) { log.push_back("once"); }, 0.f, "once");

    // The switch waits for the frame: "enter" comes after the task, though the task is posted
    // later than this request.
    Director::instance().replaceScene(next);
    Director::instance().postToMainThread([&] {
        log.push_back("task");
        (new Recorder(log))->autorelease();
    });
    Director::instance().setDrawHook([&] { log.push_back("draw"); });
    press({10, 10});  // delivered now, before the frame
    frames(1);
    const std::vector<std::string> expected = {
        "touch",        "task",          "enter",       "action second", "action second again", "action first",
        "update",       "every frame",   "timer",       "once",          "draw",                "drain"};
    EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace eng::test

// The director: scene changes with and without transitions, the frame loop,
// the screen and the main-thread queue.
#include "support/engine_fixture.h"

#include <thread>

#include "engine/action.h"
#include "engine/events.h"
#include "engine/scheduler.h"

namespace eng::test {
namespace {

class CoreDirector : public EngineFixture {};

// A scene that counts its frames (per-frame timer, interval timer, action)
// and its input, and reports its destruction.
class ProbeScene : public Scene {
public:
    // Returns an autoreleased scene: a test that needs it after it was replaced, or before it is
    // handed to the director, holds it in a RefPtr. The call-backs capture the plain pointer,
    // because a counted reference held by the scene's own timers would keep the scene alive for
    // ever.
    static ProbeScene* make(const std::string& name, bool* destroyed = nullptr) {
        auto* s = new ProbeScene;
        s->destroyed_ = destroyed;
        s->init();
        s->setName(name);
        s->autorelease();
        s->schedule([s](float) { ++s->perFrame; }, "frame");
        // At 60 frames a second 0.05 s is three frames, so this counter goes up at a third of the
        // speed of perFrame.
        s->schedule([s](float) { ++s->interval; }, 0.05f, "interval");
        // A delay of zero and a call make one round of the sequence, and a round takes one frame,
        // so actionSteps keeps pace with perFrame.
        s->runAction(act::forever(act::sequence({act::delay(0.f), act::call([s] { ++s->actionSteps; })})));
        auto* touch = MultiTouchListener::create();
        // Presses and releases add to the same counter, so a press without its release counts as
        // one.
        touch->onBegan = [s](const std::vector<Touch>&) { ++s->touches; };
        touch->onEnded = [s](const std::vector<Touch>&) { ++s->touches; };
        Director::instance().dispatcher().add(touch, s);
        auto* key = KeyListener::create();
        key->onReleased = [s](int) { ++s->keys; };
        Director::instance().dispatcher().add(key, s);
        return s;
    }
    ~ProbeScene() override {
        // The flag belongs to the test and has to outlive the scene; null means that nobody asks.
        if (destroyed_) *destroyed_ = true;
    }
    int perFrame = 0, interval = 0, actionSteps = 0, touches = 0, keys = 0;

private:
    bool* destroyed_ = nullptr;
};

TEST_F(CoreDirector, FirstSceneEntersInTheNextFrameAndIsTraced) {
    auto* s = ProbeScene::make("First");
    Director::instance().runWithScene(s);
    // runWithScene() just records the request. The scene enters at the start of the next frame and
    // is ticked in that same frame, hence perFrame is 1 after one frame.
    EXPECT_EQ(running(), nullptr);
    frames(1);
    EXPECT_EQ(running(), s);
    EXPECT_TRUE(s->isRunning());
    EXPECT_EQ(s->perFrame, 1);
    EXPECT_EQ(traced("scene"), std::vector<std::string>{"First"});
}

TEST_F(CoreDirector, SceneWithoutANameIsTracedByItsFirstChild) {
    Scene* s = Scene::create();
    Node* layer = Node::create();
    layer->setName("Pizza_Level1");
    s->addChild(layer);
    Scene* seen = nullptr;
    // The trace takes the child's name, but the hook is given the scene itself, which the last
    // check tells apart.
    Director::instance().setSceneStartHook([&](Scene* started) { seen = started; });
    runScene(s);
    EXPECT_EQ(traced("scene"), std::vector<std::string>{"Pizza_Level1"});
    EXPECT_EQ(seen, s);
}

TEST_F(CoreDirector, ReplaceWithoutTransitionSwapsAtTheNextFrame) {
    bool oldGone = false;
    // Counted before any scene exists. A ProbeScene is a single node, so base + 1 at the end means
    // that B is there and A is gone.
    const long base = Node::liveNodes();
    auto* a = ProbeScene::make("A", &oldGone);
    runScene(a);
    auto* b = ProbeScene::make("B");
    Director::instance().replaceScene(b);
    EXPECT_EQ(running(), a);
    frames(1);
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(running(), b);
    EXPECT_FALSE(Director::instance().isInTransition());
    EXPECT_EQ(b->perFrame, 1);
    EXPECT_EQ(Node::liveNodes(), base + 1);
}

struct TransitionCase {
    const char* what;
    Transition how;
    // Length in frames at 60 a second: 0.5 s is 30 and 1.0 s is 60.
    int frames;
};

TEST_F(CoreDirector, DuringATransitionBothScenesTickInputIsDroppedAndTheOldSceneGoesAtTheEnd) {
    const TransitionCase cases[] = {
        {"fade 0.5", Transition::fade(0.5f), 30},
        {"page turn 1.0", Transition::pageTurn(1.0f), 60},
        {"page turn back 1.0", Transition::pageTurn(1.0f, true), 60},
    };
    for (const auto& c : cases) {
        // Gives each case a fresh director, and the base is counted after it. The trace may still
        // hold names from earlier cases, so its last entry is what gets compared.
        Director::reset();
        const long base = Node::liveNodes();
        bool oldGone = false;
        auto* a = ProbeScene::make("A", &oldGone);
        runScene(a);
        auto* b = ProbeScene::make("B");
        // A has already been ticked when its scene was started, so its counters are compared by
        // difference; B starts from zero.
        int aFrames = a->perFrame, aSteps = a->actionSteps;
        Director::instance().replaceScene(b, c.how);
        frames(1);
        EXPECT_EQ(running(), b) << c.what;
        EXPECT_EQ(Director::instance().getOutgoingScene(), a) << c.what;
        EXPECT_TRUE(Director::instance().isInTransition()) << c.what;
        EXPECT_EQ(Director::instance().transitionKind(), c.how.kind) << c.what;
        EXPECT_EQ(Director::instance().isTransitionBackward(), c.how.backward) << c.what;
        EXPECT_TRUE(b->isRunning()) << c.what << ": the new scene enters when the transition starts";
        EXPECT_EQ(traced("scene").back(), "B") << c.what;

        press({100, 100});
        release({100, 100});
        key();  // one more frame
        frames(c.frames - 3);
        EXPECT_FALSE(oldGone) << c.what << ": still there in the transition's last frame";
        // After 29 of 30 frames the progress is 29 / 30, about 0.967. The interval timer has fired
        // 29 / 3 = 9 times by then, rounded down.
        EXPECT_NEAR(Director::instance().transitionProgress(), 1.f - 1.f / float(c.frames), 1e-4) << c.what;
        EXPECT_EQ(a->perFrame - aFrames, c.frames - 1) << c.what << ": the old scene ticks";
        EXPECT_EQ(a->actionSteps - aSteps, c.frames - 1) << c.what;
        EXPECT_EQ(b->perFrame, c.frames - 1) << c.what << ": the new scene ticks";
        EXPECT_EQ(b->interval, (c.frames - 1) / 3) << c.what;
        EXPECT_EQ(a->touches + b->touches, 0) << c.what << ": touches dropped";
        EXPECT_EQ(a->keys + b->keys, 0) << c.what << ": keys dropped";

        frames(1);  // the last frame of the transition
        // The transition is drawn in its 30th frame with both scenes still there; the old one is
        // released when the 31st begins.
        EXPECT_FALSE(oldGone) << c.what;
        frames(1);  // its end: the old scene exits and is released
        EXPECT_TRUE(oldGone) << c.what;
        EXPECT_FALSE(Director::instance().isInTransition()) << c.what;
        EXPECT_FALSE(Director::instance().isTransitionBackward()) << c.what;
        EXPECT_EQ(Director::instance().getOutgoingScene(), nullptr) << c.what;
        EXPECT_EQ(Node::liveNodes(), base + 1) << c.what;
        // No release follows, so one touch is expected and not two.
        press({100, 100});
        key();
        EXPECT_EQ(b->touches, 1) << c.what << ": input flows again";
        EXPECT_EQ(b->keys, 1) << c.what;
    }
}

TEST_F(CoreDirector, ReplaceRequestedDuringATransitionWaitsForItsEndAndTheLastWins) {
    bool aGone = false, bGone = false, cGone = false;
    auto* a = ProbeScene::make("A", &aGone);
    runScene(a);
    auto* b = ProbeScene::make("B", &bGone);
    Director::instance().replaceScene(b, Transition::fade(0.5f));
    frames(10);
    auto* c = ProbeScene::make("C", &cGone);
    auto* d = ProbeScene::make("D");
    // There is room for one waiting request. D takes C's place, and as nothing else holds C it is
    // destroyed without having entered, which is why it is missing from the trace below.
    Director::instance().replaceScene(c, Transition::fade(0.5f));
    Director::instance().replaceScene(d, Transition::none());
    frames(1);
    EXPECT_TRUE(cGone) << "the superseded request is dropped without entering";
    EXPECT_EQ(running(), b);
    frames(20);  // frame 31: the fade ends, then D replaces B at once
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
    EXPECT_EQ(running(), d);
    EXPECT_FALSE(Director::instance().isInTransition());
    EXPECT_EQ(traced("scene"), (std::vector<std::string>{"A", "B", "D"}));
}

TEST_F(CoreDirector, ReplaceFromACallBackOfTheSceneBeingReplacedIsDeferred) {
    bool aGone = false;
    auto* a = ProbeScene::make("A", &aGone);
    int after = 0;
    // Held by the test because B is handed over from a call-back several frames later; an
    // autoreleased scene without an owner would be gone by then.
    RefPtr<ProbeScene> b = ProbeScene::make("B");
    // The 0.1 s are six frames: one in runScene() and the five after it. The scene must not be
    // swapped inside the call-back, since A's sequence is still being run at that moment; the
    // second call in the same sequence proves that it went on.
    a->runAction(act::sequence({act::delay(0.1f), act::call([&] {
                                    Director::instance().replaceScene(b.get(), Transition::fade(0.5f));
                                    Director::instance().replaceScene(b.get(), Transition::fade(0.5f));
                                }),
                                act::call([&] { ++after; })}));
    // Fires at frame 30, while the fade that began at frame 7 is still running and A is still
    // being ticked.
    a->schedule([&](float) { Director::instance().replaceScene(b.get()); }, 0.5f, 0, 0.f, "late");
    runScene(a);
    frames(5);
    EXPECT_EQ(running(), a);
    EXPECT_EQ(after, 1) << "the call-back's sequence finished its update";
    frames(1);
    EXPECT_EQ(running(), b.get());
    EXPECT_TRUE(Director::instance().isInTransition());
    // The old scene keeps ticking through the fade; its one-shot at 0.5 s
    // asks for the scene that is already running, which changes nothing.
    frames(40);
    EXPECT_TRUE(aGone);
    EXPECT_EQ(running(), b.get());
    EXPECT_EQ(traced("scene"), (std::vector<std::string>{"A", "B"})) << "a replace by the running scene is ignored";
}

TEST_F(CoreDirector, NeverTwoScenesLeftRunning) {
    // The references keep all five scenes alive after they were replaced, so isRunning() can still
    // be asked of each one.
    std::vector<RefPtr<ProbeScene>> scenes;
    for (int i = 0; i < 5; ++i) scenes.emplace_back(ProbeScene::make(std::string("S") + std::to_string(i)));
    runScene(scenes[0].get());
    const Transition hows[] = {Transition::fade(0.5f), Transition::none(), Transition::pageTurn(1.f),
                               Transition::fade(0.5f)};
    for (int i = 1; i < 5; ++i) {
        Director::instance().replaceScene(scenes[i].get(), hows[i - 1]);
        // The waits are 7, 14, 21 and 28 frames. S1's fade takes 30, but S2 is asked for after 7
        // and S3 after 21, so S3 supersedes S2 before it has entered.
        frames(i * 7);  // some requests arrive during the previous transition
    }
    // Long enough for the page turn of 60 frames and the last fade of 30 to finish one after the
    // other.
    frames(120);
    int runningScenes = 0;
    for (auto& s : scenes) runningScenes += s->isRunning() ? 1 : 0;
    EXPECT_EQ(runningScenes, 1);
    EXPECT_EQ(running(), scenes[4].get());
}

TEST_F(CoreDirector, ReplacingScenesLeaksNothing) {
    const long nodes = Node::liveNodes();
    const long objects = Ref::liveObjects();
    for (int round = 0; round < 3; ++round) {
        Scene* s = Scene::create();
        Layer* l = Layer::create();
        s->addChild(l);
        for (int i = 0; i < 20; ++i) {
            Node* n = Node::create();
            l->addChild(n);
            // Gives each node an endless action, a timer and a listener. None of them ends by
            // itself, so they must be released together with their node; their call-backs hold the
            // plain pointer and do not keep the node alive.
            n->runAction(act::forever(act::rotateBy(1, 360)));
            n->schedule([n](float) { n->setScale(2); }, 0.1f, "grow");
            auto* touch = MultiTouchListener::create();
            touch->onBegan = [n](const std::vector<Touch>&) { n->removeFromParent(); };
            Director::instance().dispatcher().add(touch, n);
        }
        Director::instance().replaceScene(s, round == 1 ? Transition::fade(0.5f) : Transition::none());
        // More than the 30 frames of the fade in round 1, so that each round ends with its
        // transition finished.
        frames(40);
    }
    Director::instance().replaceScene(Scene::create());
    frames(2);
    // The counts were taken before the first scene. The last scene has no children, so it adds one
    // node and one object; a forgotten action, timer or listener would show in the second count.
    EXPECT_EQ(Node::liveNodes(), nodes + 1) << "only the last, empty scene is left";
    EXPECT_EQ(Ref::liveObjects(), objects + 1);
}

TEST_F(CoreDirector, FrameIntervalSetsTheClockStep) {
    EXPECT_DOUBLE_EQ(Director::instance().getAnimationInterval(), 1.0 / 60.0);
    Director::instance().setAnimationInterval(1.0 / 30.0);
    Scene* s = Scene::create();
    Node* n = Node::create();
    s->addChild(n);
    n->runAction(act::moveTo(0.5f, {10, 0}));
    runScene(s);
    // With the one in runScene() these make 14 frames of 1/30 s, about 0.467 s, just short of the
    // move's 0.5 s. The 15th frame completes it.
    frames(13);
    EXPECT_NE(n->getPositionX(), 10.f);
    frames(1);
    EXPECT_EQ(n->getPositionX(), 10.f);
    EXPECT_NEAR(now(), 0.5, 1e-9);
    EXPECT_EQ(Director::instance().frameCount(), 15u);
    // An interval of zero would make a clock that never advances; the previous value stays in
    // force.
    Director::instance().setAnimationInterval(0);  // refused
    EXPECT_DOUBLE_EQ(Director::instance().getAnimationInterval(), 1.0 / 30.0);
}

TEST_F(CoreDirector, StoppedLoopRunsNoFramesAndRestartsWithoutACatchUpBurst) {
    Scene* s = Scene::create();
    Node* n = Node::create();
    s->addChild(n);
    // 60 units in one second are one unit a frame, so the position tells directly how many frames
    // the action has seen.
    n->runAction(act::moveBy(1.f, {60, 0}));
    runScene(s);
    Director::instance().stopAnimation();
    EXPECT_FALSE(Director::instance().isAnimating());
    frames(100);
    seconds(5);
    // The one frame is the one runScene() ran; neither way of asking for more gets through while
    // the loop is stopped.
    EXPECT_EQ(Director::instance().frameCount(), 1u);
    EXPECT_NEAR(n->getPositionX(), 1.f, 1e-4);
    Director::instance().startAnimation();
    frames(1);
    EXPECT_NEAR(n->getPositionX(), 2.f, 1e-4) << "one frame's worth, not the time spent stopped";
}

TEST_F(CoreDirector, EndStopsTheLoop) {
    runScene(Scene::create());
    Director::instance().end();
    EXPECT_TRUE(Director::instance().isEnded());
    frames(3);
    EXPECT_EQ(Director::instance().frameCount(), 1u);
}

TEST_F(CoreDirector, VisibleSizeAndOriginAreSettable) {
    Director::instance().setVisibleSize({1080, 1920});
    Director::instance().setVisibleOrigin({0, 40});
    EXPECT_EQ(Director::instance().getVisibleSize(), Size(1080, 1920));
    EXPECT_EQ(Director::instance().getVisibleOrigin(), Vec2(0, 40));
    // A scene takes its content size from the visible size, so the new size has to be set before
    // the scene is created.
    EXPECT_EQ(Scene::create()->getContentSize(), Size(1080, 1920));
    Director::instance().setView(std::make_unique<View>(View{"Cooking", {1080, 1920}}));
    ASSERT_NE(Director::instance().getView(), nullptr);
    EXPECT_EQ(Director::instance().getView()->title, "Cooking");
    Director::instance().setDisplayStats(false);
    EXPECT_FALSE(Director::instance().isDisplayingStats());
}

TEST_F(CoreDirector, TasksPostedFromOtherThreadsRunAtTheStartOfTheNextFrame) {
    Scene* s = Scene::create();
    runScene(s);
    std::vector<int> order;
    std::vector<std::thread> threads;
    // Four threads post 50 tasks each, 200 in all. The list needs no lock, since the tasks that
    // write to it run on the main thread, one after the other.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &order] {
            for (int i = 0; i < 50; ++i)
                Director::instance().postToMainThread([t, &order] { order.push_back(t); });
        });
    for (auto& th : threads) th.join();
    EXPECT_TRUE(order.empty()) << "nothing runs on the posting threads";
    bool sawTaskFirst = false;
    // The action looks at the list during the frame: all 200 entries must be there already, so the
    // queue was emptied before the actions ran.
    s->runAction(act::call([&] { sawTaskFirst = order.size() == 200; }));
    // The outer task runs in the next frame and posts the inner one while the queue is being
    // worked through. The 99, a number no thread uses, must not appear until the frame after;
    // otherwise a task that posts itself again could hold up a frame without end.
    Director::instance().postToMainThread([&] {
        Director::instance().postToMainThread([&] { order.push_back(99); });
    });
    frames(1);
    EXPECT_EQ(order.size(), 200u);
    EXPECT_TRUE(sawTaskFirst) << "tasks run before the frame's actions";
    frames(1);
    EXPECT_EQ(order.back(), 99) << "a task posted by a task waits for the next frame";
}

class FailingLayer : public Layer {
public:
    bool init() override { return false; }
};

TEST_F(CoreDirector, FactoryWhoseSetUpFailsReturnsNullAndLeaksNothing) {
    const long base = Node::liveNodes();
    auto* layer = new FailingLayer;
    EXPECT_FALSE(layer->init());
    delete layer;
    struct Maker : Node {
        // The caller gets null and has nothing left to delete, so createWith() has to release the
        // object itself when init() returns false; the count of live nodes confirms it.
        static Node* make() { return createWith(new FailingLayer); }
    };
    EXPECT_EQ(Maker::make(), nullptr);
    EXPECT_EQ(Node::liveNodes(), base);
}

TEST_F(CoreDirector, ResetReleasesEverything) {
    const long base = Node::liveNodes();
    runScene(ProbeScene::make("A"));
    Director::instance().replaceScene(ProbeScene::make("B"), Transition::fade(0.5f));
    // Three frames into the 30 of the fade, so the reset meets the fullest state: A going out, B
    // running, C waiting and a task in the queue.
    frames(3);
    Director::instance().replaceScene(ProbeScene::make("C"));
    Director::instance().postToMainThread([] { ADD_FAILURE() << "dropped by reset"; });
    Director::reset();
    EXPECT_EQ(Node::liveNodes(), base);
    EXPECT_EQ(running(), nullptr);
    EXPECT_EQ(Director::instance().frameCount(), 0u);
    EXPECT_EQ(Director::instance().scheduler().timerCount(), 0u);
    // Runs the new director once: if the posted task had survived the reset, it would report its
    // failure here.
    frames(1);
}

}  // namespace
}  // namespace eng::test

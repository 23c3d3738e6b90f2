// Touch and key input: coordinates, priority, claiming, enabling, scope and
// changes made by handlers while an event is being delivered.
#include "support/engine_fixture.h"

#include "engine/action.h"
#include "engine/events.h"

namespace eng::test {
namespace {

// Feeds touches and keys to the dispatcher and compares the order of the handler calls with an
// expected log. SetUp puts a scene on screen first, because listeners hear input only while their
// node is in the running scene. A touch is offered to the claiming listeners one at a time, front
// to back, and what nobody claims goes to the multi-touch listeners as one group. The helpers
// multi and claimer build a node with one listener each and write to the shared log_, so a test
// mostly arranges nodes, sends input and checks log_, clearing it between phases.
class CoreEvents : public EngineFixture {
protected:
    CoreEvents() : EngineFixture({768, 1024}) {}
    void SetUp() override {
        EngineFixture::SetUp();
        scene_ = Scene::create();
        runScene(scene_);
    }
    EventDispatcher& input() { return Director::instance().dispatcher(); }

    // A node with a multi-touch listener that logs "<name> <phase> <count>".
    Node* multi(const std::string& name, Node* parent, int z = 0) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        auto* l = MultiTouchListener::create();
        // Builds one handler per phase. The name is copied into each because the handlers run long
        // after this function has returned.
        auto note = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch>& t) {
                log_.push_back(name + " " + phase + " " + std::to_string(t.size()));
            };
        };
        l->onBegan = note("began");
        l->onMoved = note("moved");
        l->onEnded = note("ended");
        l->onCancelled = note("cancelled");
        input().add(l, n);
        return n;
    }
    // A node with a claiming listener that claims when `claim` says so.
    Node* claimer(const std::string& name, Node* parent, bool claim, int z = 0) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        auto* l = TouchClaimListener::create();
        l->onBegan = [this, name, claim](const Touch&) {
            log_.push_back(name + " began");
            return claim;
        };
        l->onMoved = [this, name](const Touch&) { log_.push_back(name + " moved"); };
        l->onEnded = [this, name](const Touch&) { log_.push_back(name + " ended"); };
        l->onCancelled = [this, name](const Touch&) { log_.push_back(name + " cancelled"); };
        input().add(l, n);
        return n;
    }

    // Not an owning pointer: the director keeps the scene alive while it runs, so it must not be
    // used once another scene has replaced it.
    Scene* scene_ = nullptr;
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(CoreEvents, ViewPointsBecomeWorldPoints) {
    std::vector<Touch> seen;
    Node* n = Node::create();
    scene_->addChild(n);
    auto* l = MultiTouchListener::create();
    l->onBegan = l->onMoved = l->onEnded = [&](const std::vector<Touch>& t) { seen = t; };
    input().add(l, n);
    // The view is 1024 high and its y axis is flipped: 1024 - 24 = 1000. In the move below, 1024 -
    // 124 = 900.
    input().touchesBegan({{3, {10, 24}}});  // view: origin top-left, y down
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 3);
    EXPECT_EQ(seen[0].location, Vec2(10, 1000));
    input().touchesMoved({{3, {20, 124}}});
    EXPECT_EQ(seen[0].location, Vec2(20, 900));
    // After a single move the previous and start locations are both still the point where the
    // touch began.
    EXPECT_EQ(seen[0].previousLocation, Vec2(10, 1000));
    EXPECT_EQ(seen[0].startLocation, Vec2(10, 1000));
    Director::instance().setVisibleOrigin({5, 40});
    input().touchesEnded({{3, {0, 0}}});
    // View y 0 is the top edge, 1024, and the origin adds 40, giving 1064; x is 0 + 5.
    EXPECT_EQ(seen[0].location, Vec2(5, 1064)) << "the visible origin shifts the world point";
    // The fixture's world-coordinate helpers invert the conversion.
    press({123, 456});
    EXPECT_EQ(seen[0].location, Vec2(123, 456));
}

// Listeners are asked in reverse drawing order. Higher z comes first, and at equal z the node
// added later. A child with z 0 or more comes before its parent, a child with negative z after it.
// All decline, so the touch passes through the whole list.
TEST_F(CoreEvents, FrontMostListenerHearsFirst) {
    Node* back = claimer("back", scene_, false, 1);
    claimer("front", scene_, false, 2);
    claimer("sameZNewer", scene_, false, 2);
    claimer("behindParent", back, false, -1);
    claimer("aboveParent", back, false, 0);
    press({1, 1});
    EXPECT_EQ(log_, (Log{"sameZNewer began", "front began", "aboveParent began", "back began", "behindParent began"}));
    log_.clear();
    // The subtree of "back" moves as one block and keeps its inner order.
    back->setLocalZOrder(5);  // now in front of everything, its children with it
    // Touch 0 is still down, so the second press needs another id.
    press({1, 1}, 1);
    EXPECT_EQ(log_, (Log{"aboveParent began", "back began", "behindParent began", "sameZNewer began", "front began"}));
}

// A global z of 1 beats the default, although the local z values, 0 against 10, would give the
// opposite order.
TEST_F(CoreEvents, GlobalZOrderComesBeforeTheSceneGraph) {
    Node* low = claimer("low", scene_, false, 10);
    Node* high = claimer("high", scene_, false, 0);
    high->setGlobalZOrder(1);
    (void)low;
    press({1, 1});
    EXPECT_EQ(log_, (Log{"high began", "low began"}));
}

TEST_F(CoreEvents, ClaimedTouchIsSwallowedAndTheRestGoToMultiTouchListeners) {
    multi("multi", scene_, 0);
    Node* lower = claimer("lowerClaimer", scene_, true, 1);
    Node* declines = claimer("decliner", scene_, false, 2);
    (void)lower;
    (void)declines;
    // Claimers get a separate call for each touch even when both arrive in one event, hence two
    // rounds in the log.
    input().touchesBegan({{0, {1, 1}}, {1, {2, 2}}});
    // Each touch is offered to the claimers front first; the first that
    // claims takes it; the multi-touch listener gets none.
    EXPECT_EQ(log_, (Log{"decliner began", "lowerClaimer began", "decliner began", "lowerClaimer began"}));
    log_.clear();
    input().touchesMoved({{0, {3, 3}}, {1, {4, 4}}});
    // After a claim the later phases go straight to the claimer; the decliner in front of it is
    // not asked again.
    EXPECT_EQ(log_, (Log{"lowerClaimer moved", "lowerClaimer moved"}));
    log_.clear();
    input().touchesEnded({{0, {3, 3}}, {1, {4, 4}}});
    EXPECT_EQ(log_, (Log{"lowerClaimer ended", "lowerClaimer ended"}));
}

TEST_F(CoreEvents, UnclaimedTouchesReachMultiTouchListenersTogether) {
    multi("a", scene_, 0);
    multi("b", scene_, 1);
    // Two steps give two moves, so each listener logs four entries, and each entry holds both
    // fingers.
    twoFingers({10, 10}, {20, 20}, {30, 30}, {40, 40}, 2);
    EXPECT_EQ(log_, (Log{"b began 2", "a began 2", "b moved 2", "a moved 2", "b moved 2", "a moved 2", "b ended 2",
                         "a ended 2"}));
}

TEST_F(CoreEvents, MixedClaimsSplitOneEvent) {
    multi("multi", scene_, 0);
    Node* c = Node::create();
    scene_->addChild(c, 1);
    auto* l = TouchClaimListener::create();
    l->onBegan = [](const Touch& t) { return t.id == 1; };  // claims only finger 1
    input().add(l, c);
    input().touchesBegan({{0, {1, 1}}, {1, {2, 2}}});
    // Finger 1 is taken out of the group before the multi-touch listener is called, so the count
    // is 1 instead of 2.
    EXPECT_EQ(log_, (Log{"multi began 1"}));
}

TEST_F(CoreEvents, DisabledListenerGetsNothingAndLaterMovesResumeWhenReEnabled) {
    Node* m = multi("multi", scene_);
    Node* c = claimer("claim", scene_, true, 1);
    press({1, 1}, 0);  // claimed by "claim"
    // Disabling keeps the claim. Touch 0 still belongs to "claim", so after it is enabled again
    // its moves go there and not to "multi".
    input().setEnabledFor(c, false);
    input().setEnabledFor(m, false);
    press({5, 5}, 1);  // nobody claims, multi is off
    move({2, 2}, 0);
    move({6, 6}, 1);
    EXPECT_EQ(log_, (Log{"claim began"}));
    log_.clear();
    input().setEnabledFor(c, true);
    input().setEnabledFor(m, true);
    // Touch 1 now reaches "multi" although its beginning was missed, since the dispatcher kept
    // track of it as being down.
    move({3, 3}, 0);
    move({7, 7}, 1);
    release({3, 3}, 0);
    release({7, 7}, 1);
    EXPECT_EQ(log_, (Log{"claim moved", "multi moved 1", "claim ended", "multi ended 1"}))
        << "no replay of what was missed; moves of earlier touches flow again";
    for (EventListener* l : input().listenersFor(c)) EXPECT_TRUE(l->isEnabled());
}

// Covers three ways of being outside: a node without a scene, a node in a scene that is not
// running, and a node taken out of the running one.
TEST_F(CoreEvents, ListenersOutsideTheRunningSceneHearNothing) {
    RefPtr<Node> loose = Node::create();
    multi("loose", loose.get());
    RefPtr<Scene> other = Scene::create();
    multi("otherScene", other.get());
    Node* detached = multi("detached", scene_);
    RefPtr<Node> keep(detached);
    // The reference above keeps the node alive once its parent lets go. Passing false leaves its
    // listener in place, so it can hear again when the node is added back.
    detached->removeFromParent(false);
    press({1, 1});
    key();
    EXPECT_TRUE(log_.empty());
    scene_->addChild(detached);
    // The press reached nobody, but the touch still counts as down, so its end is delivered to the
    // node that has returned.
    release({1, 1});
    EXPECT_EQ(log_, (Log{"detached ended 1"})) << "listeners come back with their node";
}

// Removal takes effect within the event being delivered. The z values 2, 1 and 0 put claimSelf
// first and victim last, so each removal happens before the removed listener's next turn.
TEST_F(CoreEvents, HandlersMayRemoveListenersAndNodesWhileAnEventIsDelivered) {
    const long base = Node::liveNodes();
    Node* victim = multi("victim", scene_, 0);
    Node* self = Node::create();
    scene_->addChild(self, 1);
    auto* l = MultiTouchListener::create();
    // Logs before removing, because the last step takes away the node that this handler belongs
    // to.
    l->onBegan = [&, self, victim](const std::vector<Touch>&) {
        log_.push_back("self began");
        victim->removeFromParent();  // lower priority: must not be called now
        self->removeFromParent();    // its own node, inside its own handler
    };
    input().add(l, self);
    Node* claimSelf = Node::create();
    scene_->addChild(claimSelf, 2);
    auto* c = TouchClaimListener::create();
    c->onBegan = [claimSelf](const Touch&) {
        claimSelf->removeFromParent();
        return true;
    };
    c->onEnded = [&](const Touch&) { ADD_FAILURE() << "removed claimer heard the end"; };
    input().add(c, claimSelf);
    input().touchesBegan({{0, {1, 1}}, {1, {2, 2}}});  // 0 claimed by claimSelf, 1 to the others
    // Touch 0 is claimed and its claimer removes itself, so touch 1 finds no claimer and goes to
    // "self", which removes "victim" before its turn.
    EXPECT_EQ(log_, (Log{"self began"}));
    input().touchesEnded({{0, {1, 1}}, {1, {2, 2}}});
    // Lets a frame pass so that releases put off during delivery are done before nodes are
    // counted.
    frames(1);
    EXPECT_EQ(Node::liveNodes(), base);
}

TEST_F(CoreEvents, ListenerRemovedDirectlyStopsHearing) {
    Node* n = Node::create();
    scene_->addChild(n);
    RefPtr<KeyListener> l = KeyListener::create();  // checked after removal
    int keys = 0;
    l->onReleased = [&](int code) {
        ++keys;
        EXPECT_EQ(code, 42);
    };
    input().add(l.get(), n);
    EXPECT_TRUE(l->isRegistered());
    EXPECT_EQ(l->getNode(), n);
    key(42);
    // Takes away the listener alone. The node stays in the scene, so the silence afterwards is due
    // to the removal and not to a missing node.
    input().remove(l.get());
    EXPECT_FALSE(l->isRegistered());
    key(42);
    EXPECT_EQ(keys, 1);
}

TEST_F(CoreEvents, EveryKeyListenerHearsAnyKeyUnlessDisabled) {
    std::vector<std::string> heard;
    for (const char* name : {"a", "b", "c"}) {
        Node* n = Node::create();
        n->setName(name);
        scene_->addChild(n);
        auto* l = KeyListener::create();
        l->onReleased = [&heard, name](int) { heard.push_back(name); };
        input().add(l, n);
    }
    input().setEnabledFor(scene_->getChildByName("b"), false);
    key(kKeyBack);
    key(82);
    // Keys follow the same order as touches, newest first at equal z, but no listener can keep a
    // key from the others. Each key therefore gives "c" and then "a".
    EXPECT_EQ(heard, (std::vector<std::string>{"c", "a", "c", "a"}));
}

TEST_F(CoreEvents, TouchesAndKeysDuringATransitionAreDropped) {
    Scene* next = Scene::create();
    multi("next", next);
    multi("old", scene_);
    press({1, 1}, 0);  // began before: "old began"
    Director::instance().replaceScene(next, Transition::fade(0.5f));
    frames(1);
    press({2, 2}, 1);  // begins during the transition
    move({3, 3}, 0);
    key();
    // With the frame above and the one key() runs, this makes 32, one more than the 31 the fade
    // needs to finish.
    frames(30);
    ASSERT_FALSE(Director::instance().isInTransition());
    // The dispatcher remembers that touch 1 began while input was held back and drops its end too,
    // so "next" does not get an end without a beginning.
    release({4, 4}, 1);  // began while held back: stays dropped
    move({5, 5}, 0);     // began before the transition and is still down
    press({6, 6}, 2);
    // Multi-touch listeners hear the moves of every touch that is down and
    // was not held back, also one that began before they were registered.
    EXPECT_EQ(log_, (Log{"old began 1", "next moved 1", "next began 1"}));
}

// Id 7 was never pressed. An unknown touch must not reach a listener that would expect to have
// seen it begin.
TEST_F(CoreEvents, EndedOrMovedWithoutBeganIsIgnored) {
    multi("m", scene_);
    move({1, 1}, 7);
    release({1, 1}, 7);
    EXPECT_TRUE(log_.empty());
}

TEST_F(CoreEvents, TapAndDragHelpersDeliverWholeGestures) {
    multi("m", scene_);
    tap({10, 10});
    EXPECT_EQ(log_, (Log{"m began 1", "m ended 1"}));
    log_.clear();
    drag({0, 0}, {100, 0}, 4);
    // One begin, four moves and one end make six entries.
    EXPECT_EQ(log_.size(), 6u);
    EXPECT_EQ(log_.back(), "m ended 1");
    log_.clear();
    // Nothing is down yet, so this first cancel leaves no entry; only the one after the press
    // does.
    cancel({1, 1});
    press({1, 1});
    cancel({1, 1});
    EXPECT_EQ(log_, (Log{"m began 1", "m cancelled 1"}));
}

}  // namespace
}  // namespace eng::test

// Scene-graph nodes: transforms, boxes, lookups, draw order and ownership.
#include "support/engine_fixture.h"

#include "engine/action.h"
#include "engine/events.h"
#include "engine/scheduler.h"

namespace eng::test {
namespace {

class CoreNode : public EngineFixture {};

TEST_F(CoreNode, DefaultsOfNodesLayersAndScenes) {
    Node* n = Node::create();
    EXPECT_EQ(n->getTag(), -1);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_EQ(n->getScaleX(), 1.f);
    EXPECT_EQ(n->getLocalZOrder(), 0);
    // Set before the scene and layer are created, because both are expected to report the visible
    // size as their content size.
    setVisibleSize({480, 320});
    Scene* s = Scene::create();
    Layer* l = Layer::create();
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(s->getContentSize(), Size(480, 320));
    EXPECT_EQ(l->getContentSize(), Size(480, 320));
}

struct BoxCase {
    const char* what;
    Size content;
    Vec2 anchor;
    Vec2 position;
    float sx, sy, rotation;
    Rect expected;
};

// Each case scales and turns the content about its anchor, which sits at the position. For
// "rotated -90 scaled", 20x10 at scale (2, 1) is 40x10 centred on the origin, x -20..20 and y
// -5..5; the quarter turn swaps the axes to x -5..5 and y -20..20, hence {-5, -20, 10, 40}.
// Mirroring moves the origin to -20 but keeps the width positive, and scale 0 leaves an empty box
// at the position.
TEST_F(CoreNode, BoundingBoxIsTheBoxOfTheTransformedContent) {
    const BoxCase cases[] = {
        {"plain", {20, 10}, {0, 0}, {5, 5}, 1, 1, 0, {5, 5, 20, 10}},
        {"centred", {20, 10}, {0.5f, 0.5f}, {100, 100}, 1, 1, 0, {90, 95, 20, 10}},
        {"scaled", {20, 10}, {0.5f, 0.5f}, {100, 100}, 2, 3, 0, {80, 85, 40, 30}},
        {"rotated 90", {20, 10}, {0.5f, 0.5f}, {100, 100}, 1, 1, 90, {95, 90, 10, 20}},
        {"rotated -90 scaled", {20, 10}, {0.5f, 0.5f}, {0, 0}, 2, 1, -90, {-5, -20, 10, 40}},
        {"rotated 180 corner anchor", {20, 10}, {0, 0}, {0, 0}, 1, 1, 180, {-20, -10, 20, 10}},
        {"mirrored", {20, 10}, {0, 0}, {0, 0}, -1, 1, 0, {-20, 0, 20, 10}},
        {"scale 0", {20, 10}, {0.5f, 0.5f}, {50, 60}, 0, 0, 0, {50, 60, 0, 0}},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        n->setContentSize(c.content);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        Rect b = n->getBoundingBox();
        // Compared with a tolerance because quarter turns go through floating-point sine and
        // cosine.
        EXPECT_NEAR(b.origin.x, c.expected.origin.x, 1e-4) << c.what;
        EXPECT_NEAR(b.origin.y, c.expected.origin.y, 1e-4) << c.what;
        EXPECT_NEAR(b.size.width, c.expected.size.width, 1e-4) << c.what;
        EXPECT_NEAR(b.size.height, c.expected.size.height, 1e-4) << c.what;
    }
}

TEST_F(CoreNode, RotatedBoxAt45DegreesGrowsBySquareRootOfTwo) {
    Node* n = Node::create();
    n->setContentSize({10, 10});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(50, 50);
    n->setRotation(45);
    Rect b = n->getBoundingBox();
    // Half the diagonal of the 10x10 square, about 7.07, so the box runs from about 42.93 to 57.07
    // on both axes.
    float half = 5.f * std::sqrt(2.f);
    EXPECT_NEAR(b.minX(), 50 - half, 1e-4);
    EXPECT_NEAR(b.maxY(), 50 + half, 1e-4);
}

TEST_F(CoreNode, BoundingBoxExcludesChildren) {
    Node* parent = Node::create();
    parent->setContentSize({10, 10});
    Node* child = Node::create();
    child->setContentSize({100, 100});
    child->setPosition(50, 50);
    parent->addChild(child);
    // The child covers 50..150 on both axes, so a box that took in children would reach far past
    // 10.
    EXPECT_EQ(parent->getBoundingBox(), Rect(0, 0, 10, 10));
}

TEST_F(CoreNode, ConversionThroughAChainOfParents) {
    Node* root = Node::create();
    root->setPosition(100, 50);
    root->setScale(2);
    Node* mid = Node::create();
    mid->setPosition(10, 10);
    mid->setRotation(90);
    root->addChild(mid);
    Node* leaf = Node::create();
    leaf->setContentSize({20, 10});
    leaf->setAnchorPoint({0.5f, 0.5f});
    leaf->setPosition(5, 0);
    leaf->setScale(0.5f);
    mid->addChild(leaf);

    // leaf's (0,0): anchor offset (-10,-5) at half scale -> (-5,-2.5), plus
    // position (5,0) -> (0,-2.5) in mid; mid turns it clockwise by 90 ->
    // (-2.5, 0), plus (10,10) -> (7.5, 10) in root; root doubles and moves
    // -> (115, 70).
    Vec2 w = leaf->convertToWorldSpace({0, 0});
    EXPECT_NEAR(w.x, 115.f, 1e-4);
    EXPECT_NEAR(w.y, 70.f, 1e-4);
    Vec2 back = leaf->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 0.f, 1e-4);
    EXPECT_NEAR(back.y, 0.f, 1e-4);
    // The y of -4 lies below the leaf's 20x10 content: conversion is not clamped to the node's own
    // box.
    Vec2 any = leaf->convertToNodeSpace(leaf->convertToWorldSpace({13, -4}));
    EXPECT_NEAR(any.x, 13.f, 1e-4);
    EXPECT_NEAR(any.y, -4.f, 1e-4);
}

// One zero axis is enough to make the whole chain impossible to invert. The leaf keeps its own
// scale of 1 and is still unreachable, because its conversion passes through the root.
TEST_F(CoreNode, ScaleZeroAnywhereInTheChainGivesAnUnreachablePoint) {
    const float scales[][2] = {{0, 0}, {0, 1}, {1, 0}};
    for (const auto& s : scales) {
        Node* root = Node::create();
        root->setScale(s[0], s[1]);
        Node* leaf = Node::create();
        leaf->setContentSize({10, 10});
        root->addChild(leaf);
        for (Node* n : {root, leaf}) {
            Vec2 p = n->convertToNodeSpace({0, 0});
            EXPECT_EQ(p, kUnreachablePoint);
            // Hit tests count the boundary as inside, so falling back to (0, 0) would make a
            // collapsed node catch touches at its corner. The returned point has to miss the box.
            EXPECT_FALSE(Rect(0, 0, 10, 10).containsPoint(p));
        }
    }
}

TEST_F(CoreNode, SortedChildrenByLocalZThenArrival) {
    Node* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    p->addChild(a);
    p->addChild(b, 0);
    p->addChild(c, -1);
    p->addChild(d, 1);
    using V = std::vector<Node*>;
    // The order is z first, then arrival: c at -1, a and b at 0 in the order they were added, d at
    // 1. Sorting works on a separate view, so getChildren is unaffected.
    EXPECT_EQ(p->sortedChildren(), (V{c, a, b, d}));
    EXPECT_EQ(p->getChildren(), (V{a, b, c, d})) << "insertion order kept";

    a->setLocalZOrder(0);  // unchanged z: not newer
    EXPECT_EQ(p->sortedChildren(), (V{c, a, b, d}));
    a->setLocalZOrder(1);  // equal to d but newer
    EXPECT_EQ(p->sortedChildren(), (V{c, b, d, a}));
    // Each real change of z renews the arrival, even when the value ends where it began. Going 1,
    // 2, 1 puts d behind a, which had reached 1 earlier.
    d->setLocalZOrder(2);
    d->setLocalZOrder(1);  // back to 1, now the newest of z 1
    EXPECT_EQ(p->sortedChildren(), (V{c, b, a, d}));
}

TEST_F(CoreNode, LookupsByTagNameAndScene) {
    Scene* s = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* deep = Node::create();
    s->addChild(a, 0, 7);
    s->addChild(b, 0, std::string("bee"));
    b->addChild(deep, 0, std::string("deep"));
    EXPECT_EQ(a->getTag(), 7);
    EXPECT_EQ(s->getChildByTag(7), a);
    EXPECT_EQ(s->getChildByTag(8), nullptr);
    EXPECT_EQ(s->getChildByName("bee"), b);
    // The name "deep" belongs to a grandchild. getChildByName stops at the first level, while
    // findDescendant goes down through b and finds it.
    EXPECT_EQ(s->getChildByName("deep"), nullptr) << "direct children only";
    EXPECT_EQ(s->findDescendant("deep"), deep);
    EXPECT_EQ(deep->getScene(), s);
    EXPECT_EQ(Node::create()->getScene(), nullptr);
    s->removeChildByTag(7);
    EXPECT_EQ(s->getChildByTag(7), nullptr);
}

TEST_F(CoreNode, ParentRetainsChildrenAndReleasesThemOnRemoval) {
    // Live nodes are counted from this base, as nodes made before the test may still exist.
    const long base = Node::liveNodes();
    Node* parent = Node::create();
    // create leaves the first reference with the autorelease pool. This extra one keeps the parent
    // alive through the drain below; the child needs none, since addChild retains it.
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child);
    AutoreleasePool::drain();
    EXPECT_EQ(child->referenceCount(), 1) << "held by the parent only";
    EXPECT_EQ(Node::liveNodes(), base + 2);
    parent->removeChild(child);
    EXPECT_EQ(Node::liveNodes(), base + 1) << "removal dropped the last reference";
    Node* again = Node::create();
    parent->addChild(again);
    // Drops the parent's last reference, so it is destroyed and lets go of its child. That child
    // was created after the last drain, so the pool keeps it alive until the next one: base + 2
    // becomes base + 1, then base.
    parent->release();
    EXPECT_EQ(Node::liveNodes(), base + 1) << "the pool still holds the new child's first reference";
    AutoreleasePool::drain();
    EXPECT_EQ(Node::liveNodes(), base) << "a released parent releases its children";
}

TEST_F(CoreNode, AddingAChildThatHasAParentIsRefused) {
    Node* p1 = Node::create();
    Node* p2 = Node::create();
    Node* c = Node::create();
    p1->addChild(c);
    p2->addChild(c);
    EXPECT_EQ(c->getParent(), p1);
    EXPECT_EQ(p2->getChildrenCount(), 0u);
    // A node cannot be its own child. The count stays at 1, which is c from the first addChild.
    p1->addChild(p1);
    EXPECT_EQ(p1->getChildrenCount(), 1u);
    // p1 has no parent, so the check for an existing parent would let this through; it is refused
    // because p1 is an ancestor of c.
    c->addChild(p1);  // would make a loop
    EXPECT_EQ(c->getChildrenCount(), 0u);
    EXPECT_FALSE(logLines().empty());
}

TEST_F(CoreNode, RemoveWithCleanupStopsTheSubtreesActionsTimersAndListeners) {
    Scene* s = Scene::create();
    Node* holder = Node::create();
    Node* kid = Node::create();
    holder->addChild(kid);
    s->addChild(holder);
    runScene(s);
    // Removing the holder can free the whole subtree, and kid is inspected afterwards and across
    // three frames, so the test holds its own reference until the end.
    kid->retain();
    int fired = 0;
    kid->runAction(act::moveBy(10, {100, 0}));
    kid->schedule([&](float) { ++fired; }, "t");
    auto* l = MultiTouchListener::create();
    Director::instance().dispatcher().add(l, kid);
    // Cleanup is asked for on the holder but checked on its child, so it has to reach down the
    // subtree. The action, timer and listener are gone at once, before another frame runs.
    s->removeChild(holder, true);
    EXPECT_EQ(kid->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(kid->isScheduled("t"));
    EXPECT_FALSE(l->isRegistered());
    frames(3);
    EXPECT_EQ(fired, 0);
    kid->release();
}

TEST_F(CoreNode, RemoveWithoutCleanupPausesAndReAddingResumes) {
    Scene* s = Scene::create();
    Node* n = Node::create();
    s->addChild(n);
    runScene(s);
    n->retain();
    int fired = 0;
    n->schedule([&](float) { ++fired; }, "t");
    // 60 units in one second is one unit a frame. Ten frames run before the removal, ten pass
    // while paused, and fifty after the return complete the 60 steps for both the timer and the
    // move.
    n->runAction(act::moveBy(1.f, {60, 0}));
    frames(10);
    EXPECT_EQ(fired, 10);
    float x = n->getPositionX();
    // Passing false keeps the timer and the action registered but paused, which is why one running
    // action is still counted below.
    s->removeChild(n, false);
    EXPECT_FALSE(n->isRunning());
    frames(10);
    EXPECT_EQ(fired, 10) << "paused while outside the running scene";
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    s->addChild(n);
    frames(50);
    EXPECT_EQ(fired, 60);
    EXPECT_EQ(n->getPositionX(), 60.f) << "resumed where it stopped and finished";
    n->release();
}

TEST_F(CoreNode, HiddenNodeKeepsItsBoxAndItsActions) {
    Scene* s = Scene::create();
    Node* n = Node::create();
    n->setContentSize({10, 10});
    n->setVisible(false);
    s->addChild(n);
    n->runAction(act::moveTo(0.5f, {30, 0}));
    runScene(s);
    // Half a second is 30 frames. The action was added before runScene, which runs the first of
    // them, so 29 more complete the move.
    frames(29);
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
    EXPECT_EQ(n->getBoundingBox(), Rect(30, 0, 10, 10));
    EXPECT_FALSE(n->isVisible());
}

TEST_F(CoreNode, OpacityDoesNotCascade) {
    Node* p = Node::create();
    Node* c = Node::create();
    p->addChild(c);
    p->setOpacity(10);
    EXPECT_EQ(c->getOpacity(), 255);
}

TEST_F(CoreNode, RunningStateFollowsTheRunningScene) {
    Scene* s = Scene::create();
    Node* a = Node::create();
    s->addChild(a);
    // Being attached to a scene is not enough: the node runs when the scene itself does.
    EXPECT_FALSE(a->isRunning());
    runScene(s);
    EXPECT_TRUE(s->isRunning());
    EXPECT_TRUE(a->isRunning());
    Node* late = Node::create();
    a->addChild(late);
    EXPECT_TRUE(late->isRunning()) << "a child added to a running node enters at once";
}

}  // namespace
}  // namespace eng::test

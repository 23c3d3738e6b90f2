// Touch rules of menus, buttons and scroll views.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "media_support.h"

namespace eng::test {
namespace {

using media_test::rgba;

// Shared ground for the touch tests: a running scene, pictures of known size and a listener behind
// the widgets. A test adds widgets to scene_, plays touches through the base fixture's helpers,
// and then reads a callback counter and unclaimed_. The two together tell a touch that a widget
// took from one that it let through.
class MediaWidgets : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Placeholder sizes stand in for picture files, so the hit areas below are known numbers:
        // an item centred on (200, 200) covers x 150 to 250 and y 175 to 225.
        TextureCache::instance().setPlaceholderSize("item.png", {100, 50});
        TextureCache::instance().setPlaceholderSize("lock.png", {20, 20});
        scene_ = Scene::create();
        runScene(scene_);
        // Sees the touches that no widget claimed.
        auto* l = MultiTouchListener::create();
        // Adds the number of touches in the batch, so two fingers landing together count as two.
        // Only beginnings are counted; moves and releases leave unclaimed_ alone.
        l->onBegan = [this](const std::vector<Touch>& t) { unclaimed_ += int(t.size()); };
        director().dispatcher().add(l, scene_);
    }
    // The callback keeps the raw pointer `fired`, so the counter has to outlive every touch that
    // can reach the item. Normal and selected state share one picture, which keeps the size the
    // same in both.
    MenuItemImage* item(Vec2 at, int* fired) {
        MenuItemImage* it = MenuItemImage::create("item.png", "item.png", [fired](Node*) { ++*fired; });
        it->setPosition(at);
        return it;
    }
    Scene* scene_ = nullptr;
    // Grows over the whole test. A test with several cases has to compare it with a value taken
    // just before the touch.
    int unclaimed_ = 0;
};

// ---- menus ------------------------------------------------------------------------

TEST_F(MediaWidgets, MenuClaimsTouchesOnItemsAndFiresOnRelease) {
    int fired = 0;
    Menu* menu = Menu::create({item({200, 200}, &fired)});
    scene_->addChild(menu);
    // With the menu at the origin, an item's position is also its world position, so the touch
    // points below can be read straight off the item's coordinates.
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    press({210, 205});
    frames(1);
    EXPECT_EQ(fired, 0) << "fires on release, not on press";
    EXPECT_TRUE(dynamic_cast<MenuItemImage*>(menu->getChildren()[0])->isSelected());
    release({210, 205});
    frames(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(unclaimed_, 0) << "the menu claimed it";
    tap({500, 500});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(unclaimed_, 1) << "a touch off the items goes on";
}

TEST_F(MediaWidgets, MenuItemFiresOnlyOnReleaseOverTheItemItBeganOn) {
    int a = 0, b = 0;
    Menu* menu = Menu::create({item({200, 200}, &a), item({200, 400}, &b)});
    scene_->addChild(menu);
    // Both ends of the drag lie on items of the same menu. Summing a and b shows that neither the
    // item left behind nor the one under the release fires.
    drag({200, 200}, {200, 400});
    EXPECT_EQ(a + b, 0) << "released over another item";
    drag({200, 200}, {600, 600});
    EXPECT_EQ(a, 0) << "released off the item";
    press({200, 200});
    // Leaving the item only deselects it. The menu still follows the touch, which is why coming
    // back to (205, 205) before the release fires the item after all.
    move({600, 600});
    EXPECT_FALSE(dynamic_cast<MenuItemImage*>(menu->getChildren()[0])->isSelected());
    move({205, 205});
    release({205, 205});
    frames(1);
    EXPECT_EQ(a, 1) << "back over the item";
    EXPECT_EQ(b, 0);
}

TEST_F(MediaWidgets, HiddenOrDisabledItemsNeverReact) {
    struct Case {
        const char* what;
        // Gets the whole chain from holder to item, so that each case can switch off one link of
        // it and leave the others as they were.
        std::function<void(Node* holder, Menu*, MenuItemImage*)> lock;
    };
    const Case cases[] = {
        {"item hidden", [](Node*, Menu*, MenuItemImage* i) { i->setVisible(false); }},
        {"item disabled", [](Node*, Menu*, MenuItemImage* i) { i->setEnabled(false); }},
        {"menu disabled", [](Node*, Menu* m, MenuItemImage*) { m->setEnabled(false); }},
        {"menu hidden", [](Node*, Menu* m, MenuItemImage*) { m->setVisible(false); }},
        {"menu's parent hidden", [](Node* h, Menu*, MenuItemImage*) { h->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fired = 0;
        Node* holder = Node::create();
        MenuItemImage* it = item({300, 300}, &fired);
        Menu* menu = Menu::create({it});
        holder->addChild(menu);
        scene_->addChild(holder);
        // Applied after the nodes are in the running scene, so the state is read at the time of
        // the touch and not when the menu is added.
        c.lock(holder, menu, it);
        int before = unclaimed_;
        tap({300, 300});
        EXPECT_EQ(fired, 0);
        EXPECT_EQ(unclaimed_, before + 1) << "not claimed either";
        // Takes the case's nodes out of the scene. Otherwise the next case would tap the same
        // point with the old menu still there.
        holder->removeFromParent();
    }
}

TEST_F(MediaWidgets, MenuDisabledDuringAPressDoesNotFire) {
    int fired = 0;
    Menu* menu = Menu::create({item({200, 200}, &fired)});
    scene_->addChild(menu);
    press({200, 200});
    // The press has already been claimed by now, so the menu has to check its own state again when
    // the touch ends. The second tap then shows that no half-finished press is left to block new
    // ones.
    menu->setEnabled(false);
    release({200, 200});
    frames(1);
    EXPECT_EQ(fired, 0);
    menu->setEnabled(true);
    tap({200, 200});
    EXPECT_EQ(fired, 1) << "the menu is not stuck after the aborted press";
}

TEST_F(MediaWidgets, MenuHitTestIsInTheItemsOwnSpace) {
    int fired = 0;
    MenuItemImage* it = item({200, 200}, &fired);  // 100 x 50, centred on (200, 200)
    Menu* menu = Menu::create({it});
    scene_->addChild(menu);
    struct Case {
        const char* what;
        // Degrees. A turn of 90 about the centre makes the item 50 wide and 100 tall: x 175 to
        // 225, y 150 to 250. So (240, 200) falls outside and (200, 245) inside.
        float rotation;
        std::uint8_t opacity;
        Vec2 point;
        bool hit;
    };
    // The edges belong to the item: x = 250 hits and x = 250.5 misses. Opacity 0 still hits,
    // unlike setVisible(false), which takes the item out of touch handling.
    const Case cases[] = {
        {"inside", 0, 255, {240, 215}, true},
        {"right edge", 0, 255, {250, 200}, true},
        {"top-left corner", 0, 255, {150, 225}, true},
        {"just beyond the edge", 0, 255, {250.5f, 200}, false},
        {"opacity ignored", 0, 0, {200, 200}, true},
        {"turned: old width is off", 90, 255, {240, 200}, false},
        {"turned: now tall", 90, 255, {200, 245}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        it->setRotation(c.rotation);
        it->setOpacity(c.opacity);
        // Asks the item directly and then taps, so the geometry test and the menu's own handling
        // of a touch must agree on every point.
        EXPECT_EQ(it->hitTest(c.point), c.hit);
        int before = fired;
        tap(c.point);
        EXPECT_EQ(fired - before, c.hit ? 1 : 0);
    }
}

TEST_F(MediaWidgets, MenuItemPicturesCanBeReplaced) {
    TextureCache::instance().setPlaceholderSize("wide.png", {300, 40});
    int fired = 0;
    MenuItemImage* it = item({200, 200}, &fired);
    it->setNormalImage("wide.png");
    EXPECT_EQ(it->normalImage(), "wide.png");
    // The content size follows the new picture, and with it the area that takes touches.
    EXPECT_EQ(it->getContentSize(), Size(300, 40));
    it->activate();
    EXPECT_EQ(fired, 1);
    it->setEnabled(false);
    // Calling activate() in code obeys the enabled flag too, so the counter stays at 1.
    it->activate();
    EXPECT_EQ(fired, 1);
}

// ---- buttons ----------------------------------------------------------------------

TEST_F(MediaWidgets, ButtonClicksWithItselfAsSenderAndClaimsTheTouch) {
    Button* b = Button::create("item.png");
    b->setTag(7);
    b->setPosition(300, 300);
    Node* sender = nullptr;
    // Captures `sender` by reference, so a click is seen as a change of this local from null to
    // the button.
    b->addClickListener([&](Node* s) { sender = s; });
    scene_->addChild(b);
    press({300, 300});
    EXPECT_TRUE(b->isHighlighted());
    release({300, 300});
    frames(1);
    ASSERT_EQ(sender, b);
    EXPECT_EQ(sender->getTag(), 7);
    EXPECT_EQ(unclaimed_, 0);
    // Back to null, since a pointer left from the first click would hide whether the drag clicked
    // as well.
    sender = nullptr;
    drag({300, 300}, {600, 600});
    EXPECT_EQ(sender, nullptr) << "released outside";
    press({300, 300});
    move({600, 600});
    EXPECT_FALSE(b->isHighlighted());
    // The button covers x 250 to 350, so (310, 300) is inside again. The highlight follows the
    // finger both ways during one touch, and the release counts only where it happens.
    move({310, 300});
    EXPECT_TRUE(b->isHighlighted());
    release({310, 300});
    EXPECT_EQ(sender, b) << "back inside before the release";
}

TEST_F(MediaWidgets, ButtonTakesATouchOnlyWhenItAndItsAncestorsCan) {
    struct Case {
        const char* what;
        std::function<void(Node* holder, Button* parentButton, ScrollView*, Button*)> lock;
        bool clicks;
    };
    // Disabling an ancestor widget blocks the button, but turning off touch on the ancestor scroll
    // view does not: that flag concerns the view's own dragging. Hiding any ancestor blocks; an
    // ancestor's opacity does not.
    const Case cases[] = {
        {"free", [](Node*, Button*, ScrollView*, Button*) {}, true},
        {"button hidden", [](Node*, Button*, ScrollView*, Button* b) { b->setVisible(false); }, false},
        {"button disabled", [](Node*, Button*, ScrollView*, Button* b) { b->setEnabled(false); }, false},
        {"touch off", [](Node*, Button*, ScrollView*, Button* b) { b->setTouchEnabled(false); }, false},
        {"plain ancestor hidden", [](Node* h, Button*, ScrollView*, Button*) { h->setVisible(false); }, false},
        {"ancestor button disabled", [](Node*, Button* p, ScrollView*, Button*) { p->setEnabled(false); }, false},
        {"ancestor scroll view disabled", [](Node*, Button*, ScrollView* s, Button*) { s->setEnabled(false); }, false},
        {"ancestor scroll view without touch",
         [](Node*, Button*, ScrollView* s, Button*) { s->setTouchEnabled(false); }, true},
        {"ancestor opacity 0", [](Node* h, Button*, ScrollView*, Button*) { h->setOpacity(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* holder = Node::create();
        ScrollView* sv = ScrollView::create(ScrollDirection::Vertical);
        sv->setViewSize({400, 400});
        sv->setPosition(100, 100);
        Button* outer = Button::create("item.png");
        // The outer button is 300 square and centred on (200, 200) in the view, so its lower left
        // corner is at (50, 50). The inner button's world x is then 100 + 50 + 150 = 300, and y is
        // the same.
        outer->setContentSize({300, 300});
        outer->setPosition(200, 200);
        Button* b = Button::create("item.png");
        b->setPosition(150, 150);  // world (300, 300)
        int clicks = 0;
        b->addClickListener([&](Node*) { ++clicks; });
        outer->addChild(b);
        sv->addItem(outer);
        holder->addChild(sv);
        scene_->addChild(holder);
        // Comes after the tree is complete and in the scene, so the inner button cannot rely on a
        // state copied when it was added.
        c.lock(holder, outer, sv, b);
        tap({300, 300});
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        // hitTest gives the same answer as the tap, so it covers the state of the button and its
        // ancestors and not only the rectangle.
        EXPECT_EQ(b->hitTest({300, 300}), c.clicks);
        holder->removeFromParent();
    }
}

TEST_F(MediaWidgets, ButtonOutsideItsScrollViewsClipTakesNoTouch) {
    ScrollView* sv = ScrollView::create(ScrollDirection::Horizontal);
    sv->setViewSize({200, 100});
    sv->setPosition(100, 100);
    Button* b = Button::create("item.png");  // 100 x 50
    b->setPosition(190, 50);                 // half of it past the right edge (world x 240 .. 340)
    int clicks = 0;
    b->addClickListener([&](Node*) { ++clicks; });
    sv->addItem(b);
    scene_->addChild(sv);
    // The view shows world x 100 to 300. The point x = 320 is on the button but past the clip,
    // while x = 260 is within both, so only the second tap may click.
    tap({320, 150});
    EXPECT_EQ(clicks, 0) << "the clipped-away half";
    tap({260, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(MediaWidgets, ChildWithTouchOffPassesTheTapToItsButton) {
    Button* itemButton = Button::create("item.png");
    itemButton->setPosition(300, 300);
    Button* lock = Button::create("lock.png");
    lock->setTouchEnabled(false);
    // In the item's own space the lock covers x 37 to 57 and y 20 to 40, wholly inside the 100 x
    // 50 item. Its centre, world (297, 305), is therefore a point of both buttons.
    lock->setPosition(47, 30);
    int itemClicks = 0, lockClicks = 0;
    itemButton->addClickListener([&](Node*) { ++itemClicks; });
    lock->addClickListener([&](Node*) { ++lockClicks; });
    // The lock is in front with order 10, so it would be the first to be asked if it took touches.
    itemButton->addChild(lock, 10);
    scene_->addChild(itemButton);
    tap(worldCenter(lock));
    EXPECT_EQ(itemClicks, 1);
    EXPECT_EQ(lockClicks, 0);
}

TEST_F(MediaWidgets, ButtonContentSizeSetByHandIsItsHitArea) {
    Button* b = Button::create("item.png");
    b->setContentSize({300, 100});
    b->setPosition(400, 400);
    int clicks = 0;
    b->addClickListener([&](Node*) { ++clicks; });
    scene_->addChild(b);
    // A size set by hand wins over the 20 x 20 picture. The area stays x 250 to 550 and y 350 to
    // 450, so (540, 440) hits although it is far outside either picture's own size.
    b->loadTextureNormal("lock.png");
    EXPECT_EQ(b->getContentSize(), Size(300, 100)) << "kept when the picture changes";
    tap({540, 440});
    EXPECT_EQ(clicks, 1);
    Button* fresh = Button::create("item.png");
    fresh->loadTextureNormal("lock.png");
    EXPECT_EQ(fresh->getContentSize(), Size(20, 20)) << "follows the picture otherwise";
}

TEST_F(MediaWidgets, PressedButtonIsDrawnZoomed) {
    setVisibleSize({40, 40});
    media_test::solidTexture("red10", 10, 10, rgba(255, 0, 0, 255));
    Button* b = Button::create("red10");
    // The zoom is added to the normal scale while pressed: 10 x (1 + 0.6) = 16 units. The square
    // grows from 15..25 to 12..28 around (20, 20).
    b->setZoomScale(0.6f);
    b->setPosition(20, 20);
    scene_->addChild(b);
    // Image rows count from the top and world y from the bottom, so in a picture 40 rows high
    // world y 27 is row 12.
    auto at = [](Image* img, int x, int worldY) { return img->rgbaAt(x, 39 - worldY); };
    // y = 27 lies between the two edges, 25 at rest and 28 when pressed, so this one pixel tells
    // the states apart. y = 29 bounds the zoom from above.
    EXPECT_EQ(at(Renderer::instance().screenshot(), 20, 27), rgba(0, 0, 0, 255));
    press({20, 20});
    frames(1);
    Image* pressed = Renderer::instance().screenshot();
    EXPECT_EQ(at(pressed, 20, 27), rgba(255, 0, 0, 255)) << "16 x 16 while pressed";
    EXPECT_EQ(at(pressed, 20, 29), rgba(0, 0, 0, 255));
    release({20, 20});
    frames(1);
    EXPECT_EQ(at(Renderer::instance().screenshot(), 20, 27), rgba(0, 0, 0, 255));
}

// ---- scroll views -----------------------------------------------------------------

TEST_F(MediaWidgets, VerticalInnerSizeChangeKeepsTheTopEdge) {
    ScrollView* sv = ScrollView::create(ScrollDirection::Vertical);
    sv->setViewSize({100, 200});
    sv->setInnerContainerSize({100, 1250});
    // The offset is that of the content's bottom edge relative to the view: 200 - 1250 = -1050
    // puts the top edges together, and 0 shows the bottom.
    EXPECT_EQ(sv->innerPosition(), Vec2(0, -1050)) << "starts at the top";
    struct Case {
        const char* what;
        float startY, newHeight, expectedY;
    };
    // The new offset is the old one plus old height minus new height, held to the allowed range.
    // For the scrolled list: -500 + 1250 - 1050 = -300. At the bottom the sum is 200, which is cut
    // to 0.
    const Case cases[] = {
        {"at the top, shorter list", -1050, 1050, -850},    {"at the top, longer list", -1050, 1350, -1150},
        {"scrolled down, shorter list", -500, 1050, -300},  {"at the bottom, shorter: clamped", 0, 1050, 0},
        {"smaller than the view: view size", -1050, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the height left by the previous case. The size goes before the position, because
        // the range a position may take depends on the size.
        sv->setInnerContainerSize({100, 1250});
        sv->setInnerPosition({0, c.startY});
        sv->setInnerContainerSize({100, c.newHeight});
        EXPECT_EQ(sv->innerPosition().y, c.expectedY);
        // Asking for 50 gives 200: the inner container is never shorter than the view, so the
        // lowest offset cannot rise above 0.
        EXPECT_GE(sv->getInnerContainerSize().height, 200.f);
    }
    ScrollView* h = ScrollView::create(ScrollDirection::Horizontal);
    h->setViewSize({200, 100});
    h->setInnerContainerSize({800, 100});
    h->setInnerPosition({-300, 0});
    // The new range is 200 - 600 = -400 to 0, so -300 is still allowed and stays as it is.
    h->setInnerContainerSize({600, 100});
    EXPECT_EQ(h->innerPosition(), Vec2(-300, 0)) << "a horizontal list keeps its left edge";
}

TEST_F(MediaWidgets, TimedScrollToAnEndRunsAtConstantSpeedEvenWhileDisabled) {
    ScrollView* sv = ScrollView::create(ScrollDirection::Horizontal);
    sv->setViewSize({100, 50});
    sv->setInnerContainerSize({400, 50});
    scene_->addChild(sv);
    sv->setEnabled(false);
    sv->setTouchEnabled(false);
    // The way is 400 - 100 = 300 units in 60 frames, or 5 a frame: -75 after 15 frames and -150
    // after 30. An eased motion would miss at least one of these points.
    sv->scrollToRight(1.0f);
    EXPECT_TRUE(sv->isAutoScrolling());
    frames(15);
    EXPECT_NEAR(sv->innerPosition().x, -75.f, 0.01f);
    frames(15);
    EXPECT_NEAR(sv->innerPosition().x, -150.f, 0.01f);
    // This makes 59 frames, one short of the second. The motion must still be running here and end
    // exactly on the next frame.
    frames(29);
    EXPECT_TRUE(sv->isAutoScrolling());
    frames(1);
    EXPECT_EQ(sv->innerPosition().x, -300.f);
    EXPECT_FALSE(sv->isAutoScrolling());
    sv->scrollToLeft(0.5f);
    frames(30);
    EXPECT_EQ(sv->innerPosition().x, 0.f);

    ScrollView* v = ScrollView::create(ScrollDirection::Vertical);
    v->setViewSize({50, 100});
    v->setInnerContainerSize({50, 300});
    scene_->addChild(v);
    v->scrollToBottom(0.5f);
    frames(30);
    EXPECT_EQ(v->innerPosition().y, 0.f);
    v->scrollToTop(0.f);
    // Read without a frame in between. A time of 0 sets the offset inside the call itself: 100 -
    // 300 = -200 is the top.
    EXPECT_EQ(v->innerPosition().y, -200.f) << "no time: at once";
}

TEST_F(MediaWidgets, DragPastTheThresholdScrollsAndCancelsAChildsClick) {
    ScrollView* sv = ScrollView::create(ScrollDirection::Horizontal);
    sv->setViewSize({400, 100});
    sv->setPosition(100, 100);
    sv->setInnerContainerSize({1200, 100});
    Button* b = Button::create("item.png");
    b->setPosition(200, 50);  // world (300, 150)
    int clicks = 0;
    b->addClickListener([&](Node*) { ++clicks; });
    sv->addItem(b);
    scene_->addChild(sv);

    // Six units in all, less than the drag threshold, so the button keeps the touch and the
    // content does not move.
    drag({300, 150}, {306, 150}, 3);
    EXPECT_EQ(clicks, 1) << "a small wobble is still a tap";
    EXPECT_EQ(sv->innerPosition().x, 0.f);

    drag({300, 150}, {240, 150}, 6);
    EXPECT_EQ(clicks, 1) << "the drag cancelled the click";
    // The finger goes 60 units left. The content may lag behind by the threshold but never run
    // ahead of the finger, so the offset has to be between -60 and -40.
    EXPECT_LT(sv->innerPosition().x, -40.f);
    EXPECT_GE(sv->innerPosition().x, -60.f);

    float before = sv->innerPosition().x;
    drag({450, 150}, {250, 150}, 10);  // on the empty part of the view
    EXPECT_LT(sv->innerPosition().x, before - 150.f);
    // The content is at most 60 + 200 = 260 units from its start, and the finger goes 330 back, so
    // this drag reaches the end with some travel to spare.
    drag({150, 150}, {480, 150}, 10);
    EXPECT_EQ(sv->innerPosition().x, 0.f) << "clamped at the start";

    sv->setEnabled(false);
    drag({450, 150}, {250, 150}, 10);
    EXPECT_EQ(sv->innerPosition().x, 0.f) << "a disabled view does not scroll";
    tap({300, 150});
    EXPECT_EQ(clicks, 1) << "nor do its buttons take taps";
}

// A scroll view of `view` units along its direction over `inner` units, at
// the origin of the scene, and a finger that drags along that direction.
struct ScrollRig {
    ScrollView* sv;
    bool horizontal;
    float along() const { return horizontal ? sv->innerPosition().x : sv->innerPosition().y; }
    // `d` is the finger's distance from (50, 50) along the scroll direction and may be negative.
    // At d = -160 the finger is off the view, at -110, and the drag still goes on.
    Vec2 at(float d) const { return horizontal ? Vec2{50 + d, 50} : Vec2{50, 50 + d}; }
};

// Adds what the motion tests share. Their usual order is rig(), press at r.at(0), one frame,
// moveBy(), release at the distance moveBy() returned, then untilStill() to record what the view
// does alone.
class ScrollMotion : public MediaWidgets {
protected:
    // Each call adds another view at the scene's origin, so a loop that builds one per case has to
    // remove it before the next.
    ScrollRig rig(ScrollDirection direction, float view, float inner, bool bounce) {
        ScrollView* sv = ScrollView::create(direction);
        const bool horizontal = direction == ScrollDirection::Horizontal;
        sv->setViewSize(horizontal ? Size{view, 100} : Size{100, view});
        sv->setInnerContainerSize(horizontal ? Size{inner, 100} : Size{100, inner});
        sv->setBounceEnabled(bounce);
        scene_->addChild(sv);
        return {sv, horizontal};
    }
    // Presses at `from` along the rig, moves `step` units a frame `count`
    // times; the finger stays down.
    float moveBy(const ScrollRig& r, float from, float step, int count) {
        float d = from;
        for (int i = 0; i < count; ++i) {
            d += step;
            move(r.at(d));
            // One frame per move gives the finger a known speed: a step of 20 is 1200 units a
            // second at 60 frames a second.
            frames(1);
        }
        // Handing back the last distance lets the caller release exactly there, so the release
        // adds no movement of its own.
        return d;
    }
    // Frames until the scroll view's own motion ends; the offsets on the way.
    std::vector<float> untilStill(const ScrollRig& r, int most = 600) {
        std::vector<float> seen;
        // Ends after `most` frames even if the motion never does. The result is empty when the
        // view is already still; otherwise its length is the number of frames the motion took and
        // its last value the resting offset.
        for (int i = 0; i < most && r.sv->isAutoScrolling(); ++i) {
            frames(1);
            seen.push_back(r.along());
        }
        return seen;
    }
};

TEST_F(ScrollMotion, ADragPastAnEndStretchesWithResistanceAndSpringsBackInAFixedTime) {
    struct Case {
        const char* what;
        ScrollDirection direction;
        float startOffset, step, end;  // `end`: the offset the content springs back to
    };
    // View 200 over 600: offsets run from -400 (far end) to 0 (near end).
    const Case cases[] = {
        {"left end, horizontal", ScrollDirection::Horizontal, 0, 10, 0},
        {"right end, horizontal", ScrollDirection::Horizontal, -400, -10, -400},
        {"bottom end, vertical", ScrollDirection::Vertical, 0, 10, 0},
        {"top end, vertical", ScrollDirection::Vertical, -400, -10, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollRig r = rig(c.direction, 200, 600, true);
        r.sv->setInnerPosition(r.horizontal ? Vec2{c.startOffset, 0} : Vec2{0, c.startOffset});
        press(r.at(0));
        frames(1);
        // The first 10 units are the drag threshold; 90 units of finger then
        // go past the end.
        float d = moveBy(r, 0, c.step, 10);
        // Turns the distance past either end into a positive number. At the far end an offset of
        // -430 gives (-430 + 400) x -1 = 30.
        const float sign = c.step > 0 ? 1.f : -1.f;
        const float first = (r.along() - c.end) * sign;
        EXPECT_GT(first, 0.f);
        EXPECT_LT(first, 90.f * 0.5f) << "resisted";
        d = moveBy(r, d, c.step, 10);
        const float second = (r.along() - c.end) * sign;
        EXPECT_GT(second, first);
        // The second stretch has 100 units of finger travel against 90 for the first, and must
        // still move the content less.
        EXPECT_LT(second - first, first) << "the further, the harder";
        EXPECT_LT(second, 200.f) << "never a whole view past the end";
        // Held still, then let go: no glide, a spring back of exactly
        // kBounceBackSeconds, fast at first and never past the end.
        frames(10);
        release(r.at(d));
        std::vector<float> back = untilStill(r);
        ASSERT_EQ(int(back.size()), int(std::lround(ScrollView::kBounceBackSeconds * 60)));
        // Compared exactly: the last frame has to set the end itself and not a value close to it.
        EXPECT_EQ(back.back(), c.end);
        for (std::size_t i = 0; i + 1 < back.size(); ++i) {
            // Each frame must be no farther out than the one before; the 1e-4 only allows for
            // float rounding.
            EXPECT_GT((back[i] - c.end) * sign, (back[i + 1] - c.end) * sign - 1e-4f) << "frame " << i;
            EXPECT_GE((back[i] - c.end) * sign, 0.f);
        }
        const float half = (back[8] - c.end) * sign;
        EXPECT_LT(half, second * 0.5f) << "eased out: more than half the way back in half the time";
        r.sv->removeFromParent();
    }
}

TEST_F(ScrollMotion, WithoutBounceADragStopsAtTheEnd) {
    ScrollRig r = rig(ScrollDirection::Horizontal, 200, 600, false);
    press(r.at(0));
    frames(1);
    float d = moveBy(r, 0, 10, 10);
    EXPECT_EQ(r.along(), 0.f);
    // Back the other way the content follows the finger at once.
    moveBy(r, d, -10, 3);
    // Exactly 30, although the finger went 100 units against the end before. Travel past the end
    // is not saved up and need not be undone first.
    EXPECT_EQ(r.along(), -30.f);
    release(r.at(d - 30));
    frames(1);
}

TEST_F(ScrollMotion, AFlickGlidesOnSlowingDownUntilItStops) {
    // Content of 5000 keeps both ends out of reach, so what is measured here is the glide alone,
    // without a stop or spring at an end.
    ScrollRig r = rig(ScrollDirection::Horizontal, 200, 5000, true);
    press(r.at(0));
    frames(1);
    // 20 units a frame: 1200 units a second.
    float d = moveBy(r, 0, -20, 8);
    const float atRelease = r.along();
    release(r.at(d));
    std::vector<float> glide = untilStill(r);
    ASSERT_GT(glide.size(), 30u);
    // Larger than any real step, so the first frame passes the slowing-down check and sets the
    // standard for the next.
    float lastStep = 1e9f;
    float previous = atRelease;
    for (std::size_t i = 0; i < glide.size(); ++i) {
        const float step = previous - glide[i];
        EXPECT_GE(step, 0.f) << "frame " << i;
        EXPECT_LE(step, lastStep + 1e-3f) << "slowing down, frame " << i;
        lastStep = step;
        previous = glide[i];
    }
    EXPECT_NEAR(glide.front(), atRelease - 20.f, 1.f) << "it goes on at the finger's speed";
    // About speed x decay time: 1200 x 0.325.
    EXPECT_NEAR(atRelease - glide.back(), 1200.f * ScrollView::kGlideDecaySeconds, 40.f);
    EXPECT_LT(glide.size(), 120u) << "stops within 2 s";
    frames(10);
    EXPECT_EQ(r.along(), glide.back()) << "and stays";

    // A finger held still before letting go does not flick; a press catches
    // a glide where it is.
    press(r.at(0));
    frames(1);
    d = moveBy(r, 0, -20, 8);
    // Ten frames without a move let the finger's measured speed run out, so the release starts no
    // glide and the offset stays exactly at `held`.
    frames(10);
    const float held = r.along();
    release(r.at(d));
    frames(5);
    EXPECT_EQ(r.along(), held);
    EXPECT_FALSE(r.sv->isAutoScrolling());
    press(r.at(0));
    frames(1);
    d = moveBy(r, 0, -20, 8);
    release(r.at(d));
    frames(5);
    ASSERT_TRUE(r.sv->isAutoScrolling());
    press(r.at(0));
    frames(1);
    EXPECT_FALSE(r.sv->isAutoScrolling());
    const float caught = r.along();
    frames(10);
    EXPECT_EQ(r.along(), caught);
    release(r.at(0));
    frames(1);
}

TEST_F(ScrollMotion, AFlickIntoAnEndOvershootsWithBounceAndStopsThereWithout) {
    for (bool bounce : {true, false}) {
        SCOPED_TRACE(bounce ? "bounce" : "no bounce");
        ScrollRig r = rig(ScrollDirection::Horizontal, 200, 600, bounce);
        // The range is -400 to 0. Six moves of 20 bring the content to about -360 at 1200 units a
        // second, so the glide has some 40 units left of the nearly 400 it would run.
        r.sv->setInnerPosition({-250, 0});
        press(r.at(0));
        frames(1);
        const float d = moveBy(r, 0, -20, 6);
        release(r.at(d));
        std::vector<float> motion = untilStill(r);
        ASSERT_FALSE(motion.empty());
        // The farthest point is the smallest offset, as the far end is negative. The check for an
        // empty list above must come first, since min_element would give an end iterator to read.
        const float farthest = *std::min_element(motion.begin(), motion.end());
        EXPECT_EQ(motion.back(), -400.f);
        if (bounce) {
            EXPECT_LT(farthest, -405.f) << "past the end";
            EXPECT_GT(farthest, -400.f - 200.f) << "never a whole view past it";
        } else {
            EXPECT_EQ(farthest, -400.f);
        }
        r.sv->removeFromParent();
    }
}

TEST_F(ScrollMotion, AnyReleaseWhileTheContentIsPastAnEndSpringsBack) {
    // A flick into the far end overshoots it; a tap then, while the glide runs
    // on past the end or while the content springs back, or a press let go
    // after the view stopped taking drags, must still leave the content at
    // the end, springing back in the usual time.
    struct Case {
        const char* what;
        // Without it the tap comes as soon as the content is past the end, normally while it still
        // moves outwards.
        bool waitForTheWayBack;  // tap once the content moves back towards the end
        bool onAButton;          // the tap lands on a button in the content
        bool disableWhilePressed;
    };
    const Case cases[] = {
        {"tap during the overshoot", false, false, false},
        {"tap during the spring back", true, false, false},
        {"tap on a button during the overshoot", false, true, false},
        {"press, view disabled, moved and let go", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollRig r = rig(ScrollDirection::Horizontal, 200, 600, true);
        Button* b = Button::create("item.png");
        b->setPosition(520, 50);  // shown at x 70-170 with the content near its far end
        int clicks = 0;
        b->addClickListener([&](Node*) { ++clicks; });
        r.sv->addItem(b);
        r.sv->setInnerPosition({-250, 0});
        press(r.at(0));
        frames(1);
        const float d = moveBy(r, 0, -20, 6);
        release(r.at(d));
        float previous = r.along();
        bool ready = false;
        for (int i = 0; i < 60 && !ready; ++i) {
            frames(1);
            const float now = r.along();
            // Three units past the end is enough to count. Going from -415 to -412 is the way
            // back, as the offset grows towards -400.
            ready = now < -403.f && (!c.waitForTheWayBack || now > previous);
            previous = now;
        }
        ASSERT_TRUE(ready) << "the content never went past the end";
        const float caught = r.along();
        // Near the far end the button's centre is at about x = 120. The few units of overshoot
        // shift it left, but the button is 100 wide, so the point stays on it.
        const Vec2 at = c.onAButton ? Vec2{120, 50} : r.at(0);
        press(at);
        frames(3);
        EXPECT_EQ(r.along(), caught) << "the press holds the content where it was";
        if (c.disableWhilePressed) {
            r.sv->setEnabled(false);
            // Only two units, below the drag threshold, and the view is disabled, so the move must
            // not shift the content or lose the pending spring back.
            move(at + Vec2{2, 0});
        }
        release(at);
        r.sv->setEnabled(true);
        ASSERT_TRUE(r.sv->isAutoScrolling()) << "left past the end";
        std::vector<float> back = untilStill(r);
        ASSERT_EQ(int(back.size()), int(std::lround(ScrollView::kBounceBackSeconds * 60)));
        EXPECT_EQ(back.back(), -400.f);
        for (float v : back) EXPECT_LE(v, -400.f) << "never beyond the end on the way back";
        if (c.onAButton) {
            EXPECT_EQ(clicks, 1) << "the tap still clicks the button";
        }
        r.sv->removeFromParent();
    }
}

TEST_F(MediaWidgets, ScrollViewClipsItsChildrenWhenDrawn) {
    setVisibleSize({40, 20});
    media_test::solidTexture("wide", 40, 20, rgba(0, 255, 0, 255));
    ScrollView* sv = ScrollView::create(ScrollDirection::Horizontal);
    sv->setViewSize({10, 10});
    sv->setPosition(5, 5);
    Sprite* s = Sprite::create("wide");
    s->setAnchorPoint({0, 0});
    // The 40 x 20 picture starts at the view's corner and would cover world x 5 to 45 and y 5 to
    // 25. Without clipping, (15, 10) and (10, 15) would be green.
    sv->addItem(s);
    scene_->addChild(sv);
    Image* shot = Renderer::instance().screenshot();
    auto at = [&](int x, int worldY) { return shot->rgbaAt(x, 19 - worldY); };
    EXPECT_EQ(at(5, 5), rgba(0, 255, 0, 255));
    // Last pixel inside: the view starts at 5 and is 10 wide, so it owns pixels 5 to 14, and 15 is
    // the first one out.
    EXPECT_EQ(at(14, 14), rgba(0, 255, 0, 255));
    EXPECT_EQ(at(15, 10), rgba(0, 0, 0, 255));
    EXPECT_EQ(at(10, 15), rgba(0, 0, 0, 255));
    EXPECT_EQ(at(4, 10), rgba(0, 0, 0, 255));
}

}  // namespace
}  // namespace eng::test

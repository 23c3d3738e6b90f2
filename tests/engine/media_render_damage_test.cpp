// Drawing only what changed: after every kind of change the frame drawn over
// the kept screen is, pixel for pixel, the frame drawn in full; a frame with
// nothing changed reports no changed rows.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "media_support.h"

namespace eng::test {
namespace {

using media_test::makeImage;
using media_test::rgba;
using media_test::solidTexture;

// A fan of textured triangles (a skeleton mesh's kind of drawing).
class Mesh : public Node {
public:
    // Follows the engine's create pattern: the mesh comes back autoreleased, so it lasts only if a
    // parent takes it or the caller retains it.
    static Mesh* create(Texture* t) {
        auto* m = new Mesh;
        m->texture_ = t;
        m->autorelease();
        return m;
    }
    void draw(Renderer& r, const Affine& toWorld) override {
        // Each entry pairs a position with a texture coordinate. The first four corners span a 30
        // by 24 rectangle over texture coordinates 0 to 15, which suits the 16 by 16 picture
        // build() passes in, and the fifth is a tip at (15, 34) above the rectangle's far edge.
        std::vector<TexturedVertex> v = {
            {{0, 0}, {0, 0}}, {{30, 0}, {15, 0}}, {{30, 24}, {15, 15}}, {{0, 24}, {0, 15}}, {{15, 34}, {8, 8}}};
        // Triangles 0-1-2 and 0-2-3 fill the rectangle, and 3-2-4 puts the tip on its edge from
        // corner 3 to corner 2. Opacity, colour and z-order are read from the node at each draw,
        // so changes to them reach the triangles.
        r.drawTriangles(texture_, v, {0, 1, 2, 0, 2, 3, 3, 2, 4}, toWorld, getOpacity(), getColor(),
                        BlendFunc::alphaPremultiplied(), getGlobalZOrder());
    }

private:
    // Held without a retain, so the texture has to outlive the mesh.
    Texture* texture_ = nullptr;
};

// The nodes of the test scene, one per way of drawing a picture.
struct Parts {
    // These are plain pointers that own nothing. The scene tree keeps the nodes alive, so a node
    // taken out of it must be retained first if it is used again.
    Scene* scene = nullptr;
    Sprite* background = nullptr;  // opaque, scaled to the screen: its prescaled copy
    Sprite* plain = nullptr;       // cut out, on whole pixels
    Sprite* scaled = nullptr;      // cut out, scaled, at a fractional place
    Sprite* turned = nullptr;      // cut out, turned
    Sprite* tintedTurned = nullptr;
    Sprite* tintedScaled = nullptr;
    Mesh* mesh = nullptr;
    ScrollView* view = nullptr;  // a clip
    Sprite* inView = nullptr;
    RenderTexture* canvas = nullptr;
    Sprite* big = nullptr;    // cut out, large: its opaque middle hides what lies under it
    Sprite* spare = nullptr;  // not in the scene
};

// Makes a disc-shaped picture with a clear outside, a half-clear rim and an opaque middle, so that
// one sprite exercises skipped, blended and covering pixels. The seed shifts the colours to tell
// the pictures apart.
Texture* cutOut(const std::string& key, int w, int h, std::uint8_t seed) {
    return TextureCache::instance().addImage(makeImage(w, h,
                                                       [=](int x, int y) {
                                                           // Distance from the centre, measured at pixel
                                                           // centres and scaled so that the edges lie at -1 and
                                                           // 1. For w = 20, x = 0 gives -0.95 and x = 19 gives
                                                           // 0.95, so the disc is symmetrical.
                                                           double dx = (2.0 * x + 1 - w) / w, dy = (2.0 * y + 1 - h) / h;
                                                           double r2 = dx * dx + dy * dy;
                                                           // Only the corners reach r2 >= 1 and are fully
                                                           // clear; the ring between 0.6 and 1 gets alpha 140.
                                                           auto a = std::uint8_t(r2 >= 1   ? 0
                                                                                 : r2 > 0.6 ? 140
                                                                                            : 255);
                                                           // Colours are stored premultiplied, to match the
                                                           // blend function: 200 under alpha 140 becomes 200 *
                                                           // 140 / 255 = 109.
                                                           auto c = [a](int v) { return std::uint8_t(v * a / 255); };
                                                           return rgba(c(x * 9 + seed), c(y * 7 + seed), c(seed), a);
                                                       }),
                                             key);
}

// One row of the change table: apply alters a scene that has already been drawn once, and name
// labels any failure.
struct Change {
    const char* name;
    std::function<void(Parts&)> apply;
};

class MediaRenderDamage : public EngineFixture {
protected:
    // Builds the scene from fractions of the screen size, so the same layout serves both sizes,
    // and starts running it. The caller must release p.spare when done.
    Parts build(Size screen) {
        setVisibleSize(screen);
        Parts p;
        p.scene = Scene::create();
        // Stretches the 64 by 48 picture over the whole screen: 1.5 by about 1.67 for 96 by 80.
        float rx = screen.width / 64.f, ry = screen.height / 48.f;
        p.background = Sprite::createWithTexture(
            TextureCache::instance().addImage(makeImage(64, 48,
                                                        [](int x, int y) {
                                                            return rgba(std::uint8_t(x * 4), std::uint8_t(y * 5), 90,
                                                                        255);
                                                        }),
                                              "bg"));
        p.background->setAnchorPoint({0, 0});
        p.background->setScale(rx, ry);
        p.scene->addChild(p.background);
        // Takes x and y as fractions of the screen, so 0.2 of a width of 96 is 19.2. That is
        // seldom a whole pixel, hence the rounding of some sprites below.
        auto place = [&](Sprite* s, float x, float y) {
            s->setPosition(x * screen.width, y * screen.height);
            p.scene->addChild(s);
            return s;
        };
        p.plain = place(Sprite::createWithTexture(cutOut("a", 20, 20, 10)), 0.2f, 0.2f);
        p.plain->setPosition(std::round(p.plain->getPosition().x), std::round(p.plain->getPosition().y));
        p.scaled = place(Sprite::createWithTexture(cutOut("b", 24, 18, 60)), 0.45f, 0.3f);
        p.scaled->setScale(1.37f);
        // Moves the sprite off the pixel grid: on the 96 by 80 screen, 43.2 becomes 43.5 and 24
        // becomes 24.6.
        p.scaled->setPosition(p.scaled->getPosition().x + 0.3f, p.scaled->getPosition().y + 0.6f);
        p.turned = place(Sprite::createWithTexture(cutOut("c", 22, 22, 110)), 0.7f, 0.25f);
        p.turned->setRotation(33);
        p.big = place(Sprite::createWithTexture(cutOut("big", 170, 150, 70)), 0.55f, 0.5f);
        p.big->setPosition(std::round(p.big->getPosition().x), std::round(p.big->getPosition().y));
        // At half scale the 170 by 150 picture is 85 by 75 and still fits the 96 by 80 screen.
        p.big->setScale(screen.width > 200 ? 1.f : 0.5f);
        p.tintedTurned = place(Sprite::createWithTexture(cutOut("d", 18, 26, 160)), 0.3f, 0.65f);
        p.tintedTurned->setRotation(-21);
        p.tintedTurned->setColor({200, 120, 40});
        p.tintedScaled = place(Sprite::createWithTexture(cutOut("e", 16, 16, 210)), 0.62f, 0.6f);
        p.tintedScaled->setScale(1.8f);
        p.tintedScaled->setColor({90, 220, 160});
        p.tintedScaled->setOpacity(200);
        p.mesh = Mesh::create(cutOut("f", 16, 16, 30));
        p.mesh->setPosition(0.05f * screen.width, 0.75f * screen.height);
        p.mesh->setRotation(12);
        p.scene->addChild(p.mesh);
        p.view = ScrollView::create(ScrollDirection::Vertical);
        p.view->setViewSize({0.3f * screen.width, 0.2f * screen.height});
        p.view->setPosition(0.6f * screen.width, 0.75f * screen.height);
        p.inView = Sprite::createWithTexture(cutOut("g", 30, 30, 80));
        p.inView->setPosition(0.1f * screen.width, 0.5f * screen.height);
        // The content is three times as high as the view, which leaves room to scroll.
        p.view->setInnerContainerSize({0.3f * screen.width, 0.6f * screen.height});
        p.view->addItem(p.inView);
        p.scene->addChild(p.view);
        p.canvas = RenderTexture::create(24, 24);
        p.canvas->setPosition(0.85f * screen.width, 0.1f * screen.height);
        // An opaque fill makes the canvas visible from the first frame, before any change draws
        // into it.
        p.canvas->clear(0.2f, 0.9f, 0.4f, 1.f);
        p.scene->addChild(p.canvas);
        p.spare = Sprite::createWithTexture(cutOut("h", 20, 14, 240));
        p.spare->setPosition(0.5f * screen.width, 0.5f * screen.height);
        // With no parent to hold it, the spare would not outlast the autorelease; this reference
        // keeps it until a change adds it to the scene.
        p.spare->retain();
        runScene(p.scene);
        return p;
    }

    // The frame as drawn where it changed, checked against a full redraw.
    std::vector<std::uint32_t> drawChecked(const char* what) {
        Renderer& r = Renderer::instance();
        // The partial frame must come first. After a full redraw the kept screen would already be
        // right, and stale pixels could not be found.
        r.setFullRedraw(false);
        r.drawScene();
        // Taken now because the full redraw below replaces the reported rows.
        changedRows_ = r.changedRows();
        Renderer::ScreenPixels px = r.screenPixels();
        // Copied because px only points at the renderer's pixels, which the second draw writes
        // again.
        std::vector<std::uint32_t> changed(px.data, px.data + std::size_t(px.width) * std::size_t(px.height));
        r.setFullRedraw(true);
        r.drawScene();
        px = r.screenPixels();
        std::vector<std::uint32_t> full(px.data, px.data + std::size_t(px.width) * std::size_t(px.height));
        // Later frames go back to drawing over the kept screen, which now holds the full frame, so
        // a mismatch found here does not carry into the next check.
        r.setFullRedraw(false);
        // Ends at full.size() only if every pixel matches. Otherwise the index is turned into a
        // place: 200 on a screen 96 wide is reported as 8,2.
        std::size_t first = 0;
        while (first < full.size() && first < changed.size() && full[first] == changed[first]) ++first;
        EXPECT_EQ(first, full.size()) << what << ": first differing pixel " << first % std::size_t(px.width) << ","
                                      << first / std::size_t(px.width);
        return changed;
    }

    // The rows the frame drawn where it changed reported (the full redraw
    // after it reports every row).
    Renderer::ChangedRows changedRows_;

    static std::vector<Size> screens() {
        // Small, and large enough for the deferred, occlusion-culled pass.
        return {{96, 80}, {520, 512}};
    }
};

TEST_F(MediaRenderDamage, EveryKindOfChangeRedrawsAsAFullFrameWould) {
    // Each entry runs on a newly built scene, so entries don't build on one another and their
    // order doesn't matter.
    const Change changes[] = {
        {"added", [](Parts& p) { p.scene->addChild(p.spare); }},
        {"removed", [](Parts& p) { p.scaled->removeFromParent(); }},
        {"moved", [](Parts& p) { p.plain->setPosition(p.plain->getPosition() + Vec2{7.f, -3.f}); }},
        {"moved by a fraction", [](Parts& p) { p.scaled->setPosition(p.scaled->getPosition() + Vec2{2.5f, 1.5f}); }},
        {"turned", [](Parts& p) { p.turned->setRotation(71); }},
        {"tinted picture turned", [](Parts& p) { p.tintedTurned->setRotation(5); }},
        {"scaled", [](Parts& p) { p.plain->setScale(1.6f); }},
        {"hidden", [](Parts& p) { p.turned->setVisible(false); }},
        {"faded", [](Parts& p) { p.plain->setOpacity(90); }},
        {"recoloured", [](Parts& p) { p.tintedScaled->setColor({255, 20, 20}); }},
        {"re-pictured", [](Parts& p) { p.plain->setTexture(cutOut("a2", 20, 20, 99)); }},
        {"flipped", [](Parts& p) { p.scaled->setFlippedX(true); }},
        {"reordered", [](Parts& p) { p.plain->setLocalZOrder(-1); }},
        {"mesh moved", [](Parts& p) { p.mesh->setPosition(p.mesh->getPosition() + Vec2{4.f, 9.f}); }},
        {"clip scrolled", [](Parts& p) { p.view->setInnerPosition(p.view->innerPosition() + Vec2{0.f, 6.f}); }},
        {"clip moved", [](Parts& p) { p.view->setPosition(p.view->getPosition() + Vec2{-5.f, 3.f}); }},
        {"node moved out of the clip",
         [](Parts& p) {
             // Removal drops the parent's hold on the sprite, so it is retained across the move
             // and released once the scene has it.
             p.inView->retain();
             p.inView->removeFromParent();
             p.scene->addChild(p.inView);
             p.inView->release();
         }},
        {"render texture drawn into",
         [](Parts& p) {
             Sprite* dot = Sprite::createWithTexture(solidTexture("dot", 6, 6, rgba(255, 0, 255, 255)));
             dot->setPosition(8, 8);
             p.canvas->begin();
             p.canvas->drawNode(dot);
             p.canvas->end();
             Renderer::instance().flush();
         }},
        {"picture rewritten in place",
         [](Parts& p) {
             Texture* t = p.scaled->getTexture();
             // Halves each colour channel and keeps alpha: 0xff80c040 becomes 0xff406020. The mask
             // clears the bit that the shift carries over from the neighbouring channel. Sprite
             // and texture stay the same objects, so contentChanged() is what announces the new
             // pixels.
             for (std::uint32_t& px : t->premultiplied()) px = (px & 0xff000000u) | ((px >> 1) & 0x007f7f7fu);
             t->contentChanged();
         }},
        {"large cut-out moved", [](Parts& p) { p.big->setPosition(p.big->getPosition() + Vec2{-13.f, 4.f}); }},
        {"large cut-out faded", [](Parts& p) { p.big->setOpacity(200); }},
        {"background re-placed", [](Parts& p) { p.background->setPosition({-3.f, 2.f}); }},
    };
    for (Size screen : screens()) {
        for (const Change& c : changes) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << screen.width << "x" << screen.height);
            Parts p = build(screen);
            // Fills the kept screen with the unchanged scene, which the next partial frame draws
            // over, and gives the picture to compare with.
            std::vector<std::uint32_t> before = drawChecked("first frame");
            c.apply(p);
            frames(1);
            std::vector<std::uint32_t> after = drawChecked(c.name);
            // Guards the test itself: a change that altered no pixel would pass the comparison
            // above without proving anything.
            EXPECT_NE(before, after) << "the change shows";
            // Uses the saved rows, since the renderer's own now describe the full redraw.
            Renderer::ChangedRows rows = changedRows_;
            EXPECT_FALSE(rows.empty());
            p.spare->release();
        }
    }
}

TEST_F(MediaRenderDamage, AnUnchangedFrameReportsNothingChangedAndKeepsItsPixels) {
    for (Size screen : screens()) {
        Parts p = build(screen);
        Renderer& r = Renderer::instance();
        r.drawScene();
        EXPECT_EQ(r.changedRows().top, 0) << "the first frame changes every row";
        // The bottom row is exclusive: a whole screen 80 high is reported as 0 to 80.
        EXPECT_EQ(r.changedRows().bottom, int(screen.height));
        std::vector<std::uint32_t> first = drawChecked("second frame");
        frames(1);
        r.drawScene();
        EXPECT_TRUE(r.changedRows().empty());
        Renderer::ScreenPixels px = r.screenPixels();
        // Even with nothing drawn, the screen still has to hold the previous picture.
        EXPECT_TRUE(std::equal(first.begin(), first.end(), px.data));
        // One small move changes only the rows around it.
        p.plain->setPosition(p.plain->getPosition() + Vec2{1.f, 0.f});
        frames(1);
        r.drawScene();
        Renderer::ChangedRows rows = r.changedRows();
        EXPECT_FALSE(rows.empty());
        // The sprite sits at a fifth of the height, 16 of 80, and is 20 high, so its rows touch
        // neither edge of the screen.
        EXPECT_GT(rows.top, 0);
        EXPECT_LT(rows.bottom, int(screen.height));
        p.spare->release();
    }
}

TEST_F(MediaRenderDamage, ChangesOfFramesNotDrawnAddUp) {
    for (Size screen : screens()) {
        Parts p = build(screen);
        drawChecked("first frame");
        // Three frames with changes, none of them drawn.
        p.plain->setPosition(p.plain->getPosition() + Vec2{12.f, 5.f});
        // Advances the engine without drawing, so the change has to be remembered until the next
        // drawScene().
        frames(1);
        p.turned->setRotation(150);
        frames(1);
        // On the small screen the sprite goes from (19, 16) through (31, 21) to (29, 30). The
        // screen still shows it at the first place, so that is the one to be cleared.
        p.plain->setPosition(p.plain->getPosition() + Vec2{-2.f, 9.f});
        p.scene->addChild(p.spare);
        frames(1);
        drawChecked("after three frames not drawn");
        // Something drawn onto the screen outside a frame is drawn over too.
        Renderer::instance().drawQuad(solidTexture("stray", 8, 8, rgba(255, 255, 255, 255)), {0, 0, 8, 8}, {8, 8},
                                      Affine::translation(3, 3), 255, BlendFunc::alphaPremultiplied(), false, false,
                                      0.f);
        // Puts the quad on the kept screen now, between two frames, without any node of the scene
        // having changed.
        Renderer::instance().flush();
        frames(1);
        drawChecked("after a stray draw");
        p.spare->release();
    }
}

TEST_F(MediaRenderDamage, ATransitionRedrawsTheWholeScreen) {
    Parts p = build({96, 80});
    drawChecked("first frame");
    Scene* next = Scene::create();
    next->addChild(Sprite::createWithTexture(cutOut("n", 40, 40, 7)));
    director().replaceScene(next, Transition::fade(0.5f));
    // Stops partway through the half-second fade; the assertion below confirms that it is still
    // running.
    frames(8);
    ASSERT_TRUE(director().isInTransition());
    drawChecked("during the transition");
    Renderer::ChangedRows rows = changedRows_;
    EXPECT_EQ(rows.top, 0);
    EXPECT_EQ(rows.bottom, 80);
    // Enough further frames to finish the fade, so the next check covers the return to ordinary
    // drawing with the new scene.
    frames(40);
    ASSERT_FALSE(director().isInTransition());
    drawChecked("after it");
    p.spare->release();
}

}  // namespace
}  // namespace eng::test

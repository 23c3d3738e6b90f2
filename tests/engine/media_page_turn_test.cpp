// The page-turn transition as drawn: which scene each pixel shows while the
// page turns, the page's back and the curl's shadow at the fold.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "media_support.h"

namespace eng::test {
namespace {

using media_test::rgba;

// Straight RGBA of the screen, top row first.
std::vector<std::uint32_t> screen() {
    Image* img = Renderer::instance().screenshot();
    std::vector<std::uint32_t> v;
    v.reserve(std::size_t(img->width()) * std::size_t(img->height()));
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) v.push_back(img->rgbaAt(x, y));
    return v;
}

constexpr int kW = 768, kH = 1024;

class PageTurn : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Renderer::instance().attachToDirector(true);
        // Two full-screen pictures that differ in every pixel (red high in
        // one, low in the other) and have fine detail of their own.
        oldTex_ = TextureCache::instance().addImage(
            media_test::makeImage(kW, kH, [](int x, int y) { return rgba(200, std::uint8_t(x), std::uint8_t(y * 3), 255); }),
            "old");
        newTex_ = TextureCache::instance().addImage(
            media_test::makeImage(kW, kH,
                                  [](int x, int y) { return rgba(40, std::uint8_t(y), std::uint8_t(x * 5 + y), 255); }),
            "new");
        oldScene_ = sceneOf(oldTex_);
        oldScene_->retain();
        runScene(oldScene_);
        oldFrame_ = screen();
    }
    void TearDown() override {
        oldScene_->release();
        EngineFixture::TearDown();
    }
    static Scene* sceneOf(Texture* tex) {
        Scene* s = Scene::create();
        Sprite* picture = Sprite::createWithTexture(tex);
        picture->setPosition(kW / 2.f, kH / 2.f);
        s->addChild(picture);
        return s;
    }
    // The new scene's own frame, drawn alone.
    std::vector<std::uint32_t> newFrame() {
        Image* img = Renderer::instance().renderNode(sceneOf(newTex_), kW, kH);
        std::vector<std::uint32_t> v;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) v.push_back(img->rgbaAt(x, y));
        return v;
    }
    struct Shares {
        int oldPage = 0, newPage = 0, neither = 0;
    };
    Shares shares(const std::vector<std::uint32_t>& shot, const std::vector<std::uint32_t>& fresh) const {
        Shares s;
        for (std::size_t i = 0; i < shot.size(); ++i) {
            if (shot[i] == oldFrame_[i])
                ++s.oldPage;
            else if (shot[i] == fresh[i])
                ++s.newPage;
            else
                ++s.neither;
        }
        return s;
    }
    static std::uint32_t at(const std::vector<std::uint32_t>& v, int x, int worldY) {
        return v[std::size_t(kH - 1 - worldY) * kW + std::size_t(x)];
    }
    Texture* oldTex_ = nullptr;
    Texture* newTex_ = nullptr;
    Scene* oldScene_ = nullptr;
    std::vector<std::uint32_t> oldFrame_;
};

TEST_F(PageTurn, EachPixelShowsOnePageAndTheNewPagesShareGrowsToTheWholeScreen) {
    const std::vector<std::uint32_t> fresh = newFrame();
    for (bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        if (backward) {
            // Back to the old scene's picture, then the turn back to the new.
            director().replaceScene(oldScene_);
            frames(2);
            ASSERT_EQ(screen(), oldFrame_);
        }
        director().replaceScene(sceneOf(newTex_), Transition::pageTurn(1.0f, backward));
        const int total = kW * kH;
        int lastNew = -1, lastOld = total + 1;
        for (int frame = 1; frame <= 60; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            frames(1);
            ASSERT_TRUE(director().isInTransition());
            const Shares s = shares(screen(), fresh);
            EXPECT_GE(s.newPage, lastNew) << "the uncovered share only grows";
            EXPECT_LE(s.oldPage, lastOld);
            lastNew = s.newPage;
            lastOld = s.oldPage;
            if (frame == 1) {
                EXPECT_GT(s.oldPage, total * 99 / 100) << "the turn starts from the old page";
            }
            if (frame == 30) {
                // Halfway: plainly one page or the other almost everywhere,
                // where a cross-fade would blend every pixel.
                EXPECT_LT(s.neither, total / 6);
                EXPECT_GT(s.oldPage, total / 4);
                EXPECT_GT(s.newPage, total / 4);
            }
        }
        EXPECT_EQ(screen(), fresh) << "the last frame of the turn is the new scene";
        frames(1);
        ASSERT_FALSE(director().isInTransition());
        EXPECT_EQ(screen(), fresh);
    }
}

TEST_F(PageTurn, ForwardLiftsTheOldPageByItsCornerAndBackwardLaysTheNewOneBackFromThere) {
    const std::vector<std::uint32_t> fresh = newFrame();
    struct Case {
        bool backward;
        // At the middle of the turn: the corner the turn starts from
        // (bottom right) and the far one (top left).
        bool cornerShowsNew, farShowsNew;
    };
    const Case cases[] = {{false, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backward ? "backward" : "forward");
        director().replaceScene(oldScene_);
        frames(2);
        director().replaceScene(sceneOf(newTex_), Transition::pageTurn(1.0f, c.backward));
        frames(30);
        ASSERT_TRUE(director().isInTransition());
        EXPECT_EQ(director().isTransitionBackward(), c.backward);
        const std::vector<std::uint32_t> shot = screen();
        for (auto [x, y, showsNew] : {std::tuple{kW - 20, 20, c.cornerShowsNew}, std::tuple{20, kH - 20, c.farShowsNew}}) {
            SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
            EXPECT_EQ(at(shot, x, y), showsNew ? at(fresh, x, y) : at(oldFrame_, x, y));
        }
        frames(31);
    }
}

TEST_F(PageTurn, AlongTheFoldThePagesBackAndTheCurlsShadowLieBetweenTheScenes) {
    const std::vector<std::uint32_t> fresh = newFrame();
    director().replaceScene(sceneOf(newTex_), Transition::pageTurn(1.0f));
    frames(30);
    const std::vector<std::uint32_t> shot = screen();
    // Along the diagonal from the lifted corner to the far one: the new
    // scene, its shadow next to the curl, the page's back, the old page.
    enum Kind { New, Shadow, Back, Old, Other };
    auto channel = [](std::uint32_t v, int shift) { return int((v >> shift) & 0xff); };
    std::vector<Kind> seen;
    const int steps = 1280;
    for (int i = 0; i <= steps; ++i) {
        const int x = std::min(kW - 1, int(kW - 1 - double(kW - 1) * i / steps));
        const int y = std::min(kH - 1, int(double(kH - 1) * i / steps));
        const std::uint32_t v = at(shot, x, y), n = at(fresh, x, y), o = at(oldFrame_, x, y);
        Kind k = Other;
        if (v == n) {
            k = New;
        } else if (v == o) {
            k = Old;
        } else if (channel(v, 24) < channel(n, 24) && channel(v, 16) <= channel(n, 16) &&
                   channel(v, 8) <= channel(n, 8)) {
            k = Shadow;  // the new scene, darker
        } else if (channel(v, 24) > 100 && channel(v, 16) > 100 && channel(v, 8) > 100) {
            k = Back;  // pale paper
        }
        if (seen.empty() || seen.back() != k) seen.push_back(k);
    }
    EXPECT_EQ(seen, (std::vector<Kind>{New, Shadow, Back, Old}));
    frames(31);
}

TEST_F(PageTurn, BothScenesKeepPlayingOnTheirPages) {
    // A white square moving on each scene: on the old page where it stays
    // flat longest (top left), on the new scene where it is uncovered first
    // (bottom right).
    Texture* white = media_test::solidTexture("white", 20, 20, rgba(255, 255, 255, 255));
    auto withSquare = [&](Texture* tex, Vec2 from, Vec2 by) {
        Scene* s = sceneOf(tex);
        Sprite* square = Sprite::createWithTexture(white);
        square->setPosition(from);
        square->runAction(act::moveBy(1.0f, by));
        s->addChild(square);
        return s;
    };
    director().replaceScene(withSquare(oldTex_, {60, kH - 60}, {200, 0}));
    frames(1);
    director().replaceScene(withSquare(newTex_, {kW - 60, 60}, {-200, 0}), Transition::pageTurn(1.0f));
    frames(40);
    ASSERT_TRUE(director().isInTransition());
    const std::vector<std::uint32_t> shot = screen();
    // Both squares have moved on by about 40 / 60 of their way.
    const std::uint32_t w = rgba(255, 255, 255, 255);
    EXPECT_EQ(at(shot, 60 + 133, kH - 60), w);
    EXPECT_NE(at(shot, 60, kH - 60), w);
    EXPECT_EQ(at(shot, kW - 60 - 133, 60), w);
    EXPECT_NE(at(shot, kW - 60, 60), w);
    frames(21);
}

TEST_F(PageTurn, AScreenResizedMidTurnGetsThePageAtItsNewSize) {
    director().replaceScene(sceneOf(newTex_), Transition::pageTurn(1.0f));
    frames(20);
    // Narrower and shorter than the picture the turn has drawn so far.
    const int w = 600, h = 900;
    setVisibleSize(Size(float(w), float(h)));
    frames(1);
    ASSERT_TRUE(director().isInTransition());
    Image* shot = Renderer::instance().screenshot();
    ASSERT_EQ(shot->width(), w);
    ASSERT_EQ(shot->height(), h);
    const std::vector<std::uint32_t> drawn = screen();
    // The same frame drawn by a renderer that has seen no frame of the turn.
    Renderer::instance().reset();
    EXPECT_EQ(screen(), drawn);
}

}  // namespace
}  // namespace eng::test

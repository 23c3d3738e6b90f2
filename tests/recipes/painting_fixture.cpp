/*
 * Builds a running painting scene for a test and gives it ways to wait, to play through earlier
 * tasks and to read pixels. SetUp resets the globals, lets a subclass change them in beforeBuild
 * and only then creates the scene, so step is usable between SetUp and TearDown. The reach helpers
 * drive a Playbook whose gestures come back through the fixture's own press, move, release and
 * frames.
 */
#include "painting_fixture.h"

#include <algorithm>
#include <map>

#include "engine/renderer.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "menus/RingAlertExtra.h"
#include "support/game_host.h"

using namespace eng;

void PaintingFixture::SetUp() {
    EngineFixture::SetUp();
    resetGameState();
    host = &installGameHost();
    Settings::instance().setBool(keys::kIsSound, true);
    beforeBuild();
    runScene(Pizza_Level3::createScene());
    step = dynamic_cast<Pizza_Level3*>(running()->getChildByName("Pizza_Level3"));
    ASSERT_NE(step, nullptr);
}

void PaintingFixture::TearDown() {
    step = nullptr;
    EngineFixture::TearDown();
    resetGameState();
}

// Checks before each frame, so it returns 0 when the condition already holds. Running out of time
// is not reported: callers assert the condition again. The default limit of 30 s is 1800 frames.
int PaintingFixture::framesUntil(const std::function<bool()>& ready, double limit) {
    const int most = framesOf(limit);
    int n = 0;
    while (!ready() && n < most) {
        frames(1);
        ++n;
    }
    return n;
}

painting::Playbook PaintingFixture::playbook() {
    // The callbacks capture this fixture, so a playbook must not outlive the test that made it.
    dough::Pilot pilot;
    pilot.find = [this](const std::string& name) { return find(name); };
    pilot.press = [this](Vec2 at) { press(at); };
    pilot.move = [this](Vec2 at) { move(at); };
    pilot.release = [this](Vec2 at) { release(at); };
    pilot.frames = [this](int n) { frames(n); };
    return painting::Playbook(pilot);
}

long PaintingFixture::count(const std::string& kind, const std::string& detail) const {
    const auto all = traced(kind);
    return std::count(all.begin(), all.end(), detail);
}

RingAlertExtra* PaintingFixture::dialogAt(int z) const {
    for (Node* child : step->getChildren()) {
        auto* dialog = dynamic_cast<RingAlertExtra*>(child);
        if (dialog && child->getLocalZOrder() == z) return dialog;
    }
    return nullptr;
}

void PaintingFixture::reachPaintTask(int task) {
    painting::Playbook book = playbook();
    if (task >= 2) {
        ASSERT_TRUE(book.paintLayer("oil")) << book.failure();
    }
    ASSERT_TRUE(book.waitArmed("brush", painting::kPainted)) << book.failure();
    // The previous layer's finish hands the next task over; wait for it.
    framesUntil([&] { return step->toolIndex == task && inputOn(); });
    ASSERT_EQ(step->toolIndex, task);
    ASSERT_TRUE(inputOn());
}

void PaintingFixture::reachCheeseTask() {
    painting::Playbook book = playbook();
    ASSERT_TRUE(book.paintLayer("oil")) << book.failure();
    ASSERT_TRUE(book.paintLayer("sauce")) << book.failure();
    ASSERT_TRUE(book.waitArmed("grater", painting::kGraterArmed)) << book.failure();
    ASSERT_EQ(step->toolIndex, 3);
}

std::uint32_t PaintingFixture::copyPixel(Vec2 at) const {
    Renderer::instance().flush();
    const RenderTexture* rt = step->revealTexture;
    const int x = int(at.x), y = int(at.y);
    // A point off the copy reads 0, the same as a fully erased pixel, so a check for 0 needs a
    // point inside the copy.
    if (x < 0 || y < 0 || x >= rt->pixelsWide() || y >= rt->pixelsHigh()) return 0;
    // Stored bottom row first: row y is y counted from the bottom.
    return rt->getTexture()->premultiplied()[std::size_t(y) * std::size_t(rt->pixelsWide()) + std::size_t(x)];
}

std::uint32_t PaintingFixture::screenPixel(Vec2 at) const {
    Image* shot = Renderer::instance().screenshot();
    // Screenshot rows run from the top: on a shot 1024 high, y 150 is row 873.
    return shot->rgbaAt(int(at.x), shot->height() - 1 - int(at.y));
}

std::uint32_t PaintingFixture::fillOf(const Sprite* sprite) {
    std::map<std::uint32_t, int> seen;
    for (std::uint32_t px : sprite->getTexture()->premultiplied()) ++seen[px];
    const auto most = std::max_element(seen.begin(), seen.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // 0xAARRGGBB (opaque, so straight) -> RGBA.
    const std::uint32_t v = most->first;
    // Moves alpha from the top byte to the bottom one: 0xff112233 becomes 0x112233ff.
    return ((v & 0x00ffffffu) << 8) | (v >> 24);
}

/*
 * Drives a real serving scene from outside: a snapshot goes to disk, the scene is built from it,
 * and the globals and dialog that steer it are set as a player's choice would set them. Tests call
 * start first, then choose, then bites or finishMeal, since the later helpers read the scene
 * pointer that start fills in. Waiting is done by stepping frames until a condition holds, and the
 * frozen copy is read back pixel by pixel.
 */
#include "serving_fixture.h"

#include <algorithm>

#include "engine/files.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "recipes/common/DishSnapshot.h"
#include "support/game_host.h"

using namespace eng;

void ServingFixture::SetUp() {
    EngineFixture::SetUp();
    resetGameState();
    host = &installGameHost();
    Settings::instance().setBool(keys::kIsSound, true);
}

void ServingFixture::TearDown() {
    // The pointer is only borrowed from the running scene, so it is cleared before the engine is
    // torn down.
    scene = nullptr;
    EngineFixture::TearDown();
    resetGameState();
}

void ServingFixture::writeSnapshot(std::uint32_t rgba, int wide, int high) {
    Image* image = Image::create(wide, high);
    ASSERT_NE(image, nullptr);
    auto& px = image->pixels();
    // The colour is unpacked from its high byte down: 0xff0000ff becomes 255, 0, 0, 255.
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        px[i] = std::uint8_t(rgba >> 24);
        px[i + 1] = std::uint8_t(rgba >> 16);
        px[i + 2] = std::uint8_t(rgba >> 8);
        px[i + 3] = std::uint8_t(rgba);
    }
    ASSERT_TRUE(image->savePng(recipe::snapshotPath("GeneratedRenderTexture_Baked.png")));
}

void ServingFixture::start(int dish, bool snapshot) {
    FoodIndex = dish;
    // The file must be in place before createScene builds the dish.
    if (snapshot) writeSnapshot(kRed);
    runScene(Pizza_Eat_Serve::createScene());
    scene = dynamic_cast<Pizza_Eat_Serve*>(running()->getChildByName("Pizza_Eat_Serve"));
    ASSERT_NE(scene, nullptr);
}

int ServingFixture::framesUntil(const std::function<bool()>& ready, double limit) {
    const int most = framesOf(limit);
    // The condition is tested before the first frame, so 0 means it already held; a limit of 5 s
    // allows 300 frames and 301 tests.
    for (int n = 0; n <= most; ++n) {
        if (ready()) return n;
        frames(1);
    }
    return -1;
}

RingAlertExtra* ServingFixture::dialogAt(int z) const {
    for (Node* child : scene->getChildren()) {
        auto* dialog = dynamic_cast<RingAlertExtra*>(child);
        if (dialog && child->getLocalZOrder() == z) return dialog;
    }
    return nullptr;
}

void ServingFixture::answerChoice(int mode) {
    RingAlertExtra* dialog = dialogAt(55);
    ASSERT_NE(dialog, nullptr);
    // The answer is stored before the dialog leaves, so the scene finds it when it sees the close.
    index_Eat_Serve = mode;
    RingIndex = kPopupClosed;
    AlertIndexEx = kNoExtraPopup;
    dialog->removeFromParent();
}

void ServingFixture::choose(int mode) {
    answerChoice(mode);
    ASSERT_GE(framesUntil([this] { return inputOn(); }, 5.0), 0) << "the customer never arrived";
}

Vec2 ServingFixture::dishEdge() const {
    const Rect box = scene->dish->getBoundingBox();
    return {box.origin.x + 6.f, box.origin.y + box.size.height * 0.5f};
}

void ServingFixture::finishMeal() {
    bites(9);
    ASSERT_GE(framesUntil([this] { return inputOn(); }, 7.0), 0) << "the meal never ended";
}

std::uint32_t ServingFixture::copyAt(Vec2 world) const {
    RenderTexture* copy = scene->revealTexture;
    Image* image = copy->newImage();
    if (!image) return 0;
    const Vec2 local = copy->convertToNodeSpace(world);
    const int x = int(local.x);
    // Image rows run from the top and node y from the bottom: at height 1024, local y 0 reads row
    // 1023.
    const int y = image->height() - 1 - int(local.y);
    // A point outside the copy gives 0, the same value as an erased pixel.
    if (x < 0 || y < 0 || x >= image->width() || y >= image->height()) return 0;
    return image->rgbaAt(x, y);
}

long ServingFixture::count(const std::string& kind, const std::string& detail) const {
    const auto all = traced(kind);
    return long(std::count(all.begin(), all.end(), detail));
}

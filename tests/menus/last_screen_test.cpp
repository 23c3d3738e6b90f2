// Final screen: the card, the four pulsing buttons and the shared screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app/GameConfig.h"
#include "app/GameState.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "menus/LastScreen.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace {

// One decoded picture, rows packed without padding: the bytes of pixel (x, y) start at (y * width
// + x) * components, and pixels holds width * height * components of them.
struct Decoded {
    int width = 0, height = 0, components = 0;
    std::vector<unsigned char> pixels;  // top row first
};

// mgr has to stay the first member: libjpeg hands back only a jpeg_error_mgr pointer, and
// error_exit casts it to JpegError to reach jump. That cast holds only while both share one
// address.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Gives nullopt when the file cannot be opened or libjpeg raises a fatal error, so a test can tell
// "no JPEG here" from a wrong picture. Each way out after the open closes the file and frees the
// decompressor.
std::optional<Decoded> decodeJpeg(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    // libjpeg's default handler ends the process, which would take the whole test run with it. A
    // replacement must not return to the library either, so it jumps back into decodeJpeg.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    // Declared ahead of setjmp, so a jump back does not leave the scope of an object that has a
    // destructor.
    Decoded out;
    // setjmp gives 0 when first called and 1 when error_exit jumps here. It has to be armed before
    // jpeg_create_decompress, which can already fail; info starts zeroed so that destroying it is
    // harmless even then.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output sizes are valid only once jpeg_start_decompress has run, so the buffer cannot be
    // sized earlier.
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.components = info.output_components;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.components);
    // jpeg_read_scanlines advances output_scanline itself, which both ends the loop and picks the
    // next row. For a 600 pixel wide picture with 3 components, row 1 starts at byte 1800.
    while (info.output_scanline < info.output_height) {
        unsigned char* row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width * out.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return out;
}

// Mean absolute difference of the colour channels over a box (top-left
// origin, pixels) between the decoded JPEG and a rendered picture.
double meanDiff(const Decoded& jpeg, const eng::Image& image, int x0, int y0, int x1, int y1) {
    // The box is half open, x1 and y1 excluded, and must lie inside both pictures, since no index
    // is checked.
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t rgba = image.rgbaAt(x, y);
            // The step of 3 is fixed, so the JPEG must have three components; the caller compares
            // components with 3 before it calls this.
            const unsigned char* p = &jpeg.pixels[(static_cast<std::size_t>(y) * jpeg.width + x) * 3];
            // Red sits in the top byte of the packed value and alpha in the lowest. Alpha is left
            // out, as a JPEG has none.
            const int rgb[3] = {int(rgba >> 24 & 0xFF), int(rgba >> 16 & 0xFF), int(rgba >> 8 & 0xFF)};
            for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - rgb[c]);
            // Counts channels, not pixels: one pixel off by 10, 20 and 30 gives 60 / 3 = 20.
            n += 3;
        }
    }
    // An empty box gives 0 instead of dividing by zero.
    return n ? sum / n : 0;
}

// The same measure between two rendered pictures. The shifts 8, 16 and 24 visit blue, green and
// red and pass over alpha in the low byte.
double meanDiff(const eng::Image& a, const eng::Image& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t pa = a.rgbaAt(x, y), pb = b.rgbaAt(x, y);
            for (int shift = 8; shift <= 24; shift += 8) sum += std::abs(int(pa >> shift & 0xFF) - int(pb >> shift & 0xFF));
            n += 3;
        }
    }
    return n ? sum / n : 0;
}

// An uneven screen, so the screenshot's size shows the truncation.
class LastScreenTest : public eng::test::EngineFixture {
protected:
    // Truncated, this size gives a 600 by 800 screenshot; rounding would give 601 by 800.
    LastScreenTest() : EngineFixture({600.7f, 800.4f}) {}
    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host = &installGameHost();
        auto& cache = eng::TextureCache::instance();
        cache.setPlaceholderSize("recipe_alert.png", {768, 1024});
        for (const char* b : {"BT_Level_MoreApps.png", "BT_Home.png", "BT_Share.png", "BT_Rate.png"})
            cache.setPlaceholderSize(b, {120, 120});
    }
    // Builds a new screen on each call. What the screen reads while it is built, such as
    // FoodIndex, must be set before this.
    void enter() {
        runScene(LastScreen::createScene());
        start = now();
    }
    // Null when no scene runs, or when the child is absent or of another type. Tests use the
    // result unchecked, so enter() has to come first.
    LastScreen* layer() const { return running() ? dynamic_cast<LastScreen*>(running()->getChildByName("LastScreen")) : nullptr; }
    eng::Menu* menu() const { return findAs<eng::Menu>("menu"); }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& m : host->methodsCalled()) n += m == method;
        return n;
    }
    // A call without arguments still adds an entry, an empty string, so an unexpected call cannot
    // slip past a comparison of the lists.
    std::vector<std::string> storeLinks() const {
        std::vector<std::string> out;
        for (const eng::HostCall& c : host->calls())
            if (c.method == "showMoreApps") out.push_back(c.args.empty() ? "" : c.args[0]);
        return out;
    }
    int clicks() const {
        int n = 0;
        for (const auto& s : traced("sound")) n += s == "button.mp3";
        return n;
    }
    std::string screenshotPath() const { return eng::Files::join(writableDir(), "RenderedImage.jpg"); }

    eng::FakeHost* host = nullptr;
    double start = 0;
};

TEST_F(LastScreenTest, ShowsTheCardOfTheDishJustMade) {
    for (int dish : {kDishPizza, kDishTiramisu, kDishArancini}) {
        SCOPED_TRACE(dish);
        FoodIndex = dish;
        enter();
        auto* card = findAs<eng::Sprite>("dishCard");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->pictureName(), "recipe_alert_" + std::to_string(dish) + ".png");
        EXPECT_EQ(findAs<eng::Sprite>("cardBackground")->pictureName(), "recipe_alert.png");
        EXPECT_EQ(indexScene, kOtherScene);
        EXPECT_TRUE(AdManage);
        EXPECT_EQ(host->methodsCalled().front(), "hideAd");
        // Without this, front() in the next pass would still be the first pass's hideAd and would
        // say nothing about the new screen.
        host->clearCalls();
    }
}

TEST_F(LastScreenTest, ShareWritesTheScreenWithoutTheMenuThenSharesInALaterFrame) {
    FoodIndex = kDishTiramisu;
    enter();
    eng::Node* share = find("shareButton");
    tapNode(share);
    seconds(0.2);
    // The pulse lasts 0.4 s, so this tap at 0.2 s falls on a button still busy: it adds no click,
    // and only one share follows.
    tapNode(share);  // inside the pulse
    EXPECT_EQ(clicks(), 1);

    // Reference pictures of the screen as it stands, with and without menu.
    seconds(0.1);
    eng::Scene* scene = running();
    const int w = 600, h = 800;
    eng::RefPtr<eng::Image> withMenu(eng::Renderer::instance().renderNode(scene, w, h));
    // Hidden for this one render and shown again before more frames run, so the visibility check
    // further down tells what the share itself left behind.
    menu()->setVisible(false);
    eng::RefPtr<eng::Image> withoutMenu(eng::Renderer::instance().renderNode(scene, w, h));
    menu()->setVisible(true);

    // Brings the time since the first tap to about 0.6 s, past the end of the pulse and the later
    // frame that shares.
    seconds(0.3);
    ASSERT_TRUE(eng::Files::exists(screenshotPath()));
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_EQ(hostCalls("ShareImageJNI"), 1);

    // Zero stands for "not seen". A missing file event would pass the less-than check below, hence
    // the separate check of fileFrame; a missing share event fails it by itself.
    std::uint64_t fileFrame = 0, shareFrame = 0;
    for (const auto& e : eng::trace::events()) {
        if (e.kind == "file" && e.detail.find("RenderedImage.jpg") != std::string::npos) fileFrame = e.frame;
        if (e.kind == "host" && e.detail.rfind("ShareImageJNI", 0) == 0) shareFrame = e.frame;
    }
    ASSERT_NE(fileFrame, 0u);
    EXPECT_LT(fileFrame, shareFrame);

    const auto jpeg = decodeJpeg(screenshotPath());
    ASSERT_TRUE(jpeg.has_value()) << "not a JPEG";
    EXPECT_EQ(jpeg->width, w);
    EXPECT_EQ(jpeg->height, h);
    EXPECT_EQ(jpeg->components, 3);

    // The button row, 80 design units above the bottom.
    const int y0 = h - static_cast<int>(80 * 0.7816f) - 30, y1 = y0 + 60;
    // With h = 800, 80 * 0.7816 truncates to 62, so the box covers rows 708 to 767 from the top.
    // Buttons of 120 units are about 94 pixels high here, so the 60 rows fall within them.
    const int x0 = 60, x1 = w - 60;
    // Proves first that the menu changes this box clearly; otherwise the next two checks could not
    // tell the pictures apart. They use limits instead of equality because JPEG is lossy.
    ASSERT_GT(meanDiff(*withMenu, *withoutMenu, x0, y0, x1, y1), 20.0) << "the menu does not show in a render";
    EXPECT_LT(meanDiff(*jpeg, *withoutMenu, x0, y0, x1, y1), 8.0);
    EXPECT_GT(meanDiff(*jpeg, *withMenu, x0, y0, x1, y1), 15.0);
    // Elsewhere the screenshot is the screen.
    EXPECT_LT(meanDiff(*jpeg, *withoutMenu, 0, 0, w, h / 2), 8.0);
}

TEST_F(LastScreenTest, TwoSharesWriteTheFileTwiceAndShareTwice) {
    enter();
    eng::Node* share = find("shareButton");
    tapNode(share);
    seconds(0.5);
    ASSERT_TRUE(eng::Files::exists(screenshotPath()));
    // With the first file gone, finding one again proves that the second share wrote its own.
    std::remove(screenshotPath().c_str());
    tapNode(share);
    seconds(0.5);
    EXPECT_TRUE(eng::Files::exists(screenshotPath()));
    EXPECT_EQ(hostCalls("ShareImageJNI"), 2);
}

TEST_F(LastScreenTest, AShareWhoseScreenshotWasNotWrittenSharesNothing) {
    // A picture from an earlier dish is still there: it must not be shared.
    ASSERT_TRUE(eng::Files::writeAtomic(screenshotPath(), "an earlier dish"));
    enter();
    int attempts = 0;
    // Counts the attempt, then returns false, which makes the write give up before the rename and
    // leaves the earlier file in place. It is installed after the test's own writeAtomic, so only
    // the screen's attempt is counted.
    eng::Files::setBeforeRenameHook([&](const std::string&, const std::string&) { return ++attempts, false; });
    tapNode(find("shareButton"));
    seconds(0.5);
    // Removed before the second share, which has to succeed, and before attempts, held by
    // reference, goes out of scope.
    eng::Files::setBeforeRenameHook({});
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(eng::Files::readAll(screenshotPath()).value_or(""), "an earlier dish");
    EXPECT_EQ(hostCalls("ShareImageJNI"), 0);
    EXPECT_TRUE(std::any_of(logLines().begin(), logLines().end(), [](const std::string& l) {
        return l.find("RenderedImage.jpg was not written; nothing to share") != std::string::npos;
    }));
    EXPECT_TRUE(menu()->isEnabled());  // the input comes back all the same

    // The next Share that writes its picture shares it.
    tapNode(find("shareButton"));
    seconds(0.5);
    EXPECT_EQ(hostCalls("ShareImageJNI"), 1);
    // The earlier text would not decode, so this shows that the file was really replaced.
    EXPECT_TRUE(decodeJpeg(screenshotPath()).has_value());
}

struct TaskCase {
    const char* button;
    const char* link;        // store link opened, or null
    const char* switchName;  // scene switch, or null
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class LastScreenTask : public LastScreenTest, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(LastScreenTask, RunsAfterThePulse) {
    const TaskCase& c = GetParam();
    enter();
    eng::Node* button = find(c.button);
    tapNode(button);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(storeLinks().empty());
    EXPECT_TRUE(traced("switch").empty());
    seconds(0.2);
    EXPECT_LT(button->getScale(), 1.f);
    // 0.45 s after the tap, just past the 0.4 s pulse. The checks before the wait show that
    // nothing ran at the tap itself.
    seconds(0.25);
    EXPECT_EQ(storeLinks(), c.link ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    EXPECT_EQ(traced("switch"), c.switchName ? std::vector<std::string>{c.switchName} : std::vector<std::string>{});
}

// Share is left out because it ends in neither a store link nor a scene switch. The button names
// become the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, LastScreenTask,
                         ::testing::Values(TaskCase{"moreGamesButton", config::kPublisherStoreUrl, nullptr},
                                           TaskCase{"homeButton", nullptr, "onLevelSelect"},
                                           TaskCase{"rateButton", config::kOwnStoreUrl, nullptr}),
                         [](const auto& info) { return std::string(info.param.button); });

// The second tap comes while the first button still pulses. Only a repeated tap on the same button
// is dropped, so both tasks run here.
TEST_F(LastScreenTest, TwoDifferentButtonsInQuickSuccessionBothAct) {
    enter();
    tapNode(find("rateButton"));
    tapNode(find("homeButton"));
    seconds(0.5);
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(storeLinks(), std::vector<std::string>{config::kOwnStoreUrl});
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
}

TEST_F(LastScreenTest, BackKeyDoesNothing) {
    enter();
    // Drops whatever entering the screen traced, so that the empty lists below speak for the key
    // alone.
    clearTrace();
    key();
    seconds(0.5);
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_TRUE(menu()->isEnabled());
}

// Where everything sits on this uneven screen, the card drawn over its
// background, and the pulse that comes before a task: down to 0.9 in 0.2 s,
// back in 0.2 s, the task just after.
TEST_F(LastScreenTest, LayoutAndPulseKeepTheirNumbers) {
    FoodIndex = kDishArancini;
    enter();
    // About 0.7822 across and 0.7816 up, so rm is ry. The card is stretched by both factors, while
    // the buttons keep their shape with the smaller one.
    const float rx = 600.7f / 768.f, ry = 800.4f / 1024.f, rm = std::min(rx, ry);
    eng::Node* back = find("cardBackground");
    eng::Node* card = find("dishCard");
    for (eng::Node* n : {back, card}) {
        SCOPED_TRACE(n->getName());
        EXPECT_NEAR(n->getPositionX(), 384.f * rx, 1e-3f);
        EXPECT_NEAR(n->getPositionY(), 512.f * ry, 1e-3f);
        EXPECT_NEAR(n->getScaleX(), rx, 1e-5f);
        EXPECT_NEAR(n->getScaleY(), ry, 1e-5f);
        EXPECT_EQ(n->getLocalZOrder(), 0);
    }
    // Both sprites have z order 0, so their order among the children decides which is drawn on
    // top.
    const auto& children = layer()->getChildren();
    const auto at = [&](const eng::Node* n) { return std::find(children.begin(), children.end(), n) - children.begin(); };
    EXPECT_LT(at(back), at(card)) << "the dish's card lies over the background";
    EXPECT_EQ(menu()->getLocalZOrder(), 15);
    EXPECT_EQ(menu()->getPosition(), eng::Vec2(0.f, 0.f));
    // x is in design units: 129 lands at about 100.9 pixels. A null link or switchName means that
    // none is expected.
    const struct {
        const char* name;
        float x;
        const char* link;
        const char* switchName;
    } buttons[] = {{"moreGamesButton", 129.f, config::kPublisherStoreUrl, nullptr},
                   {"rateButton", 639.f, config::kOwnStoreUrl, nullptr},
                   {"shareButton", 469.f, nullptr, nullptr},
                   {"homeButton", 299.f, nullptr, "onLevelSelect"}};  // leaves: the last
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        eng::Node* button = find(b.name);
        EXPECT_NEAR(button->getPositionX(), b.x * rx, 1e-3f);
        EXPECT_NEAR(button->getPositionY(), 80.f * ry, 1e-3f);
        EXPECT_NEAR(button->getScale(), rm, 1e-5f);
    }
    for (const auto& b : buttons) {
        // Share has neither effect to wait for, so only its place and scale are checked here.
        if (!b.link && !b.switchName) continue;
        SCOPED_TRACE(b.name);
        // The wait below ends at the first link or switch, so those of the previous button must be
        // gone.
        host->clearCalls();
        clearTrace();
        eng::Node* button = find(b.name);
        press(worldCenter(button));
        release(worldCenter(button));
        float lowest = rm;
        // 22 frames are about 0.37 s: past the low point at 0.2 s, yet short of the task. The
        // lowest scale expected is 0.9 * 0.7816, about 0.703.
        for (int f = 0; f < 22; ++f) {
            frames(1);
            lowest = std::min(lowest, button->getScale());
        }
        EXPECT_NEAR(lowest, 0.9f * rm, 1e-3f);
        // The task exactly 0.4 s (24 frames) after the tap.
        int more = 22;
        // Steps one frame at a time to find the exact frame of the task. One that ran too early
        // leaves more at 22, and one that never runs stops at 40; both fail the check for 24.
        while (storeLinks().empty() && traced("switch").empty() && more < 40) {
            frames(1);
            ++more;
        }
        EXPECT_EQ(more, 24) << "frames from the tap to the task";
        EXPECT_EQ(storeLinks(), b.link ? std::vector<std::string>{b.link} : std::vector<std::string>{});
        EXPECT_EQ(traced("switch"), b.switchName ? std::vector<std::string>{b.switchName} : std::vector<std::string>{});
        EXPECT_NEAR(button->getScale(), rm, 1e-4f);
    }
}

// The task numbers the buttons hand over: 1 More games, 2 Home, 3 Share,
// 4 Rate; any other number does nothing.
TEST_F(LastScreenTest, TaskNumbersByTheirButtons) {
    enter();
    for (int n : {0, 5, 6, -1}) {
        // Called directly, without a tap or pulse, so an effect would show at once.
        layer()->DelayTask(n);
        frames(1);
        EXPECT_TRUE(storeLinks().empty()) << n;
        EXPECT_TRUE(traced("switch").empty()) << n;
    }
    layer()->DelayTask(1);
    EXPECT_EQ(storeLinks(), std::vector<std::string>{config::kPublisherStoreUrl});
    layer()->DelayTask(4);
    // Nothing clears the host's calls in between, so the list still holds the link of task 1.
    EXPECT_EQ(storeLinks(), (std::vector<std::string>{config::kPublisherStoreUrl, config::kOwnStoreUrl}));
    // Home comes last because it leaves the screen. Number 3 is not called here; the share tests
    // reach it through its button.
    layer()->DelayTask(2);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
}

}  // namespace

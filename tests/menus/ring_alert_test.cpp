// Promotion poster popup, opened by the final screen 0.8 s after entry: which
// stored records and files make it show, its timeline and its close.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/ui.h"
#include "menus/LastScreen.h"
#include "menus/RingAlert.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace {

// Bitwise CRC-32 as the PNG format uses it: the register starts at all ones, bytes enter at the
// low end and the result is inverted. writePoster() needs it to sign a header again after changing
// it, since a decoder could otherwise reject the file for a bad checksum before it looks at the
// size.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Overwrites four bytes in place, most significant first, the order PNG stores its integers in.
// The string must already reach at + 4; it does not grow here. For example 60000 is 0x0000EA60 and
// is written as 00 00 EA 60.
void putBigEndian(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}

// What lies at the poster's path when the popup looks there: nothing, a good picture, three kinds
// of bad content, or a directory in place of a file.
enum class PosterFile { None, Valid, Garbage, Truncated, HugeHeader, Directory };

// Tests set up both halves of the stored state, record() for the settings and writePoster() for
// the file, before they start the scene, because the final screen decides by itself during its run
// whether to open the popup.
class PosterTest : public eng::test::EngineFixture {
protected:
    explicit PosterTest(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}
    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        installGameHost();
        auto& cache = eng::TextureCache::instance();
        // The two placeholders have swapped sides, and validPng() makes 200 x 300, so a size alone
        // tells which art was chosen and whether the picture came from the file.
        cache.setPlaceholderSize("web_posterPortrait.png", {600, 900});
        cache.setPlaceholderSize("web_poster1.png", {900, 600});
    }
    std::string posterPath(int n) const { return eng::Files::join(writableDir(), keys::webPosterFile(n)); }
    // Returns the encoded bytes of a 200 x 300 picture. They go through a scratch file because the
    // image is saved to a path; a file that cannot be read back gives an empty string.
    std::string validPng() const {
        eng::RefPtr<eng::Image> image(eng::Image::create(200, 300));
        for (std::size_t i = 0; i < image->pixels().size(); ++i) image->pixels()[i] = static_cast<std::uint8_t>(i * 7);
        const std::string tmp = eng::Files::join(writableDir(), "scratch.png");
        EXPECT_TRUE(image->savePng(tmp));
        return eng::Files::readAll(tmp).value_or("");
    }
    // The assertion at the end returns from this helper only, so after a failed write the calling
    // test records the failure and still runs on.
    void writePoster(int n, PosterFile kind) {
        const std::string path = posterPath(n);
        std::string png;
        switch (kind) {
            case PosterFile::None: return;
            case PosterFile::Valid: png = validPng(); break;
            case PosterFile::Garbage: png = "this is no picture at all\n"; break;
            // Half of the bytes keeps the start of the file but loses its closing IEND chunk.
            case PosterFile::Truncated: png = validPng(); png.resize(png.size() / 2); break;
            case PosterFile::HugeHeader:
                // A well-formed header (good CRC) claiming 60000 x 60000.
                png = validPng();
                // A PNG has 8 signature bytes and a 4-byte length, so the IHDR type is at 12, the
                // width at 16, the height at 20 and the checksum at 29. The checksum covers the
                // type and 13 data bytes, 17 from offset 12, and must be computed after both sizes
                // are in place.
                putBigEndian(png, 16, 60000);
                putBigEndian(png, 20, 60000);
                putBigEndian(png, 29, crc32(png.substr(12, 17)));
                break;
            case PosterFile::Directory: ::mkdir(path.c_str(), 0755); return;
        }
        ASSERT_TRUE(eng::Files::writeAtomic(path, png));
    }
    // An empty lastPosterWas leaves the number unwritten, which differs from storing 0. The flag
    // is written in either case, under a number of its own, so that a row can flag a poster other
    // than the recorded one.
    void record(std::optional<int> lastPosterWas, int flagFor, bool flag) {
        auto& settings = eng::Settings::instance();
        if (lastPosterWas) settings.setInt(keys::kLastPosterWas, *lastPosterWas);
        settings.setBool(keys::webPosterLoaded(flagFor), flag);
    }
    // Enters the final screen and runs up to just after its poster check.
    void enterAndCheck() {
        runScene(LastScreen::createScene());
        // The 0.02 s on top is a little more than one frame at 60 per second, so the frame that
        // runs the check is included.
        seconds(0.8 + 0.02);
    }
    LastScreen* screen() const { return running() ? dynamic_cast<LastScreen*>(running()->getChildByName("LastScreen")) : nullptr; }
    // Null when there is no final screen or nothing with this tag on it; the tests read null as
    // "not opened" or "already removed".
    RingAlert* popup() const {
        return screen() ? dynamic_cast<RingAlert*>(screen()->getChildByTag(102)) : nullptr;
    }
    // Besides returning the menu's state, each call checks that the screen's touch listeners agree
    // with it, so a half-locked screen fails here. The final screen must be running, as its menu
    // is used without a null check.
    bool screenInput() const {
        const bool on = findAs<eng::Menu>("menu", screen())->isEnabled();
        for (eng::EventListener* l : eng::director().dispatcher().listenersFor(screen())) {
            if (dynamic_cast<eng::MultiTouchListener*>(l)) {
                EXPECT_EQ(l->isEnabled(), on);
            }
        }
        return on;
    }
};

// One row of the table. The two results are separate because a popup can be opened and then find
// nothing it can show: created is true and shown is false.
struct PosterCase {
    const char* name;
    std::optional<int> lastPosterWas;
    int flagFor;
    bool flag;
    PosterFile file;
    bool created;  // the final screen opened the popup
    bool shown;    // the poster is on screen
};

class PosterTable : public PosterTest, public ::testing::WithParamInterface<PosterCase> {};

TEST_P(PosterTable, ShowsOnlyARecordedPosterThatDecodes) {
    const PosterCase& c = GetParam();
    record(c.lastPosterWas, c.flagFor, c.flag);
    // With no number recorded the file kind applies to poster 0.
    writePoster(c.lastPosterWas.value_or(0), c.file);
    enterAndCheck();

    RingAlert* p = popup();
    EXPECT_EQ(p != nullptr, c.created);
    if (c.shown) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isShowingPoster());
        EXPECT_NE(find("poster", p), nullptr);
        EXPECT_NE(find("backdrop", p), nullptr);
        EXPECT_EQ(AlertIndex, kPosterFromCache);
        EXPECT_EQ(RingIndex, kPopupIdle);
        EXPECT_FALSE(screenInput());
        // The failing cases below give input back within one frame, so a lock that lasts five more
        // frames belongs to a poster that stays up.
        frames(5);
        EXPECT_FALSE(screenInput());
        return;
    }
    // A popup that failed may still be attached at this moment, but it must not have left a
    // backdrop or button behind.
    if (p) {
        EXPECT_FALSE(p->isShowingPoster());
        EXPECT_EQ(p->getChildrenCount(), 0u);
    }
    // Whatever went wrong, the final screen is usable again by the next frame.
    frames(1);
    EXPECT_EQ(RingIndex, kPopupIdle);
    EXPECT_EQ(AlertIndex, kNoPoster);
    EXPECT_TRUE(screenInput());
}

// The flag is looked up under the recorded number: with 1 recorded and a flag for 2 no popup is
// created. A missing number acts as 0, so a flag for 0 alone creates one. Zero and negative
// numbers never show a poster, even with a valid file.
INSTANTIATE_TEST_SUITE_P(
    Table, PosterTable,
    ::testing::Values(
        PosterCase{"NothingRecorded", std::nullopt, 0, false, PosterFile::None, false, false},
        PosterCase{"FlagForPosterZero", std::nullopt, 0, true, PosterFile::None, true, false},
        PosterCase{"ZeroStoredWithFlag", 0, 0, true, PosterFile::Valid, true, false},
        PosterCase{"NegativeNumber", -3, -3, true, PosterFile::Valid, true, false},
        PosterCase{"FlagFalse", 1, 1, false, PosterFile::Valid, false, false},
        PosterCase{"FlagForAnotherPoster", 1, 2, true, PosterFile::Valid, false, false},
        PosterCase{"Cached", 1, 1, true, PosterFile::Valid, true, true},
        PosterCase{"CachedTwelve", 12, 12, true, PosterFile::Valid, true, true},
        PosterCase{"FileMissing", 1, 1, true, PosterFile::None, true, false},
        PosterCase{"FileGarbage", 1, 1, true, PosterFile::Garbage, true, false},
        PosterCase{"FileTruncated", 2, 2, true, PosterFile::Truncated, true, false},
        PosterCase{"FileClaimsHugeSize", 3, 3, true, PosterFile::HugeHeader, true, false},
        PosterCase{"FileIsADirectory", 4, 4, true, PosterFile::Directory, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosterTest, ThePictureTakesThePlaceholdersPlaceAndSize) {
    record(1, 1, true);
    writePoster(1, PosterFile::Valid);
    enterAndCheck();
    auto* poster = findAs<eng::Sprite>("poster");
    ASSERT_NE(poster, nullptr);
    EXPECT_TRUE(poster->isVisible());
    // The content size is the placeholder's while the texture below has the file's 200 x 300
    // pixels, so the picture is stretched into the layout and does not change it.
    EXPECT_EQ(poster->getContentSize(), (eng::Size{600, 900}));
    ASSERT_NE(poster->getTexture(), nullptr);
    EXPECT_EQ(poster->getTexture()->pixelsWide(), 200);
    EXPECT_EQ(poster->getTexture()->pixelsHigh(), 300);
    EXPECT_EQ(popup()->getLocalZOrder(), 102);
    EXPECT_EQ(find("closeButton", popup())->getPosition(), (eng::Vec2{655, 885}));
    EXPECT_EQ(find("backdrop", popup())->getLocalZOrder(), -1);
}

TEST_F(PosterTest, RisesOvershootsSwingsAndSettlesWhileTheBackdropDarkens) {
    record(1, 1, true);
    writePoster(1, PosterFile::Valid);
    runScene(LastScreen::createScene());
    // Up to the frame in which the check opens the popup.
    while (!popup()) frames(1);
    eng::Node* poster = find("poster", popup());
    eng::Node* backdrop = find("backdrop", popup());
    // Read in the very frame the popup appears, so the waits below count from the start of the
    // movement.
    EXPECT_EQ(poster->getPosition(), (eng::Vec2{384, -1500}));
    EXPECT_EQ(backdrop->getOpacity(), 0);
    EXPECT_EQ(backdrop->getPosition(), (eng::Vec2{384, 512}));

    seconds(0.4);
    // The rest height is 512: 0.4 s brings the poster 40 above it, 0.6 s 40 below it, and 0.8 s
    // exactly onto it.
    EXPECT_NEAR(poster->getPositionY(), 552.f, 0.5f);
    EXPECT_FLOAT_EQ(poster->getPositionX(), 384.f);
    seconds(0.2);
    EXPECT_NEAR(poster->getPositionY(), 472.f, 0.5f);
    EXPECT_FLOAT_EQ(poster->getPositionX(), 384.f);
    // An even fade to 145 over one second gives 145 * 0.6 = 87 here. One frame changes it by about
    // 2.4, hence the tolerance of 3.
    EXPECT_NEAR(backdrop->getOpacity(), 87, 3);
    seconds(0.2);
    EXPECT_EQ(poster->getPosition(), (eng::Vec2{384, 512}));
    seconds(0.2);
    EXPECT_EQ(backdrop->getOpacity(), 145);
    EXPECT_FALSE(screenInput());
}

TEST_F(PosterTest, CloseHoldsShrinksSignalsAndUnlocksTheScreen) {
    record(1, 1, true);
    writePoster(1, PosterFile::Valid);
    enterAndCheck();
    seconds(1.0);  // settled
    eng::Node* poster = find("poster", popup());
    clearTrace();
    tapNode(find("closeButton", popup()));
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    seconds(0.25);
    EXPECT_EQ(poster->getScale(), 1.f);  // held for 0.3 s
    // This makes 0.45 s since the tap, inside the shrink; the next wait makes 0.65 s, past the
    // removal at 0.6 s.
    seconds(0.2);
    EXPECT_LT(poster->getScale(), 1.f);
    EXPECT_NE(popup(), nullptr);
    EXPECT_FALSE(screenInput());
    seconds(0.2);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(AlertIndex, kNoPoster);
    EXPECT_EQ(RingIndex, kPopupIdle);
    EXPECT_TRUE(screenInput());
}

TEST_F(PosterTest, ASecondClickWhileClosingClicksAgainButRemovesOnce) {
    record(1, 1, true);
    writePoster(1, PosterFile::Valid);
    enterAndCheck();
    seconds(1.0);
    eng::Node* close = find("closeButton", popup());
    // The point is taken before the first tap, so both taps land on the same spot whatever the
    // button does in between.
    const eng::Vec2 at = worldCenter(close);
    clearTrace();
    tap(at);
    const double firstClick = now();
    seconds(0.1);
    tap(at);
    EXPECT_EQ(traced("sound"), (std::vector<std::string>{"button.mp3", "button.mp3"}));
    // Removed 0.6 s after the first click, not after the second.
    seconds(0.6 - 0.05 - (now() - firstClick));
    EXPECT_NE(popup(), nullptr);
    seconds(0.08);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(screenInput());
    // Runs past the time at which the second click could have caused a removal of its own.
    seconds(1.0);
    EXPECT_TRUE(screenInput());
}

// The screen's lock is one switch, not a count: Share's task turns input on although the poster is
// still up. The popup is checked last to show that its closing was not the cause.
TEST_F(PosterTest, APressBeforeThePosterOpensStillRunsItsTaskAndUnlocks) {
    record(1, 1, true);
    writePoster(1, PosterFile::Valid);
    runScene(LastScreen::createScene());
    seconds(0.6);
    tapNode(find("shareButton"));
    seconds(0.25);
    ASSERT_NE(popup(), nullptr);
    EXPECT_FALSE(screenInput());
    seconds(0.25);  // Share's task has run
    EXPECT_TRUE(eng::Files::exists(eng::Files::join(writableDir(), "RenderedImage.jpg")));
    EXPECT_TRUE(screenInput());  // enableShare unlocks under the poster
    EXPECT_NE(popup(), nullptr);
}

class LandscapePosterTest : public PosterTest {
protected:
    LandscapePosterTest() : PosterTest({1024, 768}) {}
};

TEST_F(LandscapePosterTest, UsesTheLandscapeArtAndGeometry) {
    // Set after SetUp() has reset the game state and before the scene is created, so the whole
    // screen runs with it.
    deviceOrientation = kLandscape;
    record(1, 1, true);
    writePoster(1, PosterFile::Valid);
    enterAndCheck();
    // Here rx is 1.333 and ry is 0.75, so the resting place (512, 384) becomes about (682.7, 288),
    // and the swing between 414 and 354 runs from 310.5 to 265.5.
    const float rx = 1024.f / 768.f, ry = 768.f * (1.f / 1024.f);
    while (!popup()) frames(1);
    {
        // Up from below, past its place to 414, back to 354, then home.
        eng::Node* rising = find("poster", popup());
        // A new high resets the low, so lowestAfter ends as the lowest point since the peak and
        // not the start below the screen. The 60 frames cover the whole one-second entrance.
        float highest = -1e9f, lowestAfter = 1e9f;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            const float y = rising->getPositionY();
            if (y > highest) {
                highest = y;
                lowestAfter = 1e9f;
            }
            lowestAfter = std::min(lowestAfter, y);
            EXPECT_NEAR(rising->getPositionX(), 512.f * rx, 0.01f);
        }
        EXPECT_NEAR(highest, 414.f * ry, 0.01f);
        EXPECT_NEAR(lowestAfter, 354.f * ry, 0.01f);
    }
    seconds(0.4);
    ASSERT_NE(popup(), nullptr);
    auto* poster = findAs<eng::Sprite>("poster", popup());
    EXPECT_EQ(poster->getContentSize(), (eng::Size{900, 600}));
    EXPECT_NEAR(poster->getPositionX(), 512.f * rx, 0.01f);
    EXPECT_NEAR(poster->getPositionY(), 384.f * ry, 0.01f);
    EXPECT_FLOAT_EQ(poster->getScale(), ry);
    EXPECT_EQ(find("closeButton", popup())->getPosition(), (eng::Vec2{885, 655}));
    EXPECT_NEAR(find("backdrop", popup())->getPositionX(), 512.f * rx, 0.01f);
}

}  // namespace

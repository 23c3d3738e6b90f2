// The social links panel: deaf while it pops in and while it squashes away,
// each link opened 0.5 s after its tap, the close 1.9 s after its tap.

#include <ostream>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "ring_alert_extra_fixture.h"

namespace dialog_test {
namespace {

// Opens the popup in mode kSocialPopup, steps it frame by frame through the fixture, and checks
// its taps, opened pages, close signal and layout. The timing tests wait for the pop-in, read a
// button's centre, call mark() to restart the frame count, tap, then look at the last silent frame
// and the one after it. Since step() records and clears a raised kPopupClosed, closes are read
// from closeSignals and not from RingIndex.
constexpr long kPopInFrames = 78;  // 0.2 + 0.5 + 0.3 + 0.3 s

TEST_F(DialogFixture, SocialPanelIgnoresTapsUntilItHasPoppedIn) {
    RingAlertExtra* dialog = open(kSocialPopup, 105);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(eng::Audio::instance().effectsPlayed(), std::vector<std::string>{"popup_open.mp3"});
    eng::Node* panel = find("alertPanel", dialog);
    eng::Node* close = find("closeButton", dialog);
    eng::Node* facebook = find("socialLinkButtons0", dialog);
    ASSERT_TRUE(panel && close && facebook);
    EXPECT_FLOAT_EQ(panel->getScale(), 0.f);

    // At the panel's final spots and wherever the buttons are drawn now.
    const eng::Vec2 closeSpot{384.f + (430.f - 260.f), 512.f + (420.f - 260.f)};
    // With no mark() here, frames count from SetUp, so the last round falls on frame 77, one
    // before the pop-in ends.
    for (long at : {1L, 12L, 30L, 50L, kPopInFrames - 1}) {
        stepTo(at);
        touchAt(closeSpot);
        touchNode(close);
        touchNode(facebook);
    }
    // Longer than the 30 frames of a link and the 114 of a close, so a tap wrongly taken above
    // would have shown its effect by now.
    step(150);
    EXPECT_EQ(buttonClicks(), 0);
    EXPECT_TRUE(eng::openedURLs().empty());
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_TRUE(dialogOnScreen());
    // Proves that the computed spot (384 + 170, 512 + 160) = (554, 672) is where the button comes
    // to rest; otherwise the taps there could have missed it and shown nothing.
    EXPECT_EQ(worldCenter(close), closeSpot);
}

TEST_F(DialogFixture, SocialCloseSignals19SecondsAfterItsTapAndIgnoresTapsMeanwhile) {
    RingAlertExtra* dialog = open(kSocialPopup, 105);
    ASSERT_NE(dialog, nullptr);
    eng::Node* close = find("closeButton", dialog);
    eng::Node* youtube = find("socialLinkButtons2", dialog);
    stepTo(kPopInFrames);
    // Both centres are read before the tap, because worldCenter would follow the panel once it
    // starts to squash.
    const eng::Vec2 closeSpot = worldCenter(close);
    const eng::Vec2 youtubeSpot = worldCenter(youtube);

    mark();
    touchAt(closeSpot);
    EXPECT_EQ(buttonClicks(), 1);
    // Squashing away: nothing answers.
    for (long at : {5L, 30L, 60L, 100L}) {
        stepTo(at);
        touchAt(closeSpot);
        touchAt(youtubeSpot);
    }
    // 1.9 s at 60 frames a second is 114 frames: nothing at 113, the signal on the next step.
    stepTo(113);
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_TRUE(dialogOnScreen());
    step();
    EXPECT_EQ(closeSignals, std::vector<long>{114});
    EXPECT_EQ(AlertIndexEx, kNoExtraPopup);
    EXPECT_FALSE(dialogOnScreen());
    EXPECT_EQ(buttonClicks(), 1);
    EXPECT_TRUE(eng::openedURLs().empty());
}

// The index is the suffix of the node name, so 2 selects socialLinkButtons2.
struct LinkCase {
    const char* label;
    int index;
    const char* url;
};

// GoogleTest finds this by argument type and prints the label in place of the raw bytes of the
// struct.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

const LinkCase kLinkCases[] = {
    {"Facebook", 0, config::kFacebookUrl},
    {"Twitter", 1, config::kTwitterUrl},
    {"YouTube", 2, config::kYoutubeUrl},
    {"Privacy", 3, config::kPrivacyUrl},
};

class SocialLinks : public DialogFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SocialLinks, OpensItsPageHalfASecondLaterAndKeepsThePanel) {
    const LinkCase& c = GetParam();
    RingAlertExtra* dialog = open(kSocialPopup, 105);
    ASSERT_NE(dialog, nullptr);
    eng::Node* link = find("socialLinkButtons" + std::to_string(c.index), dialog);
    ASSERT_NE(link, nullptr);
    stepTo(kPopInFrames);
    const eng::Vec2 spot = worldCenter(link);

    mark();
    touchAt(spot);
    EXPECT_EQ(buttonClicks(), 1);
    stepTo(10);
    touchAt(spot);  // the panel is deaf until the page has opened
    stepTo(29);
    EXPECT_TRUE(eng::openedURLs().empty());
    EXPECT_EQ(buttonClicks(), 1);
    step();
    EXPECT_EQ(eng::openedURLs(), std::vector<std::string>{c.url});

    // It answers again.
    mark();
    touchAt(spot);
    EXPECT_EQ(buttonClicks(), 2);
    stepTo(30);
    // The exact list also covers the ignored tap at frame 10: had it been queued, its page would
    // have opened at frame 40, inside this second wait, and made three entries.
    EXPECT_EQ(eng::openedURLs(), (std::vector<std::string>{c.url, c.url}));
    // Runs past the 114 frames of a close, so a link that also closed the panel would be caught.
    step(120);
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_TRUE(dialogOnScreen());
    EXPECT_EQ(AlertIndexEx, kSocialPopup);
}

// The label becomes the end of the test name, so labels must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Links, SocialLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DialogFixture, SocialPanelLayout) {
    RingAlertExtra* dialog = open(kSocialPopup, 105);
    ASSERT_NE(dialog, nullptr);
    auto* panel = findAs<eng::Sprite>("alertPanel", dialog);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->pictureName(), "social_media_alert.png");
    const char* pictures[] = {"BT_facebook.png", "BT_twitter.png", "BT_youtube.png", "privacy.png"};
    const eng::Vec2 places[] = {{122, 190}, {247, 190}, {372, 190}, {247, 105}};
    for (int i = 0; i < 4; ++i) {
        auto* link = findAs<eng::Sprite>("socialLinkButtons" + std::to_string(i), dialog);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->pictureName(), pictures[i]);
        EXPECT_EQ(link->getParent(), panel);
        // Positions are relative to the panel, so they can be checked while it is still at scale
        // 0.
        EXPECT_EQ(link->getPosition(), places[i]);
    }
    auto* blink = findAs<eng::Sprite>("privacyBlink", dialog);
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->pictureName(), "privacy1.png");
    EXPECT_EQ(blink->getParent(), find("socialLinkButtons3", dialog));
    const eng::Size privacy = find("socialLinkButtons3", dialog)->getContentSize();
    // The fixture gives privacy.png a size of 100 x 80, which puts the blink at (50, 40).
    EXPECT_EQ(blink->getPosition(), eng::Vec2(privacy.width * 0.5f, privacy.height * 0.5f));
    EXPECT_FALSE(blink->isVisible());
    frames(12);
    EXPECT_TRUE(blink->isVisible());
    frames(12);
    EXPECT_FALSE(blink->isVisible());
    EXPECT_EQ(find("closeButton", dialog)->getPosition(), eng::Vec2(430, 420));
    // The 24 blink frames above already count, so this runs the remaining 54.
    stepTo(kPopInFrames);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(panel->getScaleY(), 1.f);
}

}  // namespace
}  // namespace dialog_test

// Exit prompt (both variants) and video offer: every button of every variant.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "ring_alert_extra_fixture.h"

namespace dialog_test {
namespace {

// Checks the exit prompt and the video offer from two tables: one taps a button and compares host
// calls, sounds, globals, scene switch and close with its row, the other compares the pictures and
// places a variant is built with. The variant follows from AlertIndexEx and, for the exit prompt,
// indexScene, so both are set before the dialog is created, while isAvail matters at the tap. Two
// single tests cover a host without the video call and a title prompt already answered with Yes.
struct PromptCase {
    const char* label;
    int mode;
    int scene;  // indexScene when the prompt is built
    const char* button;
    bool interstitialReady;  // isAvail at the tap
    std::vector<std::string> host;  // host calls made by the tap, in order
    bool stopsEffects;  // stopAllEffects before the click
    bool closes;        // kPopupClosed 0.25 s after the tap and the dialog leaves
    bool repeatable;    // a second tap acts again
    // Compared right after the tap, and once more at the end for rows that do not close. Rate
    // leaves kExitPrompt in place, which goes with its being repeatable.
    int alertAfterTap;
    // Differs from interstitialReady in one row only: Yes on the title screen with an ad ready
    // uses the ad up.
    bool availAfter;
    std::vector<std::string> switches;
};

// Must stay above the table, whose rows copy this string while they are being initialized.
const std::string kRate = std::string("showMoreApps ") + config::kOwnStoreUrl;

const PromptCase kPromptCases[] = {
    {"StepClose", kExitPrompt, kOtherScene, "closeButton", false, {}, false, true, false, kNoExtraPopup, false, {}},
    {"StepNotNow", kExitPrompt, kOtherScene, "confirmButton", false, {}, true, true, false, kNoExtraPopup, false,
     {"onLevelSelect"}},
    {"StepRate", kExitPrompt, kOtherScene, "rateButton", false, {kRate}, false, false, true, kExitPrompt, false, {}},
    {"StepRateWithAdReady", kExitPrompt, kOtherScene, "rateButton", true, {kRate}, false, false, true, kExitPrompt,
     true, {}},
    {"TitleNo", kExitPrompt, kTitleScene, "closeButton", true, {}, false, true, false, kNoExtraPopup, true, {}},
    {"TitleYesAdReady", kExitPrompt, kTitleScene, "confirmButton", true,
     {"setValueForCheckScreen closeApp", "loadAdmob"}, true, false, false, kNoExtraPopup, false, {}},
    {"TitleYesNoAd", kExitPrompt, kTitleScene, "confirmButton", false, {"setValueForCheckScreen closeApp1"}, true,
     false, false, kNoExtraPopup, false, {}},
    {"VideoNo", kVideoOffer, kOtherScene, "closeButton", false, {}, false, true, false, kNoExtraPopup, false, {}},
    {"VideoYes", kVideoOffer, kOtherScene, "confirmButton", false, {"loadAdcolony_Reward"}, true, true, false,
     kNoExtraPopup, false, {}},
    // The offer's variant does not depend on the screen.
    {"VideoYesOnTitle", kVideoOffer, kTitleScene, "confirmButton", true, {"loadAdcolony_Reward"}, true, true, false,
     kNoExtraPopup, true, {}},
};

// GoogleTest finds this by argument type and prints the label in failure messages instead of the
// raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.label; }

class PromptButtons : public DialogFixture, public ::testing::WithParamInterface<PromptCase> {
protected:
    // The host calls made before any scene switch (the dish chooser that
    // not-now opens makes calls of its own).
    static std::vector<std::string> promptHostCalls() {
        std::vector<std::string> out;
        for (const eng::trace::Event& e : eng::trace::events()) {
            // Without a switch the whole trace since clearTrace() is read, so the second call in
            // the test sees the host calls of both taps.
            if (e.kind == "switch") break;
            if (e.kind == "host") out.push_back(e.detail);
        }
        return out;
    }
};

TEST_P(PromptButtons, TapActsAsItsVariantSays) {
    const PromptCase& c = GetParam();
    indexScene = c.scene;
    isAvail = c.interstitialReady;
    // A counted reference, because the prompt's parent is still queried after it has closed.
    eng::RefPtr<RingAlertExtra> dialog = open(c.mode, 101);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->builtMode(), c.mode);
    step(5);  // the buttons answer while the panel still pulses

    eng::Node* button = find(c.button, dialog.get());
    ASSERT_NE(button, nullptr) << c.button;
    // Taken once, before the tap: not-now moves the whole dialog far away, and the second tap has
    // to land on the old place, not follow the button.
    const eng::Vec2 spot = worldCenter(button);
    clearTrace();
    mark();
    touchAt(spot);

    EXPECT_EQ(promptHostCalls(), c.host);
    EXPECT_EQ(AlertIndexEx, c.alertAfterTap);
    EXPECT_EQ(bool(isAvail), c.availAfter);
    const std::vector<std::string> effects = c.stopsEffects ? std::vector<std::string>{"stopAllEffects", "button.mp3"}
                                                      : std::vector<std::string>{"button.mp3"};
    // (What the dish chooser that not-now builds may play comes after.)
    std::vector<std::string> played = effectCalls();
    // Only the leading effects are compared. With two expected, a played list of five is cut to
    // two, while a list of one stays at one and fails; resizing without the min would pad it with
    // empty strings.
    played.resize(std::min(played.size(), effects.size()));
    EXPECT_EQ(played, effects);
    EXPECT_EQ(traced("switch"), c.switches);
    if (!c.switches.empty()) {
        // Leaving for the dish chooser parks the prompt far off screen, but it stays in the tree
        // until its close at frame 15.
        EXPECT_EQ(dialog->getPosition(), eng::Vec2(50000, 50000));
    }

    // A second tap on the same spot before the close.
    step(5);
    touchAt(spot);
    std::vector<std::string> host = c.host;
    if (c.repeatable) host.insert(host.end(), c.host.begin(), c.host.end());
    EXPECT_EQ(promptHostCalls(), host);
    EXPECT_EQ(buttonClicks(), c.repeatable ? 2 : 1);

    // 0.25 s is 15 frames, so frame 14 is the last quiet one. The second tap came at frame 5; had
    // it restarted the delay, the signal would arrive at 20 instead.
    stepTo(14);
    EXPECT_TRUE(closeSignals.empty());
    step();
    if (c.closes) {
        EXPECT_EQ(closeSignals, std::vector<long>{15});
        EXPECT_EQ(AlertIndexEx, kNoExtraPopup);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
    step(60);
    EXPECT_EQ(closeSignals.size(), c.closes ? 1u : 0u);
    EXPECT_EQ(traced("switch"), c.switches);
    if (!c.closes) {
        EXPECT_EQ(dialog->getParent(), opener);
        EXPECT_EQ(AlertIndexEx, c.alertAfterTap);
    }
}

// The labels become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Variants, PromptButtons, ::testing::ValuesIn(kPromptCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Which pictures each variant builds; a variant never has the buttons of
// another.
struct VariantCase {
    const char* label;
    int mode;
    int scene;
    const char* panel;
    const char* close;
    const char* confirm;
    const char* rate;  // null: no rate button
};

const VariantCase kVariantCases[] = {
    {"StepExit", kExitPrompt, kOtherScene, "Alert_Exit.png", "web_close.png", "BT_Exit_No_now.png",
     "BT_Exit_Rateus.png"},
    {"TitleExit", kExitPrompt, kTitleScene, "Alert_Exit2.png", "BT_No.png", "BT_Yes.png", nullptr},
    {"Video", kVideoOffer, kOtherScene, "Alert_video_ad.png", "BT_No.png", "BT_Yes.png", nullptr},
};

void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.label; }

class PromptVariants : public DialogFixture, public ::testing::WithParamInterface<VariantCase> {
protected:
    PromptVariants() : DialogFixture({1080, 1920}) {}
};

TEST_P(PromptVariants, BuildsItsOwnPanelAndButtons) {
    const VariantCase& c = GetParam();
    indexScene = c.scene;
    RingAlertExtra* dialog = open(c.mode, 101);
    ASSERT_NE(dialog, nullptr);
    const float rx = 1080.f / 768.f, ry = 1920.f / 1024.f, rmin = rx;

    auto* backdrop = findAs<eng::Sprite>("dimBackdrop", dialog);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getOpacity(), 180);
    // The backdrop is stretched per axis to fill the screen: 768 x 1.40625 = 1080 and 1024 x 1.875
    // = 1920. The panel's pulse below is measured against the smaller ratio, which keeps its
    // shape.
    EXPECT_FLOAT_EQ(backdrop->getScaleX(), rx);
    EXPECT_FLOAT_EQ(backdrop->getScaleY(), ry);

    auto* panel = findAs<eng::Sprite>("alertPanel", dialog);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->pictureName(), c.panel);
    EXPECT_FLOAT_EQ(panel->getPositionX(), 384.f * rx);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 512.f * ry);

    auto* close = findAs<eng::Sprite>("closeButton", dialog);
    auto* confirm = findAs<eng::Sprite>("confirmButton", dialog);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(close->pictureName(), c.close);
    EXPECT_EQ(confirm->pictureName(), c.confirm);
    EXPECT_EQ(close->getParent(), panel);
    // Button places are in the panel's own units, so no screen ratio is applied to them.
    EXPECT_EQ(confirm->getPosition(), eng::Vec2(148, 85));
    auto* rate = findAs<eng::Sprite>("rateButton", dialog);
    if (c.rate) {
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(rate->pictureName(), c.rate);
        EXPECT_EQ(rate->getPosition(), eng::Vec2(348, 85));
        EXPECT_EQ(close->getPosition(), eng::Vec2(430, 420));
    } else {
        EXPECT_EQ(rate, nullptr);
        // With no rate button, No takes the place that rate has in the step prompt.
        EXPECT_EQ(close->getPosition(), eng::Vec2(348, 85));
    }

    // The pulse: 1.1 x at 0.2 s, back at 0.4 s.
    frames(12);
    EXPECT_NEAR(panel->getScaleX(), 1.1f * rmin, 1e-4);
    frames(12);
    EXPECT_NEAR(panel->getScaleX(), rmin, 1e-4);

    // Where the step prompt has its web close button the others have
    // nothing: a tap there does nothing.
    frames(40);
    if (!c.rate) {
        touchAt(panel->convertToWorldSpace({430, 420}));
        // Twice the 15-frame close delay, so a close started by this tap would have shown up.
        step(30);
        EXPECT_EQ(buttonClicks(), 0);
        EXPECT_TRUE(closeSignals.empty());
        EXPECT_EQ(AlertIndexEx, c.mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, PromptVariants, ::testing::ValuesIn(kVariantCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DialogFixture, VideoOfferClosesWhenTheHostCannotPlayVideos) {
    // With the call missing from the host, the offer must still close on its usual frame and leave
    // no host call in the trace.
    host->undefine("loadAdcolony_Reward");
    RingAlertExtra* dialog = open(kVideoOffer, 101);
    ASSERT_NE(dialog, nullptr);
    touchNode(find("confirmButton"));
    step(15);
    EXPECT_EQ(closeSignals, std::vector<long>{15});
    EXPECT_FALSE(dialogOnScreen());
    EXPECT_TRUE(traced("host").empty());
}

TEST_F(DialogFixture, TitleYesLeavesAnInertPromptInPlace) {
    indexScene = kTitleScene;
    isAvail = true;
    RingAlertExtra* dialog = open(kExitPrompt, 101);
    ASSERT_NE(dialog, nullptr);
    touchNode(find("confirmButton"));
    ASSERT_EQ(AlertIndexEx, kNoExtraPopup);
    // No, Yes again: all ignored, the prompt stays for the host to close the app.
    touchNode(find("closeButton"));
    touchNode(find("confirmButton"));
    step(120);
    EXPECT_TRUE(dialogOnScreen());
    EXPECT_TRUE(closeSignals.empty());
    // Three taps, one click: the first took AlertIndexEx off kExitPrompt, and a dialog answers
    // only while the global holds the mode it was built for.
    EXPECT_EQ(buttonClicks(), 1);
    EXPECT_EQ(traced("host"), (std::vector<std::string>{"setValueForCheckScreen closeApp", "loadAdmob"}));
}

}  // namespace
}  // namespace dialog_test

// Two dialogs open at once (the title screen can do it: the info button and
// the back key). Each dialog answers only for the mode it was built for, and
// only while AlertIndexEx still holds that mode; neither runs the other's
// buttons.

#include <ostream>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "ring_alert_extra_fixture.h"

namespace dialog_test {
namespace {

class TwoDialogs : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        indexScene = kTitleScene;
    }
    eng::Vec2 spotOf(const char* name, eng::Node* dialog) const { return worldCenter(find(name, dialog)); }
};

// The social panel first, the exit prompt over it: the global names the prompt.
TEST_F(TwoDialogs, SocialPanelStaysQuietWhileTheExitPromptIsCurrent) {
    eng::RefPtr<RingAlertExtra> social = open(kSocialPopup, 105);
    step(80);  // popped in
    eng::RefPtr<RingAlertExtra> prompt = open(kExitPrompt, 101);
    ASSERT_TRUE(social && prompt);
    EXPECT_EQ(social->builtMode(), kSocialPopup);
    EXPECT_EQ(prompt->builtMode(), kExitPrompt);

    // Taps on the social panel's close and link buttons: nobody answers.
    for (const char* name : {"closeButton", "socialLinkButtons0", "socialLinkButtons3"}) {
        touchAt(spotOf(name, social.get()));
    }
    step(150);
    EXPECT_EQ(buttonClicks(), 0);
    EXPECT_TRUE(eng::openedURLs().empty());
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_EQ(dialogsOnScreen(), 2);
    EXPECT_EQ(find("alertPanel", social.get())->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(AlertIndexEx, kExitPrompt);

    // The prompt's No closes the prompt, and only the prompt.
    mark();
    touchAt(spotOf("closeButton", prompt.get()));
    EXPECT_EQ(buttonClicks(), 1);
    step(60);
    EXPECT_EQ(closeSignals, std::vector<long>{15});
    EXPECT_EQ(prompt->getParent(), nullptr);
    EXPECT_EQ(social->getParent(), opener);

    // With the global back at kNoExtraPopup the panel that is left stays
    // quiet too.
    touchAt(spotOf("closeButton", social.get()));
    touchAt(spotOf("socialLinkButtons1", social.get()));
    step(150);
    EXPECT_EQ(buttonClicks(), 1);
    EXPECT_TRUE(eng::openedURLs().empty());
    EXPECT_EQ(closeSignals.size(), 1u);
}

// The exit prompt first, the social panel over it: the global names the panel.
TEST_F(TwoDialogs, ExitPromptStaysQuietWhileTheSocialPanelIsCurrent) {
    indexScene = kOtherScene;
    eng::RefPtr<RingAlertExtra> prompt = open(kExitPrompt, 101);
    eng::RefPtr<RingAlertExtra> social = open(kSocialPopup, 105);
    ASSERT_TRUE(social && prompt);
    step(80);

    // Not now, rate and close of the prompt: nothing happens, in particular no
    // switch, no store page and no squash of the prompt's panel.
    for (const char* name : {"confirmButton", "rateButton"}) {
        touchAt(spotOf(name, prompt.get()));
    }
    // The prompt's close button lies close to the panel's; a corner of it
    // that only the prompt's box holds.
    touchAt(spotOf("closeButton", prompt.get()) + eng::Vec2(30, 30));
    step(150);
    EXPECT_EQ(buttonClicks(), 0);
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_TRUE(traced("host").empty());
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_EQ(find("alertPanel", prompt.get())->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(prompt->getPosition(), eng::Vec2(0, 0));

    // The panel still works: a link, then its close.
    touchAt(spotOf("socialLinkButtons2", social.get()));
    step(30);
    EXPECT_EQ(eng::openedURLs().size(), 1u);
    mark();
    touchAt(spotOf("closeButton", social.get()));
    step(120);
    EXPECT_EQ(closeSignals, std::vector<long>{114});
    EXPECT_EQ(social->getParent(), nullptr);
    EXPECT_EQ(prompt->getParent(), opener);
    EXPECT_EQ(buttonClicks(), 2);
}

// A prompt whose mode was rewritten in the global by another opener.
TEST_F(TwoDialogs, DialogActsOnlyForTheModeItWasBuiltFor) {
    indexScene = kOtherScene;
    eng::RefPtr<RingAlertExtra> video = open(kVideoOffer, 101);
    ASSERT_TRUE(video);
    // Rewritten by some other opener: the offer keeps its own buttons.
    AlertIndexEx = kExitPrompt;
    touchAt(spotOf("confirmButton", video.get()));
    touchAt(spotOf("closeButton", video.get()));
    step(30);
    EXPECT_EQ(buttonClicks(), 0);
    EXPECT_TRUE(traced("host").empty());
    EXPECT_TRUE(closeSignals.empty());

    // Once the global holds its mode again it answers.
    AlertIndexEx = kVideoOffer;
    touchAt(spotOf("confirmButton", video.get()));
    step(15);
    EXPECT_EQ(traced("host"), std::vector<std::string>{"loadAdcolony_Reward"});
    EXPECT_EQ(closeSignals, std::vector<long>{frameNow()});
}

}  // namespace
}  // namespace dialog_test

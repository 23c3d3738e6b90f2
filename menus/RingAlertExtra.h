// The dialog overlay: one class whose content is chosen by AlertIndexEx when
// it is built (recipe card, exit prompt, video offer, eat-or-serve choice,
// social panel, loading screen).
//
// The dialog never calls its opener. It reports its end through the globals:
// RingIndex = kPopupClosed and AlertIndexEx = kNoExtraPopup, then it removes
// itself; the eat-or-serve choice leaves its answer in index_Eat_Serve.
#pragma once

#include <array>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/scene.h"

namespace eng {
class ProgressTimer;
class SkeletonNode;
class Sprite;
}  // namespace eng

class RingAlertExtra : public eng::Layer {
public:
    // Reads AlertIndexEx now; the opener writes it first.
    static RingAlertExtra* create();

    ~RingAlertExtra() override;
    bool init() override;
    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);

    // 1 closes the dialog; 8, 9, 10, 11 open the Facebook, Twitter, YouTube
    // and privacy pages.
    void closeRingAlertDelay(int code);
    // The close that the prompts schedule 0.25 s after their closing tap.
    void someDelayToSet();
    // Recipe card: 2 = the narration, 4 = the girl starts speaking.
    void DelaySound(int n);
    void TouchStatus(bool enabled);
    // Loading screen tick, every 0.01 s.
    void updateLines();

    // The mode read from AlertIndexEx when this dialog was built. The touch
    // handler answers only for this mode, and only while AlertIndexEx still
    // holds it.
    int builtMode() const { return builtMode_; }
    // Loading screen state.
    int loadingTicks() const { return loadingTick; }
    float loadingStopPercentage() const { return loadingStop; }

private:
    RingAlertExtra() = default;

    void buildSocialPopup();
    void buildStoryIntro();
    void buildEatOrServe();
    void buildPrompt();
    void buildLoadingScreen();

    void touchSocialPopup(eng::Vec2 world);
    void touchEatOrServe(eng::Vec2 world);
    void touchPrompt(eng::Vec2 world);
    void chooseEatOrServe(eng::Sprite* chosen, eng::Sprite* other, bool eating);
    void closeAfterTap();
    void signalClosedAndLeave();
    void finishLoading();

    float ratioX = 0.f;
    float ratioY = 0.f;
    float ratioAvg = 0.f;
    float ratioMin = 0.f;
    eng::Size visibleSize = eng::director().getVisibleSize();
    eng::Vec2 origin = eng::director().getVisibleOrigin();
    eng::Sprite* dimBackdrop = nullptr;
    eng::Sprite* alertPanel = nullptr;
    eng::Sprite* closeButton = nullptr;
    eng::Sprite* confirmButton = nullptr;
    eng::Sprite* rateButton = nullptr;
    std::array<eng::Sprite*, 4> socialLinkButtons{};
    eng::Sprite* eatButton = nullptr;
    eng::Sprite* serveButton = nullptr;
    float loadingStop = 40.f;
    int loadingTick = 0;
    eng::ProgressTimer* loadingBar = nullptr;
    eng::Layer* loadingLayer = nullptr;
    eng::RefPtr<eng::MultiTouchListener> touchListener;
    eng::SkeletonNode* storyGirl = nullptr;

    int builtMode_ = 0;
    // The exit prompt's variant, decided by indexScene at the build.
    bool titleExitPrompt_ = false;
};

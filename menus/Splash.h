// The title screen: a scripted intro of about five seconds, four menu
// buttons (sound, more games, rate, info), the play sprite that arms at 5 s
// and leads to the dish chooser, and the back key's exit prompt.
#pragma once

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/menu.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"

class Splash : public eng::Layer {
public:
    static eng::Scene* createScene();

    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    void onKeyReleased(int keyCode);

    // Call-backs of the intro and the menu.
    void StartAction(int which);
    void PlayEnable();
    void Next_Wait();
    void checkSchedule(float dt);
    void onSound(eng::Node* sender);
    void onMoreGame(eng::Node* sender);
    void onRate(eng::Node* sender);
    void onInfo(eng::Node* sender);

    bool isPlayArmed() const { return playArmed; }
    bool isDialogOpen() const { return dialogOpen; }

    static constexpr int kSocialPopupZ = 105;
    static constexpr int kExitPromptZ = 101;
    static constexpr float kIntroDelay = 0.01f;
    static constexpr float kPlayEnableAt = 5.0f;
    static constexpr float kLeaveDelay = 3.0f;

private:
    void runIntro();
    void buildMenu();
    void setInput(bool on);
    void openDialog(int mode, int z);
    void showSoundState(bool soundOn);

    float ratioX = 1.f, ratioY = 1.f, ratioMin = 1.f, ratioAvg = 1.f;
    float tableOffset = 0.f;

    eng::Sprite* background = nullptr;
    eng::Sprite* table = nullptr;
    eng::Sprite* titleSprite = nullptr;
    eng::Sprite* splashItems[3] = {nullptr, nullptr, nullptr};
    eng::Vec2 itemTargets[3];
    eng::SkeletonNode* titleGirl = nullptr;
    eng::SkeletonNode* titleBoy = nullptr;
    eng::Sprite* playSprite = nullptr;

    eng::Menu* menu = nullptr;
    eng::MenuItemImage* soundButton = nullptr;
    eng::MenuItemImage* moreGamesButton = nullptr;
    eng::MenuItemImage* rateButton = nullptr;
    eng::MenuItemImage* infoButton = nullptr;

    eng::RefPtr<eng::MultiTouchListener> touchListener;
    eng::RefPtr<eng::KeyListener> keyListener;
    eng::Vec2 touchPoint;

    bool playArmed = false;
    // A dialog this screen opened has not signalled its close yet; the 5 s
    // arming must not hand input back underneath it.
    bool dialogOpen = false;
    // The play tap was taken; nothing gives input back before the switch.
    bool leaving = false;
};

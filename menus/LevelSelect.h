// The dish chooser: a horizontally scrolling strip with one picture button
// per dish, the small game menu (menu, sound, home, more games), the scroll
// hint of the first visits and the back key to the title screen.
#pragma once

#include <vector>

#include "engine/events.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/ui.h"

class LevelSelect : public eng::Layer {
public:
    static eng::Scene* createScene();

    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    void onKeyReleased(int keyCode);

    void touchbtn1(eng::Node* sender);
    void Next_Wait();
    void CallIntertial();
    void TouchStatus(bool on);
    void checkSchedule(float dt);
    void SoundChecking();
    void addMenuItem();
    void enableMenu();
    void onMenu(eng::Node* sender);
    void onSound(eng::Node* sender);
    void onHome(eng::Node* sender);
    void onMoreGame(eng::Node* sender);

    bool isDishChosen() const { return dishChosen; }

    // The hint plays on the visits that find the stored count below this.
    static constexpr int kHintVisits = 5;
    static constexpr float kHintOut = 1.5f;
    static constexpr float kHintBack = 1.0f;
    static constexpr float kLeaveDelay = 2.0f;
    static constexpr int kMenuZ = 16;

private:
    void showSoundState(bool soundOn);

    float ratioX = 1.f, ratioY = 1.f, ratioMin = 1.f, ratioAvg = 1.f;

    eng::Sprite* background = nullptr;
    eng::ScrollView* dishList = nullptr;
    eng::Button* dishButtons[3] = {nullptr, nullptr, nullptr};
    eng::ParticleSystem* selectionBurst = nullptr;
    bool menuOpen = false;

    eng::Menu* menu = nullptr;
    eng::MenuItemImage* menuButton = nullptr;
    eng::MenuItemImage* moreGamesButton = nullptr;
    eng::MenuItemImage* homeButton = nullptr;
    eng::MenuItemImage* soundButton = nullptr;

    eng::RefPtr<eng::MultiTouchListener> touchListener;
    eng::RefPtr<eng::KeyListener> keyListener;

    // A dish was tapped: the choice stands and no unlock (the hint's end, a
    // popup's close signal) may hand input back before the switch.
    bool dishChosen = false;
};

/*
 * Lets the player pick a dish from a scrolling strip and then switches to that dish's first step.
 * A tap in touchbtn1 stores the choice in shared game state, locks input and, after a pause for
 * the sound and particles, lets Next_Wait choose the scene. Locking goes through TouchStatus,
 * which the opening scroll hint and the popup check use as well, and which refuses to unlock once
 * a dish is chosen. The corner menu works separately: it slides its home and sound buttons out and
 * back, and it ignores taps while they move.
 */
#include "menus/LevelSelect.h"

#include <new>
#include <string>

#include "app/AdmobHelper.h"
#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/MyAds.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/settings.h"

namespace {

constexpr const char* kCheckKey = "checkSchedule";
constexpr const char* kHintKey = "CallIntertial";

// One row ties a button to its destination and its dish. The dish value must not be 0, because
// touchbtn1 uses 0 for "no row matched".
struct DishEntry {
    int tag;   // DestinationCode of the dish's first step
    int dish;  // Dish
    float x;   // centre in the list, times ratioMin
};
// Row i belongs to button i, which shows selection_Food(i+1).png, so the order matters. Another
// dish also needs a larger dishButtons array, higher loop limits in init, a wider inner container
// and a case in Next_Wait.
constexpr DishEntry kDishes[3] = {
    {kDestPizzaLevel1, kDishPizza, 450.f},
    {kDestTiramisuLevel1, kDishTiramisu, 1350.f},
    {kDestAranciniLevel1, kDishArancini, 2250.f},
};

}  // namespace

eng::Scene* LevelSelect::createScene() { return game::makeScene<LevelSelect>("LevelSelect"); }


bool LevelSelect::init() {
    if (!eng::Layer::init()) return false;
    indexScene = kOtherScene;

    touchListener = eng::MultiTouchListener::create();
    touchListener->onBegan = [this](const std::vector<eng::Touch>& t) { onTouchesBegan(t); };
    touchListener->onMoved = [this](const std::vector<eng::Touch>& t) { onTouchesMoved(t); };
    touchListener->onEnded = [this](const std::vector<eng::Touch>& t) { onTouchesEnded(t); };
    eng::director().dispatcher().add(touchListener.get(), this);

    AdmobHelper::showAd();
    AdmobHelper::loadAdmob();
    AdManage = false;
    MyAds::addTo(this);

    const game::Ratios r = game::currentRatios();
    ratioX = r.x;
    ratioY = r.y;
    ratioMin = r.min;
    ratioAvg = r.avg;

    background = eng::Sprite::create("selection_bg.png");
    background->setName("background");
    background->setPosition(384.f * ratioX, 512.f * ratioY);
    background->setScale(ratioX, ratioY);
    addChild(background);

    dishList = eng::ScrollView::create(eng::ScrollDirection::Horizontal);
    dishList->setName("dishList");
    dishList->setAnchorPoint({0.f, 0.f});
    dishList->setPosition(0.f, 130.f * ratioY);
    dishList->setViewSize({768.f * ratioX, 650.f * ratioY});
    // The width uses ratioMin like the buttons' scale and x positions, so the gaps grow with the
    // pictures; the view itself uses ratioX to span the screen. With all ratios at 1, 2800 - 768 =
    // 2032 units can be scrolled.
    dishList->setInnerContainerSize({2800.f * ratioMin, 651.f * ratioY});
    dishList->setBounceEnabled(true);
    dishList->setTouchEnabled(true);
    dishList->setScrollBarEnabled(false);
    addChild(dishList);

    for (int i = 0; i < 3; ++i) {
        eng::Button* button = eng::Button::create("selection_Food" + std::to_string(i + 1) + ".png");
        button->setName("dishButtons" + std::to_string(i));
        button->addClickListener([this](eng::Node* sender) { touchbtn1(sender); });
        button->setScale(0.9f * ratioMin);
        dishList->addItem(button);
        dishButtons[i] = button;
    }
    for (int i = 0; i < 3; ++i) {
        // The tag is all that touchbtn1 has to tell the dishes apart.
        dishButtons[i]->setTag(kDishes[i].tag);
        dishButtons[i]->setPosition(kDishes[i].x * ratioMin, 290.f * ratioY);
    }

    // Has to come before SoundChecking, which sets the pictures of soundButton, and before the
    // hint, whose TouchStatus call needs the menu.
    addMenuItem();
    SoundChecking();
    schedule([this](float dt) { checkSchedule(dt); }, kCheckKey);

    // Stored counts 0 to 4 play the hint, a count of 5 skips it. Input is locked for the whole
    // hint: 1.5 s of scrolling out, then 1 s back, so it returns after about 2.5 s.
    if (eng::Settings::instance().getInt(keys::kIsScrollTimeLevel) < kHintVisits) {
        TouchStatus(false);
        dishList->scrollToRight(kHintOut);
        scheduleOnce([this](float) { CallIntertial(); }, kHintOut, kHintKey);
    }

    // TouchStatus does not switch this listener off; onKeyReleased checks the menu's enabled state
    // instead.
    keyListener = eng::KeyListener::create();
    keyListener->onReleased = [this](int code) { onKeyReleased(code); };
    eng::director().dispatcher().add(keyListener.get(), this);
    return true;
}

void LevelSelect::addMenuItem() {
    auto item = [this](const std::string& picture, const std::string& name, eng::Vec2 at,
                       void (LevelSelect::*handler)(eng::Node*)) {
        eng::MenuItemImage* it = eng::MenuItemImage::create(
            picture, picture, [this, handler](eng::Node* sender) { (this->*handler)(sender); });
        it->setName(name);
        it->setScale(ratioMin);
        it->setPosition(at);
        return it;
    };
    // Home and sound wait hidden on the same spot as the menu button, and onMenu slides them out
    // from there.
    const eng::Vec2 corner{68.f * ratioX, 960.f * ratioY};
    menuButton = item("BT_Menu.png", "menuButton", corner, &LevelSelect::onMenu);
    soundButton = item("BT_Sound.png", "soundButton", corner, &LevelSelect::onSound);
    soundButton->setVisible(false);
    homeButton = item("BT_Home.png", "homeButton", corner, &LevelSelect::onHome);
    homeButton->setVisible(false);
    moreGamesButton =
        item("BT_Level_MoreApps.png", "moreGamesButton", {700.f * ratioX, 960.f * ratioY}, &LevelSelect::onMoreGame);
    using namespace eng::act;
    // A rocking cycle of 4 x 0.3 = 1.2 s that never ends. Counting running actions, as
    // LastScreen::press does, would therefore make this button look busy for good.
    moreGamesButton->runAction(
        forever(sequence({rotateTo(0.3f, 8.f), rotateTo(0.3f, 0.f), rotateTo(0.3f, -8.f), rotateTo(0.3f, 0.f)})));

    menu = eng::Menu::create({soundButton, homeButton, moreGamesButton, menuButton});
    menu->setName("menu");
    menu->setPosition(0.f, 0.f);
    addChild(menu, kMenuZ);
}

void LevelSelect::showSoundState(bool soundOn) {
    const char* picture = soundOn ? "BT_Sound.png" : "BT_Mute.png";
    // Both pictures are changed, otherwise the button would show the old state while pressed.
    soundButton->setNormalImage(picture);
    soundButton->setSelectedImage(picture);
}

void LevelSelect::SoundChecking() {
    game::applySoundSetting();
    showSoundState(eng::Settings::instance().getBool(keys::kIsSound));
}

void LevelSelect::CallIntertial() {
    auto& settings = eng::Settings::instance();
    // Counted here, when the strip starts back, so a visit that ends before this point does not
    // use up a hint.
    settings.setInt(keys::kIsScrollTimeLevel, settings.getInt(keys::kIsScrollTimeLevel) + 1);
    dishList->scrollToLeft(kHintBack);
    using namespace eng::act;
    runAction(sequence({delay(kHintBack), call([this] { TouchStatus(true); })}));
}

// Switches the listener, the menu and the strip together. Only unlocking can be refused; a call to
// lock takes effect at any time.
void LevelSelect::TouchStatus(bool on) {
    // After a dish tap the input stays locked until the scene is replaced,
    // whoever asks to unlock it.
    if (on && dishChosen) return;
    touchListener->setEnabled(on);
    menu->setEnabled(on);
    dishList->setEnabled(on);
    dishList->setTouchEnabled(on);
}

void LevelSelect::checkSchedule(float /*dt*/) {
    if (RingIndex != kPopupClosed) return;
    // The signal is consumed even when TouchStatus then refuses to unlock because a dish was
    // chosen.
    RingIndex = kPopupIdle;
    TouchStatus(true);
}

void LevelSelect::touchbtn1(eng::Node* sender) {
    if (sender == nullptr || dishChosen) return;
    const int tag = sender->getTag();
    int dish = 0;
    for (const DishEntry& entry : kDishes) {
        if (entry.tag == tag) dish = entry.dish;
    }
    // An unknown tag leaves before any shared state is written or input is locked.
    if (dish == 0) return;

    loadingScreenTag = tag;
    LevelNumber = tag;
    // LastScreen later builds the name of its card picture from this value.
    FoodIndex = dish;
    game::playEffect("selection_" + std::to_string(FoodIndex) + ".mp3");

    selectionBurst = eng::ParticleSystem::create("success.plist");
    selectionBurst->setName("selectionBurst");
    const eng::Size size = sender->getContentSize();
    // The burst is a child of the button, so this is a point in the button's own space: for a 400
    // x 300 picture it is (200, 150), the middle. It also follows the button if the strip is still
    // moving.
    selectionBurst->setPosition(size.width * 0.5f, size.height * 0.5f);
    selectionBurst->setGlobalZOrder(1.f);
    sender->addChild(selectionBurst);

    TouchStatus(false);
    dishChosen = true;
    using namespace eng::act;
    runAction(sequence({delay(kLeaveDelay), call([this] { Next_Wait(); })}));
}

void LevelSelect::Next_Wait() {
    adTypeIndex = kInterstitialCheck;
    TouchStatus(false);
    // Each tag in kDishes needs a case here. By now dishChosen is set, so a tag without one would
    // leave the player on this screen with the input locked.
    switch (loadingScreenTag) {
        case kDestPizzaLevel1:
            ScreenManager::onPizza_Level1();
            break;
        case kDestTiramisuLevel1:
            ScreenManager::onTiramisu_Level1();
            break;
        case kDestAranciniLevel1:
            ScreenManager::onArancini_Level1();
            break;
        default:
            break;
    }
}

void LevelSelect::onMenu(eng::Node* /*sender*/) {
    game::playEffect(game::kButtonSound);
    using namespace eng::act;
    // menuOpen still holds the state before this tap; it is flipped at the end. Open positions are
    // 110 apart: 68 for the menu button, 178 for home, 288 for sound. When closing, hide() comes
    // after the move so the buttons stay visible on their way back.
    if (menuOpen) {
        const eng::Vec2 corner{68.f * ratioX, 960.f * ratioY};
        homeButton->runAction(sequence({moveTo(0.2f, corner), hide()}));
        soundButton->runAction(sequence({moveTo(0.2f, corner), hide()}));
    } else {
        homeButton->setVisible(true);
        homeButton->runAction(moveTo(0.2f, {178.f * ratioX, 960.f * ratioY}));
        soundButton->setVisible(true);
        soundButton->runAction(moveTo(0.2f, {288.f * ratioX, 960.f * ratioY}));
    }
    // All three stay disabled until enableMenu runs at the end of the pulse, 0.1 + 0.1 = 0.2 s,
    // which matches the 0.2 s slides. A second tap in between would set opposite moves running on
    // the same buttons.
    homeButton->setEnabled(false);
    soundButton->setEnabled(false);
    menuButton->setEnabled(false);
    menuButton->runAction(
        sequence({scaleTo(0.1f, 1.05f * ratioMin), scaleTo(0.1f, ratioMin), call([this] { enableMenu(); })}));
    menuOpen = !menuOpen;
}

void LevelSelect::enableMenu() {
    if (!soundButton->isEnabled()) {
        homeButton->setEnabled(true);
        soundButton->setEnabled(true);
    }
    menuButton->setEnabled(true);
}

void LevelSelect::onSound(eng::Node* /*sender*/) {
    soundButton->runAction(game::pulse(0.9f * ratioMin, ratioMin, 0.2f));
    game::playEffect(game::kButtonSound);
    // The icon follows the state returned by the flip, so picture and setting change together.
    showSoundState(game::flipSoundRestartingMusic());
}

void LevelSelect::onHome(eng::Node* /*sender*/) {
    game::playEffect(game::kButtonSound);
    // onKeyReleased tests this same flag, so a key press after the tap cannot start a second
    // switch to the title.
    menu->setEnabled(false);
    ScreenManager::onSplash();
}

void LevelSelect::onMoreGame(eng::Node* /*sender*/) {
    game::playEffect(game::kButtonSound);
    moreGamesButton->runAction(game::pulse(0.9f * ratioMin, ratioMin, 0.2f));
    AdmobHelper::showMoreApps(config::kPublisherStoreUrl);
}

void LevelSelect::onKeyReleased(int /*keyCode*/) {
    game::playEffect(game::kButtonSound);
    // A disabled menu means that the hint is playing, a dish was chosen or a switch has begun, and
    // the key must not leave the screen then. The key code is not looked at, so any key reported
    // here acts as back.
    if (!menu->isEnabled()) return;
    menu->setEnabled(false);
    ScreenManager::onSplash();
}

// Nothing to do for raw touches: the strip scrolls by itself and the buttons have their own
// handlers.
void LevelSelect::onTouchesBegan(const std::vector<eng::Touch>& /*touches*/) {}
void LevelSelect::onTouchesMoved(const std::vector<eng::Touch>& /*touches*/) {}
void LevelSelect::onTouchesEnded(const std::vector<eng::Touch>& /*touches*/) {}

/*
 * Runs the title screen from its entrance to the change to level selection. init places the pieces
 * at their starting points and schedules runIntro, which moves them in and starts the idle loops
 * through StartAction; PlayEnable then arms the play picture. Dialogs go through openDialog, which
 * locks input, and checkSchedule polls RingIndex to unlock it. The flags playArmed, dialogOpen and
 * leaving decide between them who may give input back, so a new path that calls setInput(true) has
 * to respect them.
 */
#include "menus/Splash.h"

#include <cstdint>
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
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/settings.h"
#include "menus/RingAlertExtra.h"

namespace {

constexpr const char* kIntroKey = "runIntro";
constexpr const char* kPlayEnableKey = "PlayEnable";
constexpr const char* kNextWaitKey = "Next_Wait";
constexpr const char* kCheckKey = "checkSchedule";
// The largest 32-bit count. At 0.7 s a round, as for the rate button, it would take about 95 years
// to run out.
constexpr std::uint32_t kAlmostForever = 4294967295u;

// Rocking of the small round buttons: 8 degrees each way, 0.3 s per quarter.
eng::Action* rocking() {
    using namespace eng::act;
    // Ends at 0 degrees, where the next round begins, so the loop has no jump; one round takes 1.2
    // s. Each call builds a new action because every button needs its own.
    return forever(sequence({rotateTo(0.3f, 8.f), rotateTo(0.3f, 0.f), rotateTo(0.3f, -8.f), rotateTo(0.3f, 0.f)}));
}

eng::Sprite* namedSprite(const std::string& picture, const std::string& name) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    sprite->setName(name);
    return sprite;
}

}  // namespace

eng::Scene* Splash::createScene() { return game::makeScene<Splash>("Splash"); }


// The ratios come first because every position uses them, and buildMenu must run before
// showSoundState, which changes the sound button's pictures.
bool Splash::init() {
    if (!eng::Layer::init()) return false;
    indexScene = kTitleScene;
    const game::Ratios r = game::currentRatios();
    ratioX = r.x;
    ratioY = r.y;
    ratioMin = r.min;
    ratioAvg = r.avg;

    AdmobHelper::hideAd();
    AdManage = true;
    MyAds::addTo(this);

    // Extra height for things laid out from the table upwards when the vertical ratio exceeds
    // ratioMin. With ratioY 1.2 and ratioMin 1.0 it is 35, which lifts the play picture by 35;
    // with equal ratios it is 0.
    tableOffset = (ratioY - ratioMin) * 175.f;

    background = namedSprite("splash_bg.png", "background");
    background->setPosition(384.f * ratioX, 512.f * ratioY);
    background->setScale(ratioX, ratioY);
    addChild(background, 0);

    table = namedSprite("splash_table.png", "table");
    table->setPosition(384.f * ratioX, 175.f * ratioMin);
    table->setScale(ratioMin);
    addChild(table, 2);

    titleSprite = namedSprite("splash_title.png", "titleSprite");
    titleSprite->setPosition(384.f * ratioX, 1715.f * ratioY);
    titleSprite->setScale(ratioMin);
    addChild(titleSprite, 3);

    // Resting places, which runIntro uses as jump targets. The items start one design width to the
    // left, one to the right and 500 below: the first begins at 210 - 768 = -558 before scaling.
    itemTargets[0] = {210.f * ratioX, 227.f * ratioMin};
    itemTargets[1] = {585.f * ratioX, 250.f * ratioMin};
    itemTargets[2] = {440.f * ratioX, 150.f * ratioMin};
    const eng::Vec2 itemStarts[3] = {
        {itemTargets[0].x - 768.f * ratioX, itemTargets[0].y},
        {itemTargets[1].x + 768.f * ratioX, itemTargets[1].y},
        {itemTargets[2].x, itemTargets[2].y - 500.f * ratioY},
    };
    for (int i = 0; i < 3; ++i) {
        // Pictures are numbered from 1, the array and node names from 0.
        splashItems[i] = namedSprite("splash_item_" + std::to_string(i + 1) + ".png", "splashItems" + std::to_string(i));
        splashItems[i]->setScale(ratioMin);
        splashItems[i]->setPosition(itemStarts[i]);
        addChild(splashItems[i], 5);
    }

    titleGirl = eng::SkeletonNode::create("Zendrika_girl1_eating.json", "Zendrika_girl1_eating.atlas", 1.f);
    titleGirl->setName("titleGirl");
    titleGirl->setScale(ratioX, ratioY);
    titleGirl->setPosition(-1500.f * ratioX, 0.f);
    addChild(titleGirl, 0);

    titleBoy = eng::SkeletonNode::create("Zendrika_boy1_animation.json", "Zendrika_boy1_animation.atlas", 1.f);
    titleBoy->setName("titleBoy");
    titleBoy->setScale(ratioX, ratioY);
    titleBoy->setPosition(1500.f * ratioX, 0.f);
    addChild(titleBoy, 0);

    touchListener = eng::MultiTouchListener::create();
    touchListener->onBegan = [this](const std::vector<eng::Touch>& t) { onTouchesBegan(t); };
    touchListener->onMoved = [this](const std::vector<eng::Touch>& t) { onTouchesMoved(t); };
    touchListener->onEnded = [this](const std::vector<eng::Touch>& t) { onTouchesEnded(t); };
    eng::director().dispatcher().add(touchListener.get(), this);

    buildMenu();

    playSprite = namedSprite("play.png", "playSprite");
    // Anchored at its top centre, so the picture grows downwards from its top edge and its y
    // position means that edge.
    playSprite->setAnchorPoint({0.5f, 1.f});
    playSprite->setScale(0.f);
    playSprite->setPosition(381.f * ratioX, 404.f * ratioMin + tableOffset);
    addChild(playSprite, 11);

    game::applySoundSetting();
    // The icon is taken from the stored setting, so it matches the choice kept from before.
    showSoundState(eng::Settings::instance().getBool(keys::kIsSound));

    scheduleOnce([this](float) { runIntro(); }, kIntroDelay, kIntroKey);

    keyListener = eng::KeyListener::create();
    keyListener->onReleased = [this](int code) { onKeyReleased(code); };
    eng::director().dispatcher().add(keyListener.get(), this);
    // Polls for a dialog's close, since dialogs report through a global and do not call back.
    schedule([this](float dt) { checkSchedule(dt); }, kCheckKey);
    return true;
}

void Splash::buildMenu() {
    // Builds one menu item with the same picture for both states and ties it to a member function
    // of this screen.
    auto item = [this](const std::string& picture, const std::string& name, eng::Vec2 at,
                       void (Splash::*handler)(eng::Node*)) {
        eng::MenuItemImage* it =
            eng::MenuItemImage::create(picture, picture, [this, handler](eng::Node* sender) { (this->*handler)(sender); });
        it->setName(name);
        it->setScale(ratioMin);
        it->setPosition(at);
        return it;
    };
    // The bottom three start 100 units below the edge and are raised by runIntro. The info button
    // is already in its place but fully transparent until the intro fades it in.
    soundButton = item("BT_Sound.png", "soundButton", {700.f * ratioX, -100.f * ratioY}, &Splash::onSound);
    moreGamesButton =
        item("BT_Level_MoreApps.png", "moreGamesButton", {92.f * ratioX, -100.f * ratioY}, &Splash::onMoreGame);
    rateButton = item("BT_rateus_splash.png", "rateButton", {384.f * ratioX, -100.f * ratioY}, &Splash::onRate);
    infoButton = item("BT_info.png", "infoButton", {65.f * ratioX, 964.f * ratioY}, &Splash::onInfo);
    infoButton->setOpacity(0);

    using namespace eng::act;
    rateButton->runAction(
        repeat(sequence({scaleTo(0.5f, 0.96f * ratioMin), scaleTo(0.2f, 0.9f * ratioMin, ratioMin)}), kAlmostForever));

    menu = eng::Menu::create({soundButton, moreGamesButton, rateButton, infoButton});
    menu->setName("menu");
    // With the menu at the origin, item positions read as positions on this layer.
    menu->setPosition(0.f, 0.f);
    addChild(menu, 5);
}

void Splash::showSoundState(bool soundOn) {
    const char* picture = soundOn ? "BT_Sound.png" : "BT_Mute.png";
    // Both states are changed, or pressing the button would flash the old icon.
    soundButton->setNormalImage(picture);
    soundButton->setSelectedImage(picture);
}

void Splash::runIntro() {
    using namespace eng::act;
    // The three items land after 0.5, 1.0 and 1.5 s, one after the other, and the random pulsing
    // of StartAction(3) begins just as the last one lands.
    const float jumpHeight = 50.f * ratioMin;
    splashItems[0]->runAction(jumpTo(0.5f, itemTargets[0], jumpHeight, 1));
    splashItems[1]->runAction(sequence({delay(0.5f), jumpTo(0.5f, itemTargets[1], jumpHeight, 1)}));
    splashItems[2]->runAction(sequence({delay(1.0f), jumpTo(0.5f, itemTargets[2], jumpHeight, 1)}));
    runAction(sequence({delay(1.5f), call([this] { StartAction(3); })}));

    soundButton->runAction(sequence({delay(1.5f), call([] { game::playEffect("popup_open.mp3"); }),
                                     bounceOut(moveTo(0.5f, {700.f * ratioX, 65.f * ratioMin}))}));
    moreGamesButton->runAction(sequence({delay(1.5f), bounceOut(moveTo(0.5f, {92.f * ratioX, 65.f * ratioMin}))}));
    rateButton->runAction(sequence({delay(2.0f), bounceOut(moveTo(0.5f, {384.f * ratioX, 65.f * ratioMin}))}));
    // A fade of zero length: the button appears at once, after 2 s.
    infoButton->runAction(sequence({delay(2.0f), fadeTo(0.f, 255)}));
    // Rocking turns the buttons while the moves above shift them, so the two can run together.
    soundButton->runAction(rocking());
    moreGamesButton->runAction(rocking());
    infoButton->runAction(rocking());

    // The girl arrives after 2.5 s and starts her looping animation then; the boy arrives with her
    // but waits one more second, so the two are not in step.
    titleGirl->runAction(sequence({delay(1.5f), moveTo(1.0f, {20.f * ratioX, 0.f}),
                                   call([this] { titleGirl->setAnimation(0, "Girl1_splash_simple", true); })}));
    titleBoy->runAction(sequence({delay(1.5f), moveTo(1.0f, {480.f * ratioX, 0.f}), delay(1.0f),
                                  call([this] { titleBoy->setAnimation(0, "Boy1_splash_simple", true); })}));
    titleSprite->runAction(
        sequence({moveTo(0.7f, {384.f * ratioX, 825.f * ratioY}), call([this] { StartAction(1); })}));
    // The entrance ends after 2.5 + 1 + 1 = 4.5 s, and StartAction(2) then takes over with the
    // endless hopping.
    playSprite->runAction(sequence({delay(2.5f),
                                    spawn({moveTo(1.0f, {384.f * ratioX, 600.f * ratioMin + tableOffset}),
                                           scaleTo(1.0f, ratioMin)}),
                                    jumpBy(1.0f, {0.f, 0.f}, 50.f, 2), call([this] { StartAction(2); }),
                                    delay(1.0f)}));
    scheduleOnce([this](float) { PlayEnable(); }, kPlayEnableAt, kPlayEnableKey);
}

void Splash::StartAction(int which) {
    using namespace eng::act;
    switch (which) {
        case 1:
            runAction(sequence({call([] { game::playEffect("welcome_splash_1.mp3"); }), delay(0.6f),
                                call([] { game::playEffect("welcome_splash_1_1.mp3"); })}));
            // The title's squash starts here, after its drop, and never ends.
            titleSprite->runAction(forever(sequence({scaleTo(0.5f, ratioMin, 0.97f * ratioMin),
                                                     scaleTo(0.5f, 0.97f * ratioMin, ratioMin),
                                                     scaleTo(0.5f, ratioMin)})));
            break;
        case 2:
            // Two hops within a second, then two seconds of rest.
            playSprite->runAction(repeat(sequence({jumpBy(1.0f, {0.f, 0.f}, 50.f, 2), delay(2.0f)}), kAlmostForever));
            break;
        case 3: {
            // Picks one of the three items and calls this case again after 1.5 s. The pulse lasts
            // 1 s, so it is over before the next pick even if the same item comes up twice.
            eng::Sprite* item = splashItems[eng::random::next() % 3];
            item->runAction(sequence({scaleTo(0.5f, 0.95f * ratioMin), scaleTo(0.5f, ratioMin)}));
            runAction(sequence({delay(1.5f), call([this] { StartAction(3); })}));
            break;
        }
        default:
            break;
    }
}

// Touches and menu are switched together. onKeyReleased reads the menu's state as its lock, so
// this governs the keys too.
void Splash::setInput(bool on) {
    touchListener->setEnabled(on);
    menu->setEnabled(on);
}

void Splash::PlayEnable() {
    // A dialog opened during the intro keeps the screen locked; its close
    // signal gives input back through checkSchedule.
    if (!dialogOpen && !leaving) setInput(true);
    // Armed even while a dialog is open, so play works as soon as the dialog has closed.
    playArmed = true;
    eng::ParticleSystem* stars = eng::ParticleSystem::create("giftShopSuccessStars-1.plist");
    stars->setName("playStars");
    stars->setPosition(103.f, 115.f);
    playSprite->addChild(stars, 50);
}

// Starts the departure when the finger goes down on the play picture. The touch is converted to
// this layer's space, where the picture's box lies.
void Splash::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    if (touches.empty()) return;
    touchPoint = convertToNodeSpace(touches.front().location);
    if (!playArmed || leaving || !playSprite->getBoundingBox().containsPoint(touchPoint)) return;

    // Set before anything else, because it keeps PlayEnable and checkSchedule from unlocking the
    // screen while the farewell plays and the scheduled switch is pending.
    leaving = true;
    setInput(false);
    game::playEffect(game::kButtonSound);
    eng::ParticleSystem* burst = eng::ParticleSystem::create("fW_Yellow.plist");
    burst->setName("playBurst");
    const eng::Size size = playSprite->getContentSize();
    burst->setPosition(size.width * 0.5f, size.height * 0.5f);
    playSprite->addChild(burst, 500);
    using namespace eng::act;
    playSprite->runAction(sequence({delay(0.2f), scaleTo(0.2f, 1.1f * ratioMin), scaleTo(0.2f, ratioMin)}));
    game::playEffect("cheer.mp3");
    titleGirl->setAnimation(0, "Girl1_Splash_happy", false);
    titleBoy->setAnimation(0, "Boy1_splash_happy", false);
    scheduleOnce([this](float) { Next_Wait(); }, kLeaveDelay, kNextWaitKey);
}

// Moves and releases just keep touchPoint current; they trigger nothing.
void Splash::onTouchesMoved(const std::vector<eng::Touch>& touches) {
    if (!touches.empty()) touchPoint = convertToNodeSpace(touches.front().location);
}

void Splash::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    if (!touches.empty()) touchPoint = convertToNodeSpace(touches.front().location);
}

void Splash::Next_Wait() {
    setInput(false);
    ScreenManager::onLevelSelect();
}

void Splash::onKeyReleased(int /*keyCode*/) {
    // Any key counts, since the code is ignored. A disabled menu means a dialog is open or the
    // screen is leaving, so repeated presses do not stack prompts.
    if (!menu->isEnabled() || !playArmed) return;
    game::playEffect(game::kButtonSound);
    // Called before the prompt opens, because the prompt's Yes button reads isAvail on this
    // screen.
    AdmobHelper::isAvailAd();
    openDialog(kExitPrompt, kExitPromptZ);
}

// Locks the screen first and writes the mode before create, because the dialog reads it while it
// is being built. The lock is released by checkSchedule, not here, unless creation fails.
void Splash::openDialog(int mode, int z) {
    setInput(false);
    AlertIndexEx = mode;
    RingAlertExtra* dialog = RingAlertExtra::create();
    if (dialog == nullptr) {
        // Nothing will ever signal a close: do not leave the screen locked.
        AlertIndexEx = kNoExtraPopup;
        setInput(true);
        return;
    }
    // Tells PlayEnable to leave the lock alone if the intro ends while the dialog is up.
    dialogOpen = true;
    addChild(dialog, z);
}

void Splash::checkSchedule(float /*dt*/) {
    // Takes the close signal and resets it to idle, so one close is handled once. Input stays
    // locked if the play picture has already started the departure.
    if (RingIndex != kPopupClosed) return;
    RingIndex = kPopupIdle;
    dialogOpen = false;
    if (!leaving) setInput(true);
}

void Splash::onSound(eng::Node* /*sender*/) {
    soundButton->runAction(game::pulse(0.9f * ratioMin, ratioMin, 0.2f));
    game::playEffect(game::kButtonSound);
    // The flip returns the new state, which picks the icon.
    showSoundState(game::flipSoundRestartingMusic());
}

void Splash::onMoreGame(eng::Node* /*sender*/) {
    moreGamesButton->runAction(game::pulse(0.9f * ratioMin, ratioMin, 0.2f));
    game::playEffect(game::kButtonSound);
    AdmobHelper::showMoreApps(config::kPublisherStoreUrl);
}

void Splash::onRate(eng::Node* /*sender*/) {
    // The background's running actions are the debounce: a 0.3 s wait.
    if (background->getNumberOfRunningActions() > 0) return;
    game::playEffect(game::kButtonSound);
    background->runAction(eng::act::delay(0.3f));
    using namespace eng::act;
    // The pulse takes 0.15 + 0.15 = 0.3 s before the store opens, as long as the wait on the
    // background, so taps in between are ignored.
    rateButton->runAction(sequence({scaleTo(0.15f, 1.05f * ratioMin), scaleTo(0.15f, ratioMin),
                                    call([] { AdmobHelper::showMoreApps(config::kOwnStoreUrl); })}));
}

void Splash::onInfo(eng::Node* /*sender*/) {
    infoButton->runAction(game::pulse(1.05f * ratioMin, ratioMin, 0.2f));
    game::playEffect(game::kButtonSound);
    // The social panel is built by the same dialog class as the exit prompt; the mode alone makes
    // the difference.
    openDialog(kSocialPopup, kSocialPopupZ);
}

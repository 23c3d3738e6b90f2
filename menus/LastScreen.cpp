/*
 * Shows the card of the dish in FoodIndex above a row of four buttons. A tap goes through press,
 * which pulses the button and then hands a task number to DelayTask, where the real work is done.
 * Sharing first draws the scene into an image file and shortly afterwards passes it on if the
 * write succeeded. A timer may also open RingAlert over the screen: input is locked before the
 * popup is created, and checkSchedule unlocks it once the popup has put kPopupClosed into the
 * shared RingIndex.
 */
#include "menus/LastScreen.h"

#include <memory>
#include <new>
#include <string>

#include "app/AdmobHelper.h"
#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/MyAds.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/render_texture.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "menus/RingAlert.h"

namespace {

constexpr const char* kCheckKey = "checkSchedule";
constexpr const char* kPosterKey = "CallIntertial";
constexpr const char* kShareKey = "enableShare";

// Carried by press through the button's pulse to DelayTask, so a new button needs a value here and
// a case there.
enum Task : int { kTaskMoreGames = 1, kTaskHome = 2, kTaskShare = 3, kTaskRate = 4 };

}  // namespace

eng::Scene* LastScreen::createScene() { return game::makeScene<LastScreen>("LastScreen"); }


// The listener and the menu must both exist before the two timers are set, because their callbacks
// reach setInput, which uses both pointers unchecked.
bool LastScreen::init() {
    if (!eng::Layer::init()) return false;
    indexScene = kOtherScene;
    const game::Ratios r = game::currentRatios();
    ratioX = r.x;
    ratioY = r.y;
    ratioAvg = r.avg;
    ratioMin = r.min;

    AdmobHelper::hideAd();
    AdManage = true;
    MyAds::addTo(this);

    touchListener = eng::MultiTouchListener::create();
    touchListener->onBegan = [this](const std::vector<eng::Touch>& t) { onTouchesBegan(t); };
    touchListener->onMoved = [this](const std::vector<eng::Touch>& t) { onTouchesMoved(t); };
    touchListener->onEnded = [this](const std::vector<eng::Touch>& t) { onTouchesEnded(t); };
    eng::director().dispatcher().add(touchListener.get(), this);

    const eng::Vec2 centre{384.f * ratioX, 512.f * ratioY};
    eng::Sprite* card = eng::Sprite::create("recipe_alert.png");
    card->setName("cardBackground");
    card->setPosition(centre);
    card->setScale(ratioX, ratioY);
    addChild(card, 0);
    // FoodIndex picks the picture, so a value of 2 loads recipe_alert_2.png.
    eng::Sprite* dishCard = eng::Sprite::create("recipe_alert_" + std::to_string(FoodIndex) + ".png");
    dishCard->setName("dishCard");
    dishCard->setPosition(centre);
    dishCard->setScale(ratioX, ratioY);
    addChild(dishCard, 0);

    addMenuItem();

    scheduleOnce([this](float) { CallIntertial(); }, kPosterCheckDelay, kPosterKey);
    schedule([this](float dt) { checkSchedule(dt); }, kCheckKey);
    return true;
}

void LastScreen::addMenuItem() {
    // The x values are design coordinates 170 apart, centred on 384: (129 + 639) / 2 = 384.
    // Positions stretch with each axis, while the scale uses ratioMin on both axes to keep the
    // pictures in proportion.
    auto item = [this](const std::string& picture, const std::string& name, float x,
                       void (LastScreen::*handler)(eng::Node*)) {
        eng::MenuItemImage* it = eng::MenuItemImage::create(
            picture, picture, [this, handler](eng::Node* sender) { (this->*handler)(sender); });
        it->setName(name);
        it->setScale(ratioMin);
        it->setPosition(x * ratioX, 80.f * ratioY);
        return it;
    };
    moreGamesButton = item("BT_Level_MoreApps.png", "moreGamesButton", 129.f, &LastScreen::onMoreGame);
    homeButton = item("BT_Home.png", "homeButton", 299.f, &LastScreen::onHome);
    shareButton = item("BT_Share.png", "shareButton", 469.f, &LastScreen::onFacebook);
    rateButton = item("BT_Rate.png", "rateButton", 639.f, &LastScreen::onRate);

    menu = eng::Menu::create({homeButton, moreGamesButton, shareButton, rateButton});
    menu->setName("menu");
    menu->setPosition(0.f, 0.f);
    addChild(menu, kMenuZ);
}

void LastScreen::press(eng::Node* item, int task) {
    // Each button is busy only while its own pulse runs; nothing else locks.
    if (item == nullptr || item->getNumberOfRunningActions() > 0) return;
    game::playEffect(game::kButtonSound);
    using namespace eng::act;
    // The task runs only after both halves of the pulse, 0.2 + 0.2 = 0.4 s after the tap.
    item->runAction(
        sequence({scaleTo(0.2f, 0.9f * ratioMin), scaleTo(0.2f, ratioMin), call([this, task] { DelayTask(task); })}));
}

void LastScreen::onMoreGame(eng::Node* sender) { press(sender, kTaskMoreGames); }
void LastScreen::onHome(eng::Node* sender) { press(sender, kTaskHome); }
void LastScreen::onFacebook(eng::Node* sender) { press(sender, kTaskShare); }
void LastScreen::onRate(eng::Node* sender) { press(sender, kTaskRate); }

void LastScreen::DelayTask(int task) {
    switch (task) {
        case kTaskMoreGames:
            AdmobHelper::showMoreApps(config::kPublisherStoreUrl);
            break;
        case kTaskHome:
            // Disabled first, so that no further tap can start a second scene change while this
            // one is under way.
            menu->setEnabled(false);
            ScreenManager::onLevelSelect();
            break;
        case kTaskShare:
            GenerateImage();
            // A timer instead of a direct call gives the save started by GenerateImage a chance to
            // report its result before enableShare reads it.
            scheduleOnce([this](float) { enableShare(); }, kShareDelay, kShareKey);
            break;
        case kTaskRate:
            AdmobHelper::showMoreApps(config::kOwnStoreUrl);
            break;
        default:
            break;
    }
}

void LastScreen::GenerateImage() {
    // The parent is drawn, not just this layer, so whatever else hangs on it is in the picture
    // too. Without a parent the method leaves before the menu is hidden, so nothing has to be
    // restored.
    eng::Node* whole = getParent();
    if (whole == nullptr) return;
    // The picture leaves the button row out; the screen itself keeps it, as
    // the drawing is captured while the menu is hidden within this call.
    menu->setVisible(false);
    const eng::Size visible = eng::director().getVisibleSize();
    eng::RenderTexture* target =
        eng::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
    // Only the picture this Share writes may be shared: an older file (an
    // earlier dish) stays unshared when this write fails.
    auto written = std::make_shared<bool>(false);
    // Each Share gets a flag of its own. A late callback from an earlier save then changes only
    // its old flag and cannot mark the newer picture as written.
    screenshotWritten = written;
    if (target != nullptr) {
        target->begin();
        target->drawNode(whole);
        target->end();
        target->saveToFile(kScreenshotFile, eng::ImageFormat::JPEG, [written](bool ok) { *written = ok; });
    }
    menu->setVisible(true);
}

void LastScreen::enableShare() {
    setInput(true);
    // The pointer is empty until a first capture has been made; the flag stays false if there was
    // no render target, the write failed or it has not reported yet.
    if (!screenshotWritten || !*screenshotWritten) {
        eng::log("LastScreen: %s was not written; nothing to share", kScreenshotFile);
        return;
    }
    AdmobHelper::ShareImageJNI();
}

void LastScreen::CallIntertial() {
    auto& settings = eng::Settings::instance();
    const int n = settings.getInt(keys::kLastPosterWas);
    // With no poster marked as loaded, input has not been touched yet and the screen simply
    // carries on.
    if (!settings.getBool(keys::webPosterLoaded(n))) return;
    setInput(false);
    // Must be set before create(), because RingAlert::init may already find the poster unusable
    // and reset AlertIndex to kNoPoster. In that case create() still returns a popup, an empty
    // one, and checkSchedule gives the input back.
    AlertIndex = kPosterFromCache;
    RingAlert* poster = RingAlert::create();
    if (poster == nullptr) {
        // No popup will ever signal: give the buttons back.
        AlertIndex = kNoPoster;
        setInput(true);
        return;
    }
    addChild(poster, kPosterZ, kPosterTag);
}

void LastScreen::checkSchedule(float /*dt*/) {
    if (RingIndex != kPopupClosed) return;
    // Consumes the signal, so one closing unlocks the input once and not at each later check.
    RingIndex = kPopupIdle;
    setInput(true);
}

void LastScreen::setInput(bool on) {
    touchListener->setEnabled(on);
    menu->setEnabled(on);
}

void LastScreen::onTouchesBegan(const std::vector<eng::Touch>& /*touches*/) {}
void LastScreen::onTouchesMoved(const std::vector<eng::Touch>& /*touches*/) {}
void LastScreen::onTouchesEnded(const std::vector<eng::Touch>& /*touches*/) {}
void LastScreen::onKeyReleased(int /*keyCode*/) {}

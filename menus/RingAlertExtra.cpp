/*
 * Builds one overlay dialog, runs it and takes it down again. init copies the mode from the
 * global, hooks up touches, adds the backdrop and calls the build function for that mode; later
 * touches go by the same copy to the matching touch handler. The recipe card ends on its own
 * timeline and the other popups after a tap, and those endings meet in signalClosedAndLeave. The
 * loading screen goes another way: a repeating tick fills a bar, decides about an ad partway and
 * then calls the switch found for loadingScreenTag.
 */
#include "menus/RingAlertExtra.h"

#include <cstdio>
#include <new>
#include <string>

#include "app/AdmobHelper.h"
#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/MyAds.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/action.h"
#include "engine/platform.h"
#include "engine/progress.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"

namespace {

// Keys name the scheduled callbacks on this node; finishLoading needs the second one to stop the
// loading tick.
constexpr const char* kSomeDelayToSetKey = "someDelayToSet";
constexpr const char* kUpdateLinesKey = "updateLines";
constexpr float kPromptCloseDelay = 0.25f;
constexpr float kLoadingInterval = 0.01f;
constexpr int kLoadingGlobalZ = 15;

// The box of a child in its parent's space (where `point` is given).
bool boxHolds(const eng::Node* child, eng::Vec2 point) {
    // A null child counts as a miss, so a handler may test buttons that the current mode never
    // built. touchPrompt relies on this for rateButton, which stays null in the Yes/No variants.
    return child != nullptr && child->getBoundingBox().containsPoint(point);
}

eng::Sprite* namedSprite(const std::string& picture, const std::string& name) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (sprite) sprite->setName(name);
    return sprite;
}

}  // namespace

// The dialog comes back autoreleased, so the opener keeps it alive by adding it to a parent. A
// failed allocation and a failed init both end in nullptr; deleting a null pointer does nothing.
RingAlertExtra* RingAlertExtra::create() {
    auto* dialog = new (std::nothrow) RingAlertExtra;
    if (dialog && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

// The tests skip a listener that was never created because init stopped early, one that is no
// longer registered, and one that is bound to another node.
RingAlertExtra::~RingAlertExtra() {
    // A dialog released without the cleanup of a removal must not leave its
    // listener pointing at a dead node.
    if (touchListener && touchListener->isRegistered() && touchListener->getNode() == this) {
        eng::director().dispatcher().remove(touchListener.get());
    }
}

// The order matters: the mode is copied first, and the ratios are filled in before a build
// function uses them for positions and scales. A false return comes only from the base class.
bool RingAlertExtra::init() {
    if (!eng::Layer::init()) return false;
    setName("RingAlertExtra");

    // Read once: the touch handler keeps to the mode it was built for even
    // when another dialog rewrites the global later.
    builtMode_ = AlertIndexEx;

    // The callbacks hold a plain pointer to this dialog, so the listener must not outlive it while
    // registered; the destructor covers that.
    touchListener = eng::MultiTouchListener::create();
    touchListener->onBegan = [this](const std::vector<eng::Touch>& t) { onTouchesBegan(t); };
    touchListener->onMoved = [this](const std::vector<eng::Touch>& t) { onTouchesMoved(t); };
    touchListener->onEnded = [this](const std::vector<eng::Touch>& t) { onTouchesEnded(t); };
    eng::director().dispatcher().add(touchListener.get(), this);

    // Layout numbers are design coordinates multiplied by these ratios: with a ratioX of 1.5, the
    // centre x of 384 becomes 576. Scaling by (ratioX, ratioY) stretches each axis on its own,
    // while ratioMin on both axes keeps a picture's proportions.
    const game::Ratios r = game::currentRatios();
    ratioX = r.x;
    ratioY = r.y;
    ratioAvg = r.avg;
    ratioMin = r.min;

    dimBackdrop = namedSprite("black_screen.png", "dimBackdrop");
    dimBackdrop->setPosition(384.f * ratioX, 512.f * ratioY);
    dimBackdrop->setScale(ratioX, ratioY);
    // About 71 % of the full 255, so the scene below stays faintly visible.
    dimBackdrop->setOpacity(180);
    addChild(dimBackdrop);

    switch (builtMode_) {
        case kSocialPopup: buildSocialPopup(); break;
        case kStoryIntro: buildStoryIntro(); break;
        case kEatOrServeChoice: buildEatOrServe(); break;
        case kExitPrompt:
        case kVideoOffer: buildPrompt(); break;
        case kLoadingScreen: buildLoadingScreen(); break;
        default: break;  // no content: only the backdrop
    }
    return true;
}

// ---- social panel -------------------------------------------------------------

void RingAlertExtra::buildSocialPopup() {
    // The panel starts at scale zero and grows by its own actions. Its buttons are placed in the
    // panel's unscaled space, without ratios, because the panel's scale carries them along.
    game::playEffect("popup_open.mp3");

    alertPanel = namedSprite("social_media_alert.png", "alertPanel");
    alertPanel->setPosition(384.f * ratioX, 512.f * ratioY);
    alertPanel->setScale(0.f);
    addChild(alertPanel);

    // The order is a contract: index i becomes code 8 + i in touchSocialPopup, and
    // closeRingAlertDelay maps that code to a page. The privacy link at index 3 gives 11, so
    // reordering the pictures without the codes would open the wrong pages.
    static constexpr const char* kPictures[4] = {"BT_facebook.png", "BT_twitter.png", "BT_youtube.png",
                                                 "privacy.png"};
    static constexpr eng::Vec2 kPlaces[4] = {{122, 190}, {247, 190}, {372, 190}, {247, 105}};
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* link = namedSprite(kPictures[i], "socialLinkButtons" + std::to_string(i));
        link->setPosition(kPlaces[i]);
        alertPanel->addChild(link);
        socialLinkButtons[i] = link;
    }

    // The second picture is laid over the centre of the privacy link and toggled, hidden for 0.2 s
    // and shown for 0.2 s. As a child it follows the link when that is pressed and scaled.
    eng::Sprite* privacy = socialLinkButtons[3];
    eng::Sprite* blink = namedSprite("privacy1.png", "privacyBlink");
    const eng::Size privacySize = privacy->getContentSize();
    blink->setPosition(privacySize.width * 0.5f, privacySize.height * 0.5f);
    blink->setVisible(false);
    privacy->addChild(blink);
    blink->runAction(eng::act::forever(eng::act::sequence(
        {eng::act::delay(0.2f), eng::act::show(), eng::act::delay(0.2f), eng::act::hide()})));

    closeButton = namedSprite("close.png", "closeButton");
    closeButton->setPosition(430.f, 420.f);
    alertPanel->addChild(closeButton);

    // The pop-in takes 0.2 + 0.5 + 0.3 + 0.3 = 1.3 s. An endless action on the panel itself would
    // keep it from ever counting as idle, and its buttons would stay dead.
    alertPanel->runAction(eng::act::sequence({
        eng::act::delay(0.2f),
        eng::act::scaleTo(0.5f, ratioMin, 0.95f * ratioMin),
        eng::act::scaleTo(0.3f, 0.95f * ratioMin, ratioMin),
        eng::act::scaleTo(0.3f, ratioMin),
    }));
}

// Buttons are children of the panel, so the touch is converted to panel space before it is
// compared with their boxes.
void RingAlertExtra::touchSocialPopup(eng::Vec2 world) {
    if (!alertPanel) return;
    const eng::Vec2 p = alertPanel->convertToNodeSpace(world);
    // The panel's own actions are its pop-in and its squash-away; its
    // buttons answer only between the two.
    const bool panelIdle = alertPanel->getNumberOfRunningActions() == 0;

    if (boxHolds(closeButton, p) && closeButton->isVisible() && panelIdle) {
        game::playEffect(game::kButtonSound);
        // Input stays off from here on, since the squash below ends with the dialog leaving.
        TouchStatus(false);
        // The panel vanishes after 0.4 + 0.5 + 0.5 = 1.4 s; the fade then holds the close back for
        // another 0.5 s, so the opener is told about 1.9 s after the tap.
        alertPanel->runAction(eng::act::sequence({
            eng::act::delay(0.4f),
            eng::act::scaleTo(0.5f, 0.95f * ratioMin, ratioMin),
            eng::act::scaleTo(0.5f, ratioMin, 0.95f * ratioMin),
            eng::act::hide(),
            eng::act::fadeTo(0.5f, 0),
            eng::act::call([this] { closeRingAlertDelay(1); }),
        }));
        closeButton->runAction(game::pulse(0.92f, 1.f, 0.2f));
        return;
    }

    // A tap on a link during the pop-in is dropped.
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* link = socialLinkButtons[i];
        if (!boxHolds(link, p)) continue;
        if (!panelIdle) return;
        game::playEffect(game::kButtonSound);
        TouchStatus(false);
        const int code = 8 + i;
        // The press runs on the link, not on the panel, so the panel still counts as idle;
        // switching the listener off is what stops a second tap during these 0.5 s. Input comes
        // back before the page opens, because the dialog stays up after a link.
        link->runAction(eng::act::sequence({
            eng::act::scaleTo(0.2f, 0.9f),
            eng::act::scaleTo(0.2f, 1.f),
            eng::act::delay(0.1f),
            eng::act::call([this] { TouchStatus(true); }),
            eng::act::call([this, code] { closeRingAlertDelay(code); }),
        }));
        return;
    }
}

// ---- recipe card ----------------------------------------------------------------

void RingAlertExtra::buildStoryIntro() {
    // The card and the girl start off to opposite sides and slide in. No tap is needed or
    // accepted; the two timelines below run the whole visit.
    alertPanel = namedSprite("story_board.png", "alertPanel");
    alertPanel->setPosition(-300.f * ratioX, 800.f * ratioY);
    alertPanel->setScale(ratioX, ratioY);
    addChild(alertPanel);

    storyGirl = eng::SkeletonNode::create("Zendrika_girl1_eating.json", "Zendrika_girl1_eating.atlas", 1.0f);
    storyGirl->setName("storyGirl");
    storyGirl->setPosition(768.f * ratioX, 0.f);
    storyGirl->setScale(ratioX, ratioY);
    addChild(storyGirl);

    // The arancini notes are also the fallback for an unknown dish, unlike DelaySound, which then
    // stays silent. With the pizza dish and LevelNumber 3 the picture is pizza_notes_3.png.
    const char* notesFormat = "arancini_notes_%d.png";
    if (FoodIndex == kDishTiramisu) {
        notesFormat = "tiramisu_notes_%d.png";
    } else if (FoodIndex == kDishPizza) {
        notesFormat = "pizza_notes_%d.png";
    }
    // The longest name, the tiramisu one with an 11-character number, needs 31 bytes with its
    // terminator, so 64 leave room.
    char notes[64];
    std::snprintf(notes, sizeof notes, notesFormat, LevelNumber);
    eng::Sprite* notesPicture = namedSprite(notes, "notesPicture");
    notesPicture->setPosition(alertPanel->getContentSize().width * 0.5f, 201.f);
    alertPanel->addChild(notesPicture);

    // The girl's timeline owns the close: 0.5 + 5 + 0.75 = 6.25 s. The card's steps below, 0.5 +
    // 0.8333 + 4.1667 + 0.75, add up to the same 6.25 s, so both have slid out when the dialog
    // goes. Change one timeline and the other must follow.
    storyGirl->runAction(eng::act::sequence({
        eng::act::moveTo(0.5f, {350.f * ratioX, 0.f}),
        eng::act::call([this] { DelaySound(4); }),
        eng::act::delay(5.f),
        eng::act::moveTo(0.75f, {768.f * ratioX, 0.f}),
        eng::act::call([this] { closeRingAlertDelay(1); }),
    }));
    alertPanel->runAction(eng::act::sequence({
        eng::act::moveTo(0.5f, {270.f * ratioX, 800.f * ratioY}),
        eng::act::delay(0.8333333f),
        eng::act::call([this] { DelaySound(2); }),
        eng::act::delay(4.1666665f),
        eng::act::moveTo(0.75f, {-300.f * ratioX, 800.f * ratioY}),
    }));
}

void RingAlertExtra::DelaySound(int n) {
    // Runs from the card's timelines: 4 arrives after 0.5 s, when the girl is in place, and 2
    // after about 1.33 s. The dish and level are read at that moment, not when the card was built.
    if (n == 2) {
        const char* format = nullptr;
        switch (FoodIndex) {
            case kDishPizza: format = "pizza_vocal_%d.mp3"; break;
            case kDishTiramisu: format = "tiramisu_vocal_%d.mp3"; break;
            case kDishArancini: format = "arancini_vocal_%d.mp3"; break;
            default: return;  // an unknown dish has no narration
        }
        char file[64];
        std::snprintf(file, sizeof file, format, LevelNumber);
        game::playEffect(file);
    } else if (n == 4) {
        if (storyGirl) storyGirl->setAnimation(0, "Girl1_Story_speak", false);
    }
}

// ---- eat-or-serve choice -------------------------------------------------------

void RingAlertExtra::buildEatOrServe() {
    // Both buttons start high up at 1200 and share one endless cycle. On the first pass its first
    // step is the long drop to 497; after that the cycle is a gentle bob of 15 units either side
    // of 512, taking 2 s.
    eatButton = namedSprite("BT_eat_serve_it_1_1.png", "eatButton");
    serveButton = namedSprite("BT_eat_serve_it_1_2.png", "serveButton");
    const float xs[2] = {204.f * ratioX, 564.f * ratioX};
    eng::Sprite* buttons[2] = {eatButton, serveButton};
    for (int i = 0; i < 2; ++i) {
        eng::Sprite* button = buttons[i];
        const float x = xs[i];
        button->setPosition(x, 1200.f * ratioY);
        button->setScale(ratioMin);
        addChild(button);
        button->runAction(eng::act::forever(eng::act::sequence({
            eng::act::moveTo(0.5f, {x, 497.f * ratioY}),
            eng::act::moveTo(0.5f, {x, 512.f * ratioY}),
            eng::act::moveTo(0.5f, {x, 527.f * ratioY}),
            eng::act::moveTo(0.5f, {x, 512.f * ratioY}),
        })));
    }
}

// These buttons hang directly on the dialog, so the touch is converted to the dialog's space, not
// to a panel's. They can be chosen while still dropping.
void RingAlertExtra::touchEatOrServe(eng::Vec2 world) {
    const eng::Vec2 p = convertToNodeSpace(world);
    if (boxHolds(eatButton, p)) {
        chooseEatOrServe(eatButton, serveButton, true);
    } else if (boxHolds(serveButton, p)) {
        chooseEatOrServe(serveButton, eatButton, false);
    }
}

// Records the answer at once but reports the close later. The rejected button is gone after 1 s;
// the chosen one waits 0.75 s, moves to the centre for 1.5 s and then closes the dialog, 2.25 s
// after the tap. The opener can therefore rely on index_Eat_Serve being set when RingIndex
// changes.
void RingAlertExtra::chooseEatOrServe(eng::Sprite* chosen, eng::Sprite* other, bool eating) {
    game::playEffect(game::kButtonSound);
    TouchStatus(false);
    index_Eat_Serve = eating ? kEatMode : kServeMode;
    // The endless bobbing must stop first, or it would go on moving the buttons against the moves
    // started below.
    chosen->stopAllActions();
    other->stopAllActions();

    eng::Sprite* rays = namedSprite("tap_to_eat_rays.png", "eatServeRays");
    const eng::Size size = chosen->getContentSize();
    rays->setPosition(size.width * 0.5f, size.height * 0.5f);
    rays->setScale(eating ? 1.f : 1.2f);
    // The negative order puts the rays behind the button, and as its child they travel and grow
    // with it.
    chosen->addChild(rays, -1);
    rays->runAction(eng::act::forever(eng::act::rotateBy(5.f, 360.f)));

    // The rejected button leaves on its own side: serve stands at 564 and goes right, eat stands
    // at 204 and goes left.
    const float awayX = eating ? 1200.f * ratioX : -200.f * ratioX;
    other->runAction(eng::act::sequence({
        eng::act::moveTo(1.f, {awayX, other->getPositionY()}),
        eng::act::hide(),
    }));

    // The chosen button keeps the height it had at the tap, even mid-drop.
    chosen->runAction(eng::act::sequence({
        eng::act::delay(0.75f),
        eng::act::spawn({
            eng::act::moveTo(1.5f, {384.f * ratioX, chosen->getPositionY()}),
            eng::act::scaleTo(1.5f, 1.2f * ratioMin),
        }),
        eng::act::call([this] { closeRingAlertDelay(1); }),
    }));

    // Clears the mode while the farewell still plays; RingIndex waits for signalClosedAndLeave,
    // which clears the mode again.
    AlertIndexEx = kNoExtraPopup;
}

// ---- exit prompt and video offer ----------------------------------------------

void RingAlertExtra::buildPrompt() {
    // Three variants share the same fields, so touchPrompt need not know the pictures. The video
    // offer and the title's exit prompt are Yes/No; the exit prompt elsewhere has a corner close,
    // a left button and a rate button.
    const bool video = builtMode_ == kVideoOffer;
    titleExitPrompt_ = !video && indexScene == kTitleScene;

    const char* panel = video ? "Alert_video_ad.png" : (titleExitPrompt_ ? "Alert_Exit2.png" : "Alert_Exit.png");
    alertPanel = namedSprite(panel, "alertPanel");
    alertPanel->setPosition(384.f * ratioX, 512.f * ratioY);
    alertPanel->setScale(ratioMin);
    addChild(alertPanel);

    if (video || titleExitPrompt_) {
        confirmButton = namedSprite("BT_Yes.png", "confirmButton");
        confirmButton->setPosition(148.f, 85.f);
        closeButton = namedSprite("BT_No.png", "closeButton");
        closeButton->setPosition(348.f, 85.f);
        alertPanel->addChild(confirmButton);
        alertPanel->addChild(closeButton);
    } else {
        // In this variant the left button is confirmButton although its picture is the "No now"
        // one; a tap on it goes to the level selection.
        closeButton = namedSprite("web_close.png", "closeButton");
        closeButton->setPosition(430.f, 420.f);
        confirmButton = namedSprite("BT_Exit_No_now.png", "confirmButton");
        confirmButton->setPosition(148.f, 85.f);
        rateButton = namedSprite("BT_Exit_Rateus.png", "rateButton");
        rateButton->setPosition(348.f, 85.f);
        alertPanel->addChild(closeButton);
        alertPanel->addChild(confirmButton);
        alertPanel->addChild(rateButton);
    }

    // A short overshoot to 110 %. touchPrompt does not look at running actions, so the buttons
    // answer during it.
    alertPanel->runAction(eng::act::sequence({
        eng::act::scaleTo(0.2f, 1.1f * ratioMin),
        eng::act::scaleTo(0.2f, ratioMin),
        eng::act::delay(0.5f),
    }));
}

// Handles the first button hit, in the order close, confirm, rate; a touch elsewhere on the panel
// or outside it does nothing.
void RingAlertExtra::touchPrompt(eng::Vec2 world) {
    if (!alertPanel) return;
    const eng::Vec2 p = alertPanel->convertToNodeSpace(world);

    if (boxHolds(closeButton, p)) {
        game::playEffect(game::kButtonSound);
        // The dialog stays for the short wait, but the cleared global already makes onTouchesBegan
        // ignore it.
        closeAfterTap();
        AlertIndexEx = kNoExtraPopup;
        return;
    }

    if (boxHolds(confirmButton, p)) {
        if (builtMode_ == kVideoOffer) {
            // Effects are stopped before the button sound starts; the other way round the click
            // would be cut off.
            game::stopAllEffects();
            game::playEffect(game::kButtonSound);
            closeAfterTap();
            AlertIndexEx = kNoExtraPopup;
            AdmobHelper::loadAdcolony_Reward();
        } else if (titleExitPrompt_) {
            // The host closes the app; the prompt stays, inert, until then.
            AlertIndexEx = kNoExtraPopup;
            game::stopAllEffects();
            game::playEffect(game::kButtonSound);
            // isAvail is used up here: it is cleared before the ad is loaded, so the same flag
            // does not count twice. The check-screen value is set before loadAdmob is called and
            // differs between the two paths.
            if (isAvail) {
                isAvail = false;
                AdmobHelper::setValueForCheckScreen("closeApp");
                AdmobHelper::loadAdmob();
            } else {
                AdmobHelper::setValueForCheckScreen("closeApp1");
            }
        } else {
            AlertIndexEx = kNoExtraPopup;
            game::stopAllEffects();
            game::playEffect(game::kButtonSound);
            // Moving the dialog far away hides it at once, while the node stays in place for the
            // close scheduled on it.
            setPosition(50000.f, 50000.f);
            closeAfterTap();
            ScreenManager::onLevelSelect();
        }
        return;
    }

    if (boxHolds(rateButton, p)) {
        game::playEffect(game::kButtonSound);
        // Neither global changes here, so the prompt stays open and can still be answered.
        AdmobHelper::showMoreApps(config::kOwnStoreUrl);
    }
}

void RingAlertExtra::closeAfterTap() {
    // Each caller also clears AlertIndexEx within the same tap, which keeps the buttons quiet
    // during the wait.
    scheduleOnce([this](float) { someDelayToSet(); }, kPromptCloseDelay, kSomeDelayToSetKey);
}

// ---- closing ----------------------------------------------------------------------

void RingAlertExtra::someDelayToSet() { signalClosedAndLeave(); }

void RingAlertExtra::closeRingAlertDelay(int code) {
    // Only code 1 ends the dialog. The page codes leave it open, and an unknown code is ignored.
    switch (code) {
        case 1: signalClosedAndLeave(); break;
        case 8: eng::openURL(config::kFacebookUrl); break;
        case 9: eng::openURL(config::kTwitterUrl); break;
        case 10: eng::openURL(config::kYoutubeUrl); break;
        case 11: eng::openURL(config::kPrivacyUrl); break;
        default: break;
    }
}

void RingAlertExtra::signalClosedAndLeave() {
    // Both globals are written while the dialog still exists. The opener polls RingIndex, as
    // Splash::checkSchedule does, and needs no pointer to the dialog.
    RingIndex = kPopupClosed;
    AlertIndexEx = kNoExtraPopup;
    // Last: removal may release this dialog.
    removeFromParent(true);
}

void RingAlertExtra::TouchStatus(bool enabled) {
    // The listener stays registered when disabled, so a later call can turn it on again.
    if (touchListener) touchListener->setEnabled(enabled);
}

// ---- touches ------------------------------------------------------------------------

void RingAlertExtra::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    if (touches.empty()) return;
    // With two dialogs open the global names the newer one; this one stays
    // quiet until the global holds its own mode again. A closing tap resets
    // the global to kNoExtraPopup, which silences the dialog the same way.
    if (AlertIndexEx != builtMode_) return;
    // Only the first touch of a group counts. It is passed on in world coordinates, because each
    // handler converts it to the parent space of its own buttons.
    const eng::Vec2 world = touches.front().location;
    switch (builtMode_) {
        case kSocialPopup: touchSocialPopup(world); break;
        case kEatOrServeChoice: touchEatOrServe(world); break;
        case kExitPrompt:
        case kVideoOffer: touchPrompt(world); break;
        default: break;  // the recipe card and the loading screen take no touches
    }
}

// Buttons act when the finger goes down, so moves and releases have nothing to do.
void RingAlertExtra::onTouchesMoved(const std::vector<eng::Touch>&) {}

void RingAlertExtra::onTouchesEnded(const std::vector<eng::Touch>&) {}

// ---- loading screen ---------------------------------------------------------------

void RingAlertExtra::buildLoadingScreen() {
    AdmobHelper::hideAd();
    AdManage = true;

    MyAds::addTo(this);

    // One layer holds the whole screen, so finishLoading can take it away in a single step.
    loadingLayer = eng::Layer::create();
    loadingLayer->setName("loadingLayer");
    addChild(loadingLayer, 15);

    eng::Sprite* background = namedSprite("loading_bg.png", "loadingBackground");
    background->setPosition(384.f * ratioX, 512.f * ratioY);
    background->setScale(ratioX, ratioY);
    loadingLayer->addChild(background);

    eng::Sprite* rays = namedSprite("loading_rays.png", "loadingRays");
    rays->setPosition(384.f * ratioX, 721.f * ratioY);
    rays->setScale(ratioMin);
    loadingLayer->addChild(rays);
    rays->runAction(eng::act::forever(eng::act::rotateBy(5.f, 360.f)));

    eng::Sprite* title = namedSprite("splash_title.png", "loadingTitle");
    title->setPosition(384.f * ratioX, 700.f * ratioY);
    title->setScale(0.5f * ratioMin);
    loadingLayer->addChild(title);
    title->runAction(eng::act::forever(eng::act::sequence({
        eng::act::scaleTo(0.5f, ratioMin, 0.95f * ratioMin),
        eng::act::scaleTo(0.5f, 0.95f * ratioMin, ratioMin),
        eng::act::scaleTo(0.5f, ratioMin),
    })));

    eng::Sprite* barBack = namedSprite("loading_bar_back.png", "loadingBarBack");
    barBack->setPosition(384.f * ratioX, 260.f * ratioY);
    barBack->setScale(ratioX, ratioY);
    loadingLayer->addChild(barBack);

    loadingBar = eng::ProgressTimer::create(eng::Sprite::create("loadnig_line_inside.png"));
    loadingBar->setName("loadingBar");
    // The change rate lets the bar grow in width only, and the midpoint's x of 0 pins it to the
    // left end.
    loadingBar->setBarChangeRate({1.f, 0.f});
    loadingBar->setMidpoint({0.f, 1.f});
    loadingBar->setPosition(243.f, 23.f);
    barBack->addChild(loadingBar);

    // Repeats until finishLoading unschedules it by key.
    schedule([this](float) { updateLines(); }, kLoadingInterval, eng::Node::kRepeatForever, 0.f, kUpdateLinesKey);

    // Drawn above everything of a lower global order in the scene, whatever
    // their parents.
    for (eng::Node* node : {static_cast<eng::Node*>(loadingLayer), static_cast<eng::Node*>(background),
                            static_cast<eng::Node*>(rays), static_cast<eng::Node*>(title),
                            static_cast<eng::Node*>(loadingBar), static_cast<eng::Node*>(barBack)}) {
        // Set on each node separately; the code does not count on the layer's value reaching its
        // children.
        node->setGlobalZOrder(kLoadingGlobalZ);
    }
}

// One tick of the bar. The percentage is the rate times the tick count rather than a running sum,
// so rounding errors do not pile up and the exact comparison below can hit. This needs a
// loading_Rate with a multiple that lands on the stop: at 0.2 tick 200 gives 40, while at 0.3 the
// bar would step from 39.9 to 40.2 and miss the decision.
void RingAlertExtra::updateLines() {
    if (!loadingBar) return;
    const float p = loadingBar->getPercentage();

    // Runs while the bar is still empty, well before isAvail is read at the stop.
    if (p == 0.f) AdmobHelper::isAvailAd();

    // Exact comparison on purpose: 0.2f * 200 is exactly 40.0f.
    if (p == loadingStop) {
        if (adTypeIndex == kInterstitialCheck) {
            // With an ad available the stop remains 40 and the bar finishes just beyond it;
            // without one the stop moves to 99 and the bar fills almost completely.
            if (isAvail) {
                loadingStop = 40.f;
                isAvail = false;
            } else {
                loadingStop = 99.f;
            }
            AdmobHelper::loadAdmob();
        }
        // Cleared so that reaching the second stop at 99 does not start the ad check again.
        adTypeIndex = kNoInterstitialCheck;
    }

    // The half point lets the bar pass the stop, so the tick that equals it is seen first. At a
    // rate of 0.2 and a stop of 40, ticks 201 and 202 give 40.2 and 40.4, and tick 203 gives 40.6
    // and finishes; with the stop at 99 it is tick 498, at 99.6.
    if (static_cast<double>(p) < static_cast<double>(loadingStop) + 0.5) {
        ++loadingTick;
        const float next = loading_Rate * static_cast<float>(loadingTick);
        loadingBar->setPercentage(next);
        if (static_cast<double>(loadingStop) + 0.5 <= static_cast<double>(next)) finishLoading();
    }
}

void RingAlertExtra::finishLoading() {
    // The tick is stopped before the pointers are cleared. They are cleared at once, although the
    // layer itself is removed through an action, so nothing here uses it again.
    unschedule(kUpdateLinesKey);
    if (loadingLayer) {
        loadingLayer->runAction(eng::act::sequence({eng::act::removeSelf()}));
        loadingLayer = nullptr;
        loadingBar = nullptr;
    }
    // A tag without a switch gives a null function, and then nothing is called. RingIndex is not
    // touched on this path.
    if (ScreenManager::Switch destination = ScreenManager::switchFor(loadingScreenTag)) destination();
}

/*
 * Builds a step's stage once in init and then drives it by signals, touches and timed call-backs.
 * Input stays locked after the build until checkSchedule sees a popup's close signal; the first
 * such signal also starts the tools. A turn then runs from ToolEntry, which advances toolIndex, to
 * HandIndication, which arms a tool and schedules the unlock, then to ToolTapCommon on pick-up and
 * releaseCommon on letting go. The numbered call-backs look in the step's params and the common
 * cases first and pass what is left to the step's hooks. toolIndex selects the arming row and the
 * drop hint, so it has to be advanced before either is used.
 */
#include "recipes/common/RecipeStep.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/AdmobHelper.h"
#include "app/GameState.h"
#include "app/MyAds.h"
#include "app/SceneKit.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "menus/RingAlertExtra.h"

using namespace eng;

// Handed to playEffect as they stand, so renaming a sound file means changing its entry here. The
// length is fixed at nine by the type: a shorter list would still compile and leave null entries
// that onFeedBackSound could draw.
const std::array<const char*, 9> RecipeStep::praiseVoiceTable = {
    "awesome.mp3",    "fabuslous.mp3", "fantastic.mp3",    "have_so_much_funn.mp3", "impressive.mp3",
    "nicework.mp3",   "perfect-04.mp3", "thank_kindly.mp3", "woderful.mp3",
};

RecipeStep::RecipeStep(recipe::StepParams params) : params_(std::move(params)) {}

RecipeStep::~RecipeStep() = default;

bool RecipeStep::init() {
    // Failure here comes before anything is built; buildScene then deletes the layer and returns
    // the scene without it.
    if (!Layer::init()) return false;

    touchListener = MultiTouchListener::create();
    touchListener->onBegan = [this](const std::vector<Touch>& touches) { onTouchesBegan(touches); };
    touchListener->onMoved = [this](const std::vector<Touch>& touches) { onTouchesMoved(touches); };
    touchListener->onEnded = [this](const std::vector<Touch>& touches) { onTouchesEnded(touches); };
    // A touch the system takes away (a finger dragged out of the window) ends
    // a carry as a lift does, or the tool would stay where the finger left it.
    touchListener->onCancelled = [this](const std::vector<Touch>& touches) { onTouchesEnded(touches); };
    director().dispatcher().add(touchListener.get(), this);

    if (params_.banner == recipe::Banner::Show) {
        AdmobHelper::showAd();
    } else {
        AdmobHelper::hideAd();
    }
    if (params_.loadsInterstitial) AdmobHelper::loadAdmob();
    AdManage = params_.adManage;
    MyAds::addTo(this);

    // The ratios come first because s(), t(), m() and the scales below read them; built earlier,
    // the stage would be placed with the default ratio of 1.
    computeRatios();
    addBackdrop();
    addBackdropExtras();
    if (params_.pointingHands) addHands();
    addMenuItem();
    addSprites();
    SoundChecking();
    schedule([this](float) { checkSchedule(); }, "checkSchedule");
    // Locks after addMenuItem and addSprites, so that the menu and the controls behind setOwnInput
    // are there to be switched off.
    TouchStatus(false);
    if (params_.card == recipe::CardOpening::InBuild) openRecipeCard();

    if (params_.backKey) {
        keyListener = KeyListener::create();
        keyListener->onReleased = [this](int keyCode) { onKeyReleased(keyCode); };
        director().dispatcher().add(keyListener.get(), this);
    }
    return true;
}

void RecipeStep::computeRatios() {
    const game::Ratios r = game::currentRatios();
    ratioX = r.x;
    ratioY = r.y;
    ratioMin = r.min;
    ratioAvg = r.avg;
    // The offset that t() adds to y. With ratioY 1.2, ratioMin 1.0 and a factor of 100 it is 20
    // units; it is zero when the two ratios are equal or the step gives no factor.
    tableOffset = params_.tableFactor ? (ratioY - ratioMin) * *params_.tableFactor : 0.f;
}

void RecipeStep::addBackdrop() {
    background = Sprite::create(params_.backgroundPicture);
    background->setName("background");
    background->setPosition(s(params_.backgroundAt.x, params_.backgroundAt.y));
    background->setScale(ratioX, ratioY);
    addChild(background, 0);
    if (!params_.tablePicture.empty()) {
        table = Sprite::create(params_.tablePicture);
        table->setName("table");
        const Vec2 at = params_.tableAt;
        // The choice matters only where ratioY and ratioMin differ: with 1.5 and 1.0, a design y
        // of 200 lands at 300 through s() and at 200 through m(). Neither adds tableOffset.
        table->setPosition(params_.tableAtMin ? m(at.x, at.y) : s(at.x, at.y));
        if (params_.tableScaledByMin) {
            table->setScale(ratioMin);
        } else {
            table->setScale(ratioX, ratioY);
        }
        addChild(table, 0);
    }
}

void RecipeStep::addHands() {
    for (int i = 0; i < kHandCount; ++i) {
        Sprite* hand = Sprite::create("Indication_Hand.png");
        hand->setName("handPointer" + std::to_string(i));
        // Hands below the limit are drawn at 70 percent: with firstFullSizeHand at 2, hands 0 and
        // 1 are small and 2 to 6 are full size.
        const float f = i < params_.firstFullSizeHand ? 0.7f : 1.f;
        if (params_.hands == recipe::HandScaling::ByAxes) {
            hand->setScale(f * ratioX, f * ratioY);
        } else {
            hand->setScale(f * ratioMin);
        }
        hand->setVisible(false);
        addChild(hand, params_.handZ);
        handPointer[i] = hand;
    }
}

// ---- input -------------------------------------------------------------------

void RecipeStep::TouchStatus(bool on) {
    // A lock holds until the unlock its own flow schedules. A hint's unlock
    // still on its way (a spoon picked up and let go right after its scoop,
    // a target hit as soon as it was armed) would otherwise land inside it.
    if (!on) cancelPendingUnlock();
    // An unlock under a dialog is applied as a lock, but it does not cancel a pending hint unlock,
    // since that depends on the argument and not on this result.
    const bool live = on && !dialogUp();
    if (touchListener) touchListener->setEnabled(live);
    if (stepMenu) stepMenu->setEnabled(live);
    setOwnInput(live);
}

bool RecipeStep::dialogUp() const {
    if (boardShowing()) return true;
    // Looks at direct children only, so a dialog has to be added to the step itself to hold input
    // off.
    for (const Node* child : getChildren()) {
        if (dynamic_cast<const RingAlertExtra*>(child)) return true;
    }
    return false;
}

// Needs both the listener and the menu to exist and be on; the controls behind setOwnInput are not
// consulted.
bool RecipeStep::inputEnabled() const {
    return touchListener && touchListener->isEnabled() && stepMenu && stepMenu->isEnabled();
}

void RecipeStep::checkSchedule() {
    if (RingIndex == kPopupClosed) {
        // Reset before anything else, so that one close signal is handled in one frame. Later
        // signals only give input back, because toolsStarted stays set.
        RingIndex = kPopupIdle;
        TouchStatus(true);
        if (!toolsStarted) {
            toolsStarted = true;
            onFirstPopupClosed();
        }
    }
    onEveryFrame();
}

void RecipeStep::onFirstPopupClosed() { runAction(act::sequence({callToolEntry()})); }

// ---- tool hand-over --------------------------------------------------------------

void RecipeStep::ToolEntry() {
    // toolIndex starts at 0, so the first entry passes 0 to the hook and leaves toolIndex at 1:
    // the first turn's arming row and drop hint are the ones numbered 1.
    const int old = toolIndex;
    toolIndex = old + 1;
    subCount = 0;
    onToolEntry(old);
}

void RecipeStep::HandIndication() {
    // The unlock is started here and lands after hintDelay, so a flow that locks input must do it
    // before calling this; a lock made afterwards cancels the unlock.
    Action* unlock = act::sequence({act::delay(params_.hintDelay), callTouchStatus(true)});
    unlock->setTag(kHintUnlockTag);
    runAction(unlock);
    for (const Arming& row : armingTable) {
        // The first row for the turn wins and later rows with the same toolIndex are ignored.
        // Without a matching row no hand moves, but the unlock and the hook still run.
        if (row.toolIndex != toolIndex) continue;
        ArrowMove(row.hintSprite ? row.hintSprite : hintHand(), row.hand.at, row.hand.rotation, row.hand.type);
        if (row.tool) row.tool->setTag(row.tag);
        break;
    }
    onHandIndication();
}

// Loops because two HandIndication calls with no lock between them leave two actions under the
// same tag.
void RecipeStep::cancelPendingUnlock() {
    while (getActionByTag(kHintUnlockTag)) stopActionByTag(kHintUnlockTag);
}

void RecipeStep::ToolTapCommon() {
    game::playEffect("tool_pick_up.mp3");
    hintHand()->setVisible(false);
    dragging = 1;
    // Looked up by the current turn; a turn without an entry gets defaultDropHint. ArrowMove then
    // shows the hand again, now at the drop place.
    const auto found = dropHints.find(toolIndex);
    const Hint& hint = found != dropHints.end() ? found->second : defaultDropHint;
    ArrowMove(hintHand(), hint.at, hint.rotation, hint.type);
}

void RecipeStep::ArrowMove(Node* sprite, Vec2 point, float rotation, int type) {
    if (!sprite) return;
    sprite->setVisible(true);
    // The old motion repeats forever towards fixed points and would pull the sprite away from its
    // new place. This stops every action on the sprite, not just hint motions.
    sprite->stopAllActions();
    sprite->setPosition(point);
    sprite->setRotation(rotation);
    const float x = point.x;
    const float y = point.y;
    Action* motion = nullptr;
    // The targets are absolute, so the loop does not drift. At x 300 with ratioX 1.5 the hand
    // sways between 210 and 390, one round taking 1.2 seconds.
    if (type == 1) {
        // swayHint
        motion = act::forever(act::sequence({
            act::moveTo(0.3f, {x - 60.f * ratioX, y}),
            act::moveTo(0.3f, {x, y}),
            act::moveTo(0.3f, {x + 60.f * ratioX, y}),
            act::moveTo(0.3f, {x, y}),
        }));
    } else if (type == 2) {
        // bobHint; the 10 is in screen units on every device.
        motion = act::forever(act::sequence({
            act::moveTo(0.2f, {x, y - 10.f}),
            act::moveTo(0.2f, {x, y}),
            act::moveTo(0.2f, {x, y + 10.f}),
        }));
    } else {
        motion = hintMotion(type, sprite, point);
    }
    if (motion) sprite->runAction(motion);
}

void RecipeStep::releaseCommon() {
    // Also cancels a hint unlock still on its way, so input stays off until the step's flow
    // unlocks it, for instance through another HandIndication.
    TouchStatus(false);
    dragging = 0;
    hintHand()->setVisible(false);
    if (params_.releaseSounds) {
        // Must come before the return sound, which it would otherwise cut off.
        game::stopAllEffects();
        game::playEffect("tool_back_to_place.mp3");
    }
}

// ---- numbered call-backs ------------------------------------------------------------

void RecipeStep::DelaySound(int n) {
    // Numbers 1, 2 and 99 are taken here, so a row with one of them in the step's sound table is
    // not reached. Of several rows with the same number the first plays.
    switch (n) {
        case 1:
            game::playEffect("popup_open.mp3");
            return;
        case 2:
            game::playEffect("pop_up_close.mp3");
            return;
        case 99:
            game::stopAllEffects();
            return;
        default:
            break;
    }
    for (const recipe::SoundCue& cue : params_.sounds) {
        if (cue.number == n) {
            game::playEffect(cue.file, cue.loop);
            return;
        }
    }
    stepSound(n);
}

void RecipeStep::DelayTask(int n) {
    // The card is tested first and wins if both numbers are equal. A number left unset in the
    // params takes nothing, so it reaches stepTask.
    if (params_.cardTask && n == *params_.cardTask) {
        openRecipeCard();
    } else if (params_.completionTask && n == *params_.completionTask) {
        completionTask();
    } else {
        stepTask(n);
    }
}

void RecipeStep::openRecipeCard() {
    // LevelNumber and AlertIndexEx are written before create(), so that they already hold this
    // card's values while it is built.
    if (params_.cardMode == kStoryIntro) LevelNumber = params_.cardPage;
    TouchStatus(false);
    AlertIndexEx = params_.cardMode;
    if (RingAlertExtra* card = RingAlertExtra::create()) addChild(card, kCardZ);
}

void RecipeStep::DelayParticle(int kind, Node* node, Vec2 point) {
    const std::vector<int>& own = params_.ownParticleKinds;
    // A step may take over even kinds 1 to 3 by listing them: with 2 in the list, stepParticle
    // gets it and neither the stars nor the common sound follow.
    if (std::find(own.begin(), own.end(), kind) != own.end()) {
        stepParticle(kind, node, point);
        return;
    }
    const char* file = nullptr;
    const char* name = nullptr;
    std::optional<float> globalZ;
    switch (kind) {
        case 1:
            file = "success.plist";
            name = "successBurst";
            globalZ = params_.burstGlobalZ;
            break;
        case 2:
            file = "winnerstars.plist";
            name = "winnerStars";
            globalZ = params_.starsGlobalZ;
            break;
        case 3:
            file = "successSparkle_fullScreen.plist";
            name = "fullScreenSparkle";
            // Always over the whole screen, whatever the caller passed.
            node = background;
            // The middle of the 768 x 1024 design canvas, given in the background's own space, so
            // the background's scale carries it to the screen.
            point = {384.f, 512.f};
            globalZ = 1.f;
            break;
        default:
            stepParticle(kind, node, point);
            return;
    }
    game::playEffect("particle.mp3");
    // Without a node the sound has still played, but no particles appear and no praise follows.
    if (!node) return;
    ParticleSystem* particles = ParticleSystem::create(file);
    particles->setName(name);
    particles->setPosition(point);
    if (globalZ) particles->setGlobalZOrder(*globalZ);
    node->addChild(particles);
    if (kind == 1 && params_.burstPraises) onFeedBackSound();
}

// The remainder keeps the index inside the table: a draw of 20 gives 20 % 9 = 2, fantastic.mp3.
void RecipeStep::onFeedBackSound() { game::playEffect(praiseVoiceTable[random::next() % praiseVoiceTable.size()]); }

void RecipeStep::Next_Wait(int n) {
    const recipe::LeaveRule& leave = params_.leave;
    // Only the step's one leave number acts, and a step without one ignores every call. The values
    // below are set before go() runs, so whatever it starts finds them in place.
    if (!leave.number || n != *leave.number) return;
    if (leave.setsInterstitialCheck) adTypeIndex = kInterstitialCheck;
    if (leave.destination) loadingScreenTag = *leave.destination;
    if (leave.locksInput) TouchStatus(false);
    if (leave.go) leave.go();
}

void RecipeStep::changeSoundVarValue() { soundBusy = 0; }

bool RecipeStep::playGated(const std::string& file) {
    // One gate serves all files, and a refused call does not extend it. With a gate of 1 second,
    // calls at 0, 0.4 and 1.1 seconds play the first and the last.
    if (soundBusy != 0) return false;
    soundBusy = 1;
    game::playEffect(file);
    scheduleOnce([this](float) { changeSoundVarValue(); }, params_.soundGate, "changeSoundVarValue");
    return true;
}

void RecipeStep::completionTask() { completionVariantA(); }

void RecipeStep::requestCompletion() {
    if (params_.completionTask) DelayTask(*params_.completionTask);
}

void RecipeStep::completionVariantA() {
    TouchStatus(false);
    nextButton->setEnabled(true);
    // The sparkle starts at once; half a second later the button shows with its stars, input
    // returns and a praise voice plays. The background's centre is computed now, the button's only
    // when its step runs.
    nextButton->runAction(act::sequence({
        callParticle(3, background, centreOf(background)),
        act::delay(0.5f),
        act::show(),
        act::call([this] { DelayParticle(2, nextButton, centreOf(nextButton)); }),
        callTouchStatus(true),
        act::call([this] { onFeedBackSound(); }),
    }));
}

void RecipeStep::completionVariantB(int kind, Node* node, Vec2 point, bool locksInput) {
    // Without the lock input stays as it was, and the sequence unlocks at its end either way. The
    // burst comes at 0.5 seconds and the button at 1.5; a common kind 1 burst with burstPraises
    // set speaks a praise voice of its own as well.
    if (locksInput) TouchStatus(false);
    nextButton->setEnabled(true);
    nextButton->runAction(act::sequence({
        act::delay(0.5f),
        callParticle(kind, node, point),
        act::delay(1.0f),
        act::show(),
        act::call([this] { DelayParticle(2, nextButton, centreOf(nextButton)); }),
        callTouchStatus(true),
        act::call([this] { onFeedBackSound(); }),
    }));
}

// ---- touches ----------------------------------------------------------------------

void RecipeStep::onTouchesBegan(const std::vector<Touch>& touches) {
    // An empty event leaves touchPoint as it was and does not reach the hook. Otherwise only the
    // first touch counts, stored in this layer's space before the hook reads it.
    if (touches.empty()) return;
    touchPoint = convertToNodeSpace(touches.front().location);
    touchBegan();
}

void RecipeStep::onTouchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint = convertToNodeSpace(touches.front().location);
    touchMoved();
}

void RecipeStep::onTouchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint = convertToNodeSpace(touches.front().location);
    touchEnded();
}

// ---- bound call-back steps ------------------------------------------------------------

Action* RecipeStep::callSound(int n) {
    return act::call([this, n] { DelaySound(n); });
}
Action* RecipeStep::callTask(int n) {
    return act::call([this, n] { DelayTask(n); });
}
Action* RecipeStep::callParticle(int kind, Node* node, Vec2 point) {
    // The node and point are captured when the step is made, so the node must still exist when the
    // action runs.
    return act::call([this, kind, node, point] { DelayParticle(kind, node, point); });
}
Action* RecipeStep::callToolEntry() {
    return act::call([this] { ToolEntry(); });
}
Action* RecipeStep::callHandIndication() {
    return act::call([this] { HandIndication(); });
}
Action* RecipeStep::callTouchStatus(bool on) {
    return act::call([this, on] { TouchStatus(on); });
}

eng::Sprite* RecipeStep::addSprite(const std::string& picture, const std::string& name, eng::Node* parent, eng::Vec2 at,
                                   int z) {
    // The parent must not be null. The position is in its space, so a scaled parent scales both
    // the offset and the picture.
    eng::Sprite* sprite = eng::Sprite::create(picture);
    sprite->setName(name);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

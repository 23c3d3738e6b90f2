#include "recipes/tiramisu/Tiramisu_Level5.h"

#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

constexpr const char* kDoorSound = "whoo_came.mp3";
constexpr const char* kFrozenSound = "frozen_machine_finish.mp3";
constexpr const char* kSwitchOff = "scene2_off_btn.png";
constexpr const char* kSwitchOn = "scene2_on_btn.png";
constexpr const char* kLightOff = "red_light.png";
constexpr const char* kLightOn = "green_light.png";
constexpr const char* kThickFrost = "tiramisu5_freeze_4.png";

recipe::StepParams freezerParams() {
    recipe::StepParams p;
    p.name = "Tiramisu_Level5";
    // Everything on this stage is placed by the smaller ratio alone.
    p.tableFactor = std::nullopt;
    p.backgroundPicture = "bg.png";
    p.tablePicture = "bg_table.png";
    p.tableAt = {384, 322};
    p.hands = recipe::HandScaling::ByMin;
    // The interstitial is asked for on the way into the freezer.
    p.loadsInterstitial = true;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 5;
    // DelayTask 1 to 3 are the freezing chain's; no number opens a card.
    p.boardPicture = "ingredients_tiramisu.png";
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.completionTask = Tiramisu_Level5::kCompletionTask;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onTiramisu_Level6;
    // A tray let go off the freezer flies back without a sound.
    p.releaseSounds = false;
    return p;
}

}  // namespace

Scene* Tiramisu_Level5::createScene() { return buildScene<Tiramisu_Level5>(); }

Tiramisu_Level5::Tiramisu_Level5() : RecipeStep(freezerParams()) {}

Tiramisu_Level5::~Tiramisu_Level5() = default;


// ---- stage ---------------------------------------------------------------------

void Tiramisu_Level5::addSprites() {
    addFreezer();
    // Added after the freezer, so the tray is drawn over it.
    addTray();
    // Behind the background: only its box counts.
    dropZone = addSprite("web_close.png", "dropZone", this, m(381, 720), -100);
    dropZone->setScale(2.f * ratioMin);
    setUpTargets();
}

void Tiramisu_Level5::addFreezer() {
    freezer = addSprite("tiramisu5_freeze_1.png", "freezer", this, m(380, 662), 0);
    freezer->setScale(0.95f * ratioMin);

    // The tray inside waits hidden until the carried tray goes in.
    innerTray = addSprite("tiramisu5_tray.png", "innerTray", freezer, {285, 235}, 2);
    innerTray->setScale(0.8f, 0.55f);
    innerTray->setVisible(false);
    innerTrayBase = addSprite("tiramisu5_tray1.png", "innerTrayBase", innerTray, centreOf(innerTray), 1);
    addSprite("tiramisu5_tray3.png", "innerTrayTop", innerTray, centreOf(innerTray), 2);

    // The door is either closed (the door picture) or open (the inside
    // picture); the frost grows on the door.
    freezerInside = addSprite("tiramisu5_freeze_5.png", "freezerInside", freezer, centreOf(freezer), 1);
    freezerInside->setOpacity(0);
    freezerDoor = addSprite("tiramisu5_freeze_2.png", "freezerDoor", freezer, centreOf(freezer), 3);
    freezerDoor->setOpacity(recipe::opacityFull);
    doorFrost = addSprite("tiramisu5_freeze_3.png", "doorFrost", freezerDoor, centreOf(freezerDoor), 3);
    doorFrost->setOpacity(0);

    powerLight = addSprite(kLightOff, "powerLight", freezer, {100, 505}, 0);
    powerSwitch = addSprite(kSwitchOff, "powerSwitch", freezer, {457, 511}, 0);
    powerSwitch->setOpacity(recipe::opacityFull);

    closeTapArea = recipe::TapArea::over(freezer, "tiramisu5_freeze_5_dummy.png", {336, 96}, "closeTapArea",
                                         "closeTapHand");
    openTapArea = recipe::TapArea::over(freezer, "tiramisu5_freeze_2 _Dummy.png", {339, 323}, "openTapArea",
                                        "openTapHand");
}

void Tiramisu_Level5::addTray() {
    tray = addSprite("tiramisu5_tray.png", "tray", this, m(-500, 358), 0);
    tray->setScale(ratioMin);
    addSprite("tiramisu5_tray1.png", "trayBase", tray, centreOf(tray), 0);
    addSprite("tiramisu5_tray3.png", "trayTop", tray, centreOf(tray), 0);
}

void Tiramisu_Level5::setUpTargets() {
    openTarget = {openTapArea.area, kDoorSound, openTapArea.hand.hand, recipe::TapHintForm::AreaHand};
    closeTarget = {closeTapArea.area, kDoorSound, closeTapArea.hand.hand, recipe::TapHintForm::AreaHand};
    switchTarget = {powerSwitch, game::kButtonSound, hintHand(), recipe::TapHintForm::Pointer};

    // The door's own hands show by their opacity (onHandIndication); the
    // pointing hand serves the tray and the switch.
    const Hint atSwitch{m(525, 969), 210.f, 2};
    armingTable = {
        {kTrayTurn, tray, armedTag, {m(256, 500), 210.f, 2}},
        {kSwitchOnTurn, powerSwitch, armedTag, atSwitch},
        {kSwitchOffTurn, powerSwitch, armedTag, atSwitch},
    };
}

bool Tiramisu_Level5::doorClosed() const {
    return freezerDoor->getOpacity() == recipe::opacityFull && freezerInside->getOpacity() == 0;
}

void Tiramisu_Level5::showDoor(bool closed) {
    freezerDoor->setOpacity(closed ? recipe::opacityFull : 0);
    freezerInside->setOpacity(closed ? 0 : recipe::opacityFull);
}

// ---- turns ----------------------------------------------------------------------

void Tiramisu_Level5::onToolEntry(int oldIndex) {
    switch (oldIndex) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
            // Nothing comes on stage: the next target is armed at once.
            HandIndication();
            break;
        case 1:
            tray->runAction(act::sequence({act::moveTo(0.5f, m(284, 335)), callHandIndication()}));
            break;
        default:
            break;
    }
}

void Tiramisu_Level5::onHandIndication() {
    switch (toolIndex) {
        case kOpenTurn:
        case kOpenAgainTurn:
            openTapArea.area->setTag(armedTag);
            openTapArea.hand.showInArea();
            break;
        case kCloseTurn:
            closeTapArea.area->setTag(armedTag);
            closeTapArea.hand.showInArea();
            break;
        case kSwitchOffTurn:
            // The freezer is done: it calls before the player looks.
            game::playEffect(kFrozenSound);
            break;
        default:
            break;
    }
}

void Tiramisu_Level5::FreezAction() {
    freezerDoor->runAction(act::sequence({
        act::delay(1.f),
        callTask(kFrostShows),
        act::delay(2.f),
        callTask(kFrostThickens),
        act::delay(2.f),
        callTask(kTrayFrozen),
        callToolEntry(),
    }));
}

void Tiramisu_Level5::stepTask(int n) {
    switch (n) {
        case kFrostShows:
            doorFrost->setOpacity(recipe::opacityFull);
            break;
        case kFrostThickens:
            doorFrost->setTexture(kThickFrost);
            break;
        case kTrayFrozen:
            doorFrost->setTexture(kThickFrost);
            innerTrayBase->setTexture("tiramisu5_tray2.png");
            break;
        default:
            break;
    }
}

// ---- touches ----------------------------------------------------------------------

void Tiramisu_Level5::touchBegan() {
    // Only one target is armed at a time; each is tested with its own box
    // and tag.
    if (openTarget.tap(*this)) openDoor();
    if (closeTarget.tap(*this)) {
        closeDoor();
    } else if (switchTarget.tap(*this)) {
        flipPower();
    }
    if (tray->getTag() == armedTag && tray->getBoundingBox().containsPoint(touchPoint)) pickTray();
}

void Tiramisu_Level5::touchMoved() {
    if (dragging != 1 || toolIndex != kTrayTurn) return;
    tray->setPosition(touchPoint);
    if (tray->getTag() == armedTag && tray->getBoundingBox().intersectsRect(dropZone->getBoundingBox())) putTrayIn();
}

void Tiramisu_Level5::touchEnded() {
    if (dragging != 1) return;
    releaseTray();
}

// ---- the door --------------------------------------------------------------------

void Tiramisu_Level5::openDoor() {
    showDoor(false);
    if (!recipe::firstUseDone(this)) {
        recipe::markFirstUse(this);
        runAction(act::sequence({act::delay(0.1f), callToolEntry()}));
        return;
    }
    // The frost is the door's child but keeps its own opacity: it must be
    // cleared by itself, or it would hang in the open doorway.
    doorFrost->setOpacity(0);
    innerTray->runAction(act::sequence({
        act::spawn({act::moveTo(0.5f, {300, -10}), act::scaleTo(0.3f, 1.f)}),
        callTask(kCompletionTask),
    }));
}

void Tiramisu_Level5::closeDoor() {
    showDoor(true);
    runAction(act::sequence({act::delay(0.5f), callToolEntry()}));
}

// ---- the power switch ----------------------------------------------------------------

void Tiramisu_Level5::flipPower() {
    if (recipe::flipSwitch(powerSwitch)) {
        powerSwitch->setTexture(kSwitchOn);
        powerLight->setTexture(kLightOn);
        FreezAction();
        return;
    }
    powerSwitch->setTexture(kSwitchOff);
    powerLight->setTexture(kLightOff);
    runAction(act::sequence({act::delay(0.5f), callToolEntry()}));
}

// ---- the tray ---------------------------------------------------------------------

void Tiramisu_Level5::pickTray() {
    game::playEffect(game::kButtonSound);
    hintHand()->setVisible(false);
    dragging = 1;
    ArrowMove(hintHand(), m(381, 720), 210.f, 2);
}

void Tiramisu_Level5::putTrayIn() {
    tray->setTag(usedTag);
    TouchStatus(false);
    dragging = 0;
    hintHand()->setVisible(false);
    subCount += 1;
    tray->setVisible(false);
    innerTray->runAction(act::sequence({
        act::spawn({act::show(), act::scaleTo(0.4f, 0.7f, 0.5f)}),
        callParticle(1, innerTray, centreOf(innerTray)),
        act::delay(0.5f),
        callToolEntry(),
    }));
}

void Tiramisu_Level5::releaseTray() {
    releaseCommon();
    game::stopAllEffects();
    tray->runAction(act::sequence({act::moveTo(0.5f, m(284, 335)), callHandIndication()}));
}

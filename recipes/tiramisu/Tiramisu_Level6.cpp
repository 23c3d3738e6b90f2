#include "recipes/tiramisu/Tiramisu_Level6.h"

#include "app/ScreenManager.h"
#include "recipes/tiramisu/Tiramisu_Level7.h"

using namespace eng;
using recipe::armedTag;

namespace {

recipe::StepParams dustingParams() {
    recipe::StepParams p;
    p.name = "Tiramisu_Level6";
    p.tableFactor = 315.f;
    p.backgroundPicture = "bg.png";
    p.tablePicture = "bg_table.png";
    p.tableAt = {384, 322};
    p.hands = recipe::HandScaling::ByMin;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 6;
    p.boardPicture = "ingredients_tiramisu.png";
    p.guards.home = true;
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.guards.next = true;
    // Next is only there in debug runs; its tap leaves it enabled and pulsing.
    p.nextPress = recipe::NextPress::KeepPulse;
    // Next skips the decorating step and goes straight to the table.
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onPizza_Eat_Serve;
    // The shaker let go off the cake flies back silently.
    p.releaseSounds = false;
    p.sounds = {{Tiramisu_Level6::kPowderSound, "add_powder.mp3", true}};
    return p;
}

}  // namespace

Scene* Tiramisu_Level6::createScene() { return buildScene<Tiramisu_Level6>(); }

Tiramisu_Level6::Tiramisu_Level6() : RecipeStep(dustingParams()) {}

Tiramisu_Level6::~Tiramisu_Level6() = default;


// ---- stage ---------------------------------------------------------------------

void Tiramisu_Level6::addSprites() {
    const float rm = ratioMin;

    // Plate and cake wait off the left edge until the first turn.
    plateSprite = addSprite("tiramisu6_plate.png", "plateSprite", this, t(-700, 355), 0);
    plateSprite->setScale(rm);
    cakeSprite = addSprite("tiramisu6_cake.png", "cakeSprite", this, t(-700, 355), 0);
    cakeSprite->setScale(rm);
    cocoaLayer = addSprite("tiramisu6_cocoa.png", "cocoaLayer", cakeSprite, centreOf(cakeSprite), 0);
    cocoaLayer->setOpacity(0);

    dropZone = addSprite("detect_hotizontal.png", "dropZone", this, t(380, 620), 11);
    dropZone->setScale(1.5f * ratioX, 2.f * ratioY);
    dropZone->setVisible(false);
    dropZone->setOpacity(50);

    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(502, 394), 11);
    tipProbe->setScale(1.2f * rm);
    tipProbe->setVisible(false);
    tipProbe->setOpacity(50);

    // Off the right edge until the first turn.
    cocoaShaker = addSprite(kRestingPicture, "cocoaShaker", this, t(1000, 635), 2);
    cocoaShaker->setScale(rm);

    powder = ParticleSystem::create("pepper.plist");
    powder->setName("powder");
    powder->setPosition(70, 240);
    powder->setRotation(-180.f);
    powder->setVisible(false);
    cocoaShaker->addChild(powder, 0);

    // The probe sits right under the finger.
    shakerTool.tool = cocoaShaker;
    shakerTool.probe = tipProbe;
    shakerTool.zone = dropZone;
    shakerTool.returnTime = 0.5f;
    shakerTool.heldPicture = kHeldPicture;
    shakerTool.restingTask = kRestingTask;

    armingTable = {{kShakerTurn, cocoaShaker, armedTag, {t(650, 850), 210.f, 2}}};
    dropHints[kShakerTurn] = {t(380, 620), 180.f, 2};
}

// ---- turns ----------------------------------------------------------------------

void Tiramisu_Level6::onToolEntry(int oldIndex) {
    switch (oldIndex) {
        case 0:
            bringStage();
            break;
        case 1:
            // The decorating step has no switch of its own: this step builds
            // it and hands it over as it is.
            ScreenManager::goToScene(Tiramisu_Level7::createScene());
            break;
        default:
            break;
    }
}

void Tiramisu_Level6::bringStage() {
    TouchStatus(false);
    // Input comes back once, with the shaker's hint: an unlock of the plate's
    // own 0.05 s before it would let a back key open the exit prompt in
    // between, or the shaker be picked and let go, and the hint's unlock
    // would then turn input on under the prompt or the flight home.
    plateSprite->runAction(act::sequence({
        act::moveTo(1.f, plateSpot()),
        callSound(2),
        callTask(kRestingTask),
    }));
    cakeSprite->runAction(act::moveTo(1.f, cakeSpot()));
    cocoaShaker->runAction(act::sequence({
        act::delay(1.f),
        act::moveTo(0.75f, t(665, 635)),
        callHandIndication(),
    }));
}

void Tiramisu_Level6::stepTask(int n) {
    if (toolIndex != kShakerTurn) return;
    switch (n) {
        case kRestingTask:
            cocoaShaker->setTexture(kRestingPicture);
            break;
        case kDustingTask:
            cocoaShaker->setTexture(kDustingPicture);
            break;
        default:
            break;
    }
}

// ---- touches ----------------------------------------------------------------------

void Tiramisu_Level6::touchBegan() {
    // A second finger on the carried shaker must not pick it up again: its
    // way home would become the spot where it is being carried.
    if (dragging != 0) return;
    if (!shakerTool.pick(*this)) return;
    shakerHome = cocoaShaker->getPosition();
    shakerTool.readySpot = shakerHome;
}

void Tiramisu_Level6::touchMoved() {
    if (dragging != 1 || toolIndex != kShakerTurn) return;
    if (!shakerTool.carry(*this)) return;
    // Input stays off until the scene changes.
    dust();
}

void Tiramisu_Level6::touchEnded() {
    if (dragging != 1) return;
    releaseCommon();
    // Input returns only with the hint at the end of the flight home.
    if (toolIndex == kShakerTurn) cocoaShaker->runAction(shakerTool.returnSequence(*this));
}

void Tiramisu_Level6::dust() {
    cocoaShaker->runAction(recipe::shakeSequence({
        .at = t(500, 690),
        .moveTime = 0.5f,
        .angle = -120.f,
        .turnTime = 0.5f,
        .pouring = [this] { DelayTask(kDustingTask); },
        .settle = 0.1f,
        .jumpTime = 0.5f,
        .jumpHeight = 15.f,
        .jumps = 2,
        .furtherStations = {{0.5f, t(580, 830), 0.5f}, {0.5f, t(650, 690), 0.5f}},
        .hold = 0.f,
        .held = [this] { DelayTask(kRestingTask); },
        .home = shakerHome,
        .homeTime = 1.f,
        .turnBackTime = 0.5f,
        .burst = [this] { DelayParticle(1, cakeSprite, centreOf(cakeSprite)); },
        .pause = 0.5f,
        .leaveTo = {1000.f * ratioX, shakerHome.y},
        .leaveTime = 0.5f,
        .finish = [this] { ToolEntry(); },
    }));
    // Powder falls from 1.1 s to 4.1 s; the cake is fully dusted at 4.2 s.
    powder->runAction(recipe::streamSequence(
        1.1f, 3.f, [this] { DelaySound(kPowderSound); }, [this] { DelaySound(99); }));
    cocoaLayer->runAction(recipe::fadeInSequence(1.2f, 3.f));
}

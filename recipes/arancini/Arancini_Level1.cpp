/*
 * Runs the cooking step as a chain of turns in which one finished animation opens the next turn.
 * onToolEntry brings on what the coming turn needs, the touch handlers let the player drag a tool
 * or tap the knob, and a drop starts timed actions that end in ToolEntry, which leads back to
 * onToolEntry. toolIndex decides which tool a move or a release belongs to and what task 2 means,
 * so it must not advance while a turn's actions still depend on it.
 */
#include "recipes/arancini/Arancini_Level1.h"

#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;

namespace {

// The jug's own resting picture and the one it shows while carried and
// pouring.
constexpr const char* kJugResting = "pizza_water_jug.png";
constexpr const char* kJugHeld = "pizza_water_jug1.png";

// Settings handed to the RecipeStep constructor. Some numbers must agree with calls further down:
// completionTask is the 15 that onToolEntry passes to DelayTask after the last turn, and the sound
// keys are those given to callSound and DelaySound.
recipe::StepParams riceParams() {
    recipe::StepParams p;
    p.name = "Arancini_Level1";
    p.tableFactor = 394.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.hands = recipe::HandScaling::ByMin;
    p.card = recipe::CardOpening::AfterBoard;
    p.cardPage = 1;
    p.cardTask = 1;
    p.boardPicture = "ingredients_arancini.png";
    p.guards.home = true;
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.guards.next = true;
    p.completionTask = 15;
    p.nextPress = recipe::NextPress::StopPulse;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onArancini_Level2;
    // The bursts go over the stove and the pan.
    p.burstGlobalZ = 1.f;
    // A tool let go off the pan flies back silently and the pours go on
    // sounding.
    p.releaseSounds = false;
    p.sounds = {
        {4, "pouring_juice.mp3", true},
        {7, "add_powder.mp3", true},
        {101, "add water in pot.mp3", false},
        {102, "add rice.mp3", false},
    };
    return p;
}

}  // namespace

Scene* Arancini_Level1::createScene() { return buildScene<Arancini_Level1>(); }

Arancini_Level1::Arancini_Level1() : RecipeStep(riceParams()) {}

Arancini_Level1::~Arancini_Level1() = default;


void Arancini_Level1::addSprites() {
    tapHand = recipe::TapHand::onLayer(this, t(444, 202), ratioMin, 16, /*looping=*/true);

    // The probes and the drop zone are never shown; they only lend their shapes to the tools' hit
    // tests. Their scales therefore set how close to the pan a tool has to come.
    jugProbe = addSprite("detectDiff.png", "jugProbe", this, s(899, 118), 11);
    jugProbe->setScale(2.f * ratioX, 2.f * ratioY);
    jugProbe->setVisible(false);
    jugProbe->setOpacity(50);

    dropZone = addSprite("detect_hotizontal.png", "dropZone", this, t(380, 650), 11);
    dropZone->setScale(1.5f * ratioX, 1.5f * ratioY);
    dropZone->setVisible(false);
    dropZone->setOpacity(50);

    bowlProbe = addSprite("detectSpr_img.png", "bowlProbe", this, s(502, 394), 11);
    bowlProbe->setScale(ratioX, ratioY);
    bowlProbe->setVisible(false);
    bowlProbe->setOpacity(50);

    addStove();
    addTools();

    // Made last of the z-5 nodes, so the gauge slides in over the tools.
    progressBar.create(this, 5, m(-100, 512), ratioMin);

    // Has to stay last: the tools, the knob and the arming table copy the sprite pointers and the
    // tap hand, which exist only after the calls above.
    setUpTools();
}

// Knob, wire, flame and pan are children of the stove, and rice and water are children of the pan,
// so they are placed in their parent's own coordinates and the stove's one scale sizes them all.
// At equal z the later child is drawn on top, which puts the pan over the flame and the water over
// the rice.
void Arancini_Level1::addStove() {
    stove = addSprite("AR_screen1_stove.png", "stove", this, t(387, 394), 0);
    stove->setScale(ratioMin);

    stoveKnob = addSprite("AR_screen1_stove2.png", "stoveKnob", stove, {174, 45}, 0);
    stoveKnob->setRotation(0);
    stoveWire = addSprite("mixer_wire.png", "stoveWire", stove, {44, 378}, -1);
    stoveWire->setAnchorPoint({1.f, 0.5f});
    stoveFlame = addSprite("AR_screen1_stove1.png", "stoveFlame", stove, centreOf(stove), 0);
    stoveFlame->setOpacity(0);

    ricePan = addSprite("AR_screen1_pan.png", "ricePan", stove, {200, 239}, 0);
    panRice = addSprite("AR_screen1_pan_rice.png", "panRice", ricePan, {137, 174}, 0);
    // Scale 0 because pourRice grows the rice to full size; the water starts transparent instead,
    // as pourWater fades it in.
    panRice->setScale(0.f);
    panWater = addSprite("AR_screen1_pan_water.png", "panWater", ricePan, {140, 184}, 0);
    panWater->setOpacity(0);
}

void Arancini_Level1::addTools() {
    const float rm = ratioMin;

    waterJug = addSprite(kJugResting, "waterJug", this, t(1377, 763), 5);
    waterJug->setScale(0.85f * rm);
    jugStream = ParticleSystem::create("waterjug.plist");
    jugStream->setName("jugStream");
    jugStream->setPosition(3, 275);
    // A child's rotation adds to its parent's: once pourWater has tilted the jug to -60, the
    // stream stands at -60 + 60 = 0. Change the two angles together.
    jugStream->setRotation(60);
    jugStream->setVisible(false);
    waterJug->addChild(jugStream, 0);

    riceBowl = addSprite("AR_screen1_rice_bowl_back.png", "riceBowl", this, m(1461, 869), 5);
    riceBowl->setScale(rm);
    bowlRice = addSprite("AR_screen1_bowl_rice.png", "bowlRice", riceBowl, centreOf(riceBowl), 0);
    // Added after the rice, so the rim is drawn over it.
    bowlFront = addSprite("AR_screen1_rice_bowl_frant.png", "bowlFront", riceBowl, centreOf(riceBowl), 0);

    // Only the source of the rice grains' texture, off screen.
    riceDot = addSprite("rice_dot.png", "riceDot", this, {-100, -100}, -10);
    riceDot->setScale(0.2f * rm);
    riceParticle = ParticleSystem::create("vaniillaParticle_Rice.plist");
    riceParticle->setName("riceParticle");
    riceParticle->setTexture(riceDot->getTexture());
    riceParticle->setPosition(110, 85);
    riceParticle->setVisible(false);
    // As a child of the bowl's front, the grains move and scale with the bowl while it pours.
    bowlFront->addChild(riceParticle, 10);
}

void Arancini_Level1::setUpTools() {
    // Both tools are tested through probes sitting right under the finger.
    jugTool.tool = waterJug;
    jugTool.probe = jugProbe;
    jugTool.zone = dropZone;
    // The same spot the jug slides to in onToolEntry, so the two must be changed together.
    jugTool.readySpot = t(655, 750);
    jugTool.returnTime = 0.5f;
    jugTool.heldPicture = kJugHeld;
    // Runs stepTask(2), which gives the jug its resting picture back during the water turn. The
    // bowl has no held picture, so it needs no such task.
    jugTool.restingTask = 2;

    bowlTool.tool = riceBowl;
    bowlTool.probe = bowlProbe;
    bowlTool.zone = dropZone;
    bowlTool.readySpot = t(630, 700);
    bowlTool.returnTime = 0.5f;

    knob.stove = stove;
    knob.knob = stoveKnob;
    knob.flame = stoveFlame;
    knob.pan = ricePan;
    knob.tapHand = tapHand.hand;
    knob.onTurn = kStoveOnTurn;
    knob.offTurn = kStoveOffTurn;
    knob.onAngle = 90.f;
    knob.offAngle = 0.f;
    knob.flameFade = 1.f;

    // One hint serves both knob turns. Its type makes hintMotion return the tapping loop, while
    // the hints of type 2 get null there.
    const Hint knobHint{t(444, 202), 0.f, recipe::TapHand::kTapHint};
    armingTable = {
        {kWaterTurn, waterJug, armedTag, {t(620, 950), 210.f, 2}},
        {kStoveOnTurn, stoveKnob, armedTag, knobHint, tapHand.hand},
        {kRiceTurn, riceBowl, armedTag, {t(630, 845), 210.f, 2}},
        {kStoveOffTurn, stoveKnob, armedTag, knobHint, tapHand.hand},
    };
    const Hint overPan{t(380, 650), 180.f, 2};
    dropHints = {{kWaterTurn, overPan}, {kRiceTurn, overPan}};
}

Action* Arancini_Level1::hintMotion(int type, Node*, Vec2) {
    return type == recipe::TapHand::kTapHint ? recipe::TapHand::loop() : nullptr;
}

// ---- turns -------------------------------------------------------------------------

void Arancini_Level1::onToolEntry(int oldIndex) {
    // The case is the number of the turn just finished: case 0 opens the water turn, and case 5
    // follows the second use of the knob. For the tools, the hand indication sits behind the slide
    // in the sequence, so it waits until the tool has arrived.
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            background->runAction(act::sequence({act::delay(0.25f), callSound(101)}));
            waterJug->runAction(act::sequence({act::moveTo(0.75f, t(655, 750)), callHandIndication()}));
            break;
        case 1:
        case 4:
            // The stove knob; nothing comes on stage.
            HandIndication();
            break;
        case 2:
            background->runAction(act::sequence({act::delay(0.25f), callSound(102)}));
            riceBowl->runAction(act::sequence({act::moveTo(0.7f, t(630, 700)), callHandIndication()}));
            break;
        case 3:
            boil();
            break;
        case 5:
            DelayTask(15);
            break;
        default:
            break;
    }
}

// Task 2 has two meanings, told apart by toolIndex: it puts the jug's resting picture back in the
// water turn and cross-fades the rice in the boiling turn. The test on boiledRice keeps a repeated
// call from adding a second sprite.
void Arancini_Level1::stepTask(int n) {
    if (n != 2) return;
    if (toolIndex == kWaterTurn) {
        waterJug->setTexture(kJugResting);
    } else if (toolIndex == kBoilTurn && !boiledRice) {
        boiledRice = addSprite("AR_screen1_pan_boil_rice.png", "boiledRice", ricePan, {137, 174}, 0);
        boiledRice->setOpacity(0);
        // The task comes 2.5 s into the boiling, so the boiled rice is opaque at 5 s and the plain
        // rice gone at 6 s. The longer fade-out keeps the pan from looking half empty in between.
        boiledRice->runAction(act::fadeTo(2.5f, 255));
        panRice->runAction(act::fadeTo(3.5f, 0));
    }
}

void Arancini_Level1::completionTask() {
    // Input has been off since the knob's second tap.
    completionVariantB(3, background, centreOf(background), false);
}

// ---- touches -------------------------------------------------------------------------

void Arancini_Level1::touchBegan() {
    // A finger already carrying a tool cannot pick another one up (a second
    // pick would take the carried spot for the bowl's way back).
    if (dragging != 0) return;
    if (jugTool.pick(*this)) {
        carryAnchor = waterJug->getPosition();
    } else if (knob.tap(*this)) {
        // The knob turns by itself.
    } else if (bowlTool.pick(*this)) {
        carryAnchor = riceBowl->getPosition();
        bowlTool.readySpot = carryAnchor;
    }
}

// A true result from carry starts the pour, so it begins during the move and does not wait for the
// finger to lift.
void Arancini_Level1::touchMoved() {
    if (dragging != 1) return;
    if (toolIndex == kWaterTurn) {
        if (jugTool.carry(*this)) pourWater();
    } else if (toolIndex == kRiceTurn) {
        if (bowlTool.carry(*this)) pourRice();
    }
}

void Arancini_Level1::touchEnded() {
    if (dragging != 1) return;
    if (toolIndex == kWaterTurn) {
        jugTool.release(*this);
    } else if (toolIndex == kRiceTurn) {
        bowlTool.release(*this);
    }
}

// ---- action sequences ------------------------------------------------------------------

void Arancini_Level1::pourWater() {
    // Taken in the order listed, the jug is tilted at 0.5 s, pours until 4.7 s and is upright at
    // 4.9 s. atHome relies on toolIndex still being kWaterTurn, so ToolEntry must not come before
    // it.
    waterJug->runAction(recipe::pourSequence({
        .pourPoint = t(551, 658),
        .moveTime = 0.f,
        .angle = -60.f,
        .tiltTime = 0.5f,
        .pourTime = 4.2f,
        .tiltBackTime = 0.2f,
        .home = carryAnchor,
        .homeTime = 0.5f,
        .atHome = [this] { DelayTask(2); },
        .leaveTo = {1000.f * ratioX, carryAnchor.y},
        .leaveTime = 0.5f,
        .finish = [this] { ToolEntry(); },
    }));
    // A wait of 1.2 s and a run of 3.5 s end the stream at 4.7 s, just as the jug tilts back. The
    // water's fade below uses the same two times.
    jugStream->runAction(recipe::streamSequence(
        1.2f, 3.5f, [this] { DelaySound(4); }, [this] { DelaySound(99); }));
    panWater->runAction(act::sequence({
        act::delay(1.2f),
        act::fadeTo(3.5f, 255),
        act::delay(0.2f),
        callParticle(1, ricePan, centreOf(ricePan)),
    }));
}

void Arancini_Level1::pourRice() {
    onFeedBackSound();
    const float rm = ratioMin;
    // The bowl arrives at 0.75 s, stays flattened until 5.25 s and hands over the turn at 6.75 s.
    // The rice in the pan, the rice in the bowl and the grains all run from 1 s to 5 s, inside
    // that stay; change one time and the others must follow.
    riceBowl->runAction(act::sequence({
        act::spawn({act::moveTo(0.75f, t(395, 705)), act::scaleTo(0.75f, rm, 0.9f * rm)}),
        act::delay(4.5f),
        act::scaleTo(0.5f, rm),
        act::moveTo(0.5f, carryAnchor),
        act::moveTo(0.5f, {1000.f * ratioX, carryAnchor.y}),
        callToolEntry(),
    }));
    panRice->runAction(act::sequence({act::delay(1.f), act::scaleTo(4.f, 1.f)}));
    bowlRice->runAction(act::sequence({act::delay(1.f), act::scaleTo(4.f, 0.8f)}));
    riceParticle->runAction(recipe::streamSequence(
        1.f, 4.f, [this] { DelaySound(7); }, [this] { DelaySound(99); }));
}

// One phase after another, the times add up to 1 + 1 + 4 + 4 + 0.5 = 10.5 s. The rice's
// cross-fade, over at 6 s, must fit in before the last follow-up ends the turn.
recipe::TimedProgressBar::Run Arancini_Level1::boilRun() {
    recipe::TimedProgressBar::Run run;
    run.restPoint = s(100, 512);
    run.exitPoint = s(-100, 512);
    run.slideIn = 1.f;
    run.fillDelay = 1.f;
    run.fills = {{0.f, 100.f, 4.f}};
    run.hold = 4.f;
    run.slideOut = 0.5f;
    run.followUps = {
        [this] { DelayParticle(1, ricePan, centreOf(ricePan)); },
        [this] { onFeedBackSound(); },
        [this] { ToolEntry(); },
    };
    return run;
}

void Arancini_Level1::boil() {
    progressBar.run(boilRun());
    // Must fall while toolIndex is still kBoilTurn, or stepTask ignores it and the rice never
    // changes.
    runAction(act::sequence({act::delay(2.5f), callTask(2)}));
}

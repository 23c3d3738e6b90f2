/*
 * Runs a cooking step as a chain of turns kept in toolIndex: the oil, ball and strainer sequences
 * end in ToolEntry, and onToolEntry then prepares the next tool. fryingParams configures the base
 * class, addSprites builds the stage, and the touch handlers pick their branch by toolIndex and
 * dragging. A completed drop starts a timed sequence, parts of which come back as numbered tasks
 * through stepTask. Node tags hold much of the state: armed or used for a tool, lifted for a
 * frying ball, and the delivered count on the serving plate.
 */
#include "recipes/arancini/Arancini_Level6.h"

#include <string>

#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

constexpr const char* kBottleResting = "AR_screen6_oliv_oil_shadow.png";
constexpr const char* kBottleHeld = "AR_screen6_oliv_oil.png";
constexpr const char* kBackToPlace = "tool_back_to_place.mp3";
constexpr const char* kLiftSound = "whoo_came.mp3";

recipe::StepParams fryingParams() {
    recipe::StepParams p;
    p.name = "Arancini_Level6";
    // Everything here is placed by ratioX / ratioMin directly.
    p.tableFactor = std::nullopt;
    p.backgroundPicture = "bg.png";
    p.tablePicture = "bg_table.png";
    p.tableAt = {384, 324};
    p.tableAtMin = true;
    p.tableScaledByMin = true;
    p.hands = recipe::HandScaling::ByAxes;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 6;
    p.boardPicture = "ingredients_arancini.png";
    p.guards.home = false;
    p.guards.moreGames = false;
    p.guards.ingredients = true;
    // Must equal the number onToolEntry passes to DelayTask after the last turn, which is how the
    // finished step reaches completionTask().
    p.completionTask = 15;
    // Next's tap leaves it enabled and pulsing.
    p.nextPress = recipe::NextPress::KeepPulse;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onPizza_Eat_Serve;
    p.leave.setsInterstitialCheck = true;
    p.leave.destination = kDestPizzaEatServe;
    p.leave.locksInput = true;
    // A tool let go off target plays its return sound without cutting the
    // oil's pour or the frying.
    p.releaseSounds = false;
    p.burstPraises = true;
    // callSound refers to these by their first number: 101 plays as the bottle comes in, 4 with
    // the oil stream, 3 as a ball slides, and 10 when the frying starts.
    p.sounds = {
        {3, kLiftSound, false},
        {4, "pouring_juice.mp3", true},
        {10, "fry_donut.mp3", true},
        {101, "add oil.mp3", false},
    };
    return p;
}

}  // namespace

Scene* Arancini_Level6::createScene() { return buildScene<Arancini_Level6>(); }

Arancini_Level6::Arancini_Level6() : RecipeStep(fryingParams()) {}

Arancini_Level6::~Arancini_Level6() = default;


// The circle is measured in the layer's space, like the probe's box. An index outside 0 to 2
// throws from at() instead of reading past the array.
recipe::CircleTarget Arancini_Level6::scoopTarget(int i) const {
    return {scoopSpot.at(std::size_t(i)), 35.f * ratioMin};
}

// ---- stage -------------------------------------------------------------------------

void Arancini_Level6::addSprites() {
    // Entry i belongs to fryingBall[i], so the order must match fryAt in addTools. These are
    // places for the strainer's centre, which lies to the right of the ball: 290 against 178, 403
    // against 294 and 354 against 236.
    scoopSpot = {m(290, 560), m(403, 568), m(354, 518)};

    tapHand = recipe::TapHand::onLayer(this, m(444, 202), ratioMin, 16, /*looping=*/false);

    plateDropZone = addSprite("detect_hotizontal.png", "plateDropZone", this, m(604, 475), 11);
    plateDropZone->setScale(ratioMin);
    plateDropZone->setVisible(false);
    plateDropZone->setOpacity(50);

    panDropZone = addSprite("detect_hotizontal.png", "panDropZone", this, m(237, 607), 11);
    panDropZone->setScale(ratioX, ratioY);
    panDropZone->setVisible(false);
    panDropZone->setOpacity(50);

    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(502, 394), 11);
    tipProbe->setScale(1.2f * ratioX, 1.2f * ratioY);
    tipProbe->setVisible(false);
    tipProbe->setOpacity(100);

    // The order matters: addTools hangs the oil particles on fryingPan, which addStove makes, and
    // setUpTools copies the sprite pointers into the tool records, so a sprite made later would
    // leave a null there.
    addStove();
    addTools();
    setUpTools();
}

void Arancini_Level6::addStove() {
    stove = addSprite("AR_screen6_stove.png", "stove", this, m(235, 379), 0);
    stove->setScale(ratioMin);

    stoveKnob = addSprite("AR_screen6_stove4.png", "stoveKnob", stove, {211, 76}, 0);
    // Starts at the same -90 that setUpTools gives as knob.offAngle, so the picture and the switch
    // agree from the start.
    stoveKnob->setRotation(-90);
    stoveWire = addSprite("mixer_wire.png", "stoveWire", stove, {78, 190}, -1);
    stoveWire->setAnchorPoint({1.f, 0.5f});
    stoveGlow = addSprite("AR_screen6_stove1.png", "stoveGlow", stove, centreOf(stove), 0);
    stoveGlow->setOpacity(0);
    // The glow flickers unseen from the start; the knob only fades it.
    stoveGlow->runAction(act::forever(
        act::animate({"AR_screen6_stove1.png", "AR_screen6_stove2.png", "AR_screen6_stove3.png"}, 0.2f)));

    fryingPan = addSprite("AR_screen6_pan_back.png", "fryingPan", stove, {-350, 254}, 0);
    panOil = addSprite("AR_screen6_pan_oil.png", "panOil", fryingPan, centreOf(fryingPan), 0);
    panOil->setOpacity(0);
    panOil->setTag(0);
    // Added after the oil, so the rim is drawn over it.
    panFront = addSprite("AR_screen6_pan_frant.png", "panFront", fryingPan, centreOf(fryingPan), 0);
}

void Arancini_Level6::addTools() {
    const float rm = ratioMin;
    const std::array<Vec2, kBallCount> fryAt = {m(178, 531), m(294, 535), m(236, 489)};
    for (int i = 0; i < kBallCount; ++i) {
        Sprite* ball = addSprite("AR_screen6_fry_ani_1_1.png", "fryingBall" + std::to_string(i), this,
                                 fryAt[std::size_t(i)], 1);
        ball->setScale(0.55f * rm);
        ball->setVisible(false);
        ball->setTag(0);
        fryingBall[std::size_t(i)] = ball;
    }

    fryOilParticle = ParticleSystem::create("fry_oil.plist");
    fryOilParticle->setName("fryOilParticle");
    fryOilParticle->setPosition(centreOf(fryingPan));
    fryOilParticle->setScale(0.45f);
    fryOilParticle->setVisible(false);
    fryingPan->addChild(fryOilParticle, 0);

    oilBottle = addSprite(kBottleResting, "oilBottle", this, m(1543, 686), 7);
    oilBottle->setScale(rm);

    // The two plates share one picture and the balls' places on it.
    const std::array<Vec2, kBallCount> onPlate = {Vec2{115, 194}, Vec2{258, 193}, Vec2{176, 150}};
    breadedPlate = addSprite("AR_screen3_plate.png", "breadedPlate", this, s(1000, 455), 7);
    breadedPlate->setScale(0.77f * rm);
    for (int i = 0; i < kBallCount; ++i) {
        Sprite* ball = addSprite("AR_screen5_bread_deep_ball.png", "breadedBall" + std::to_string(i), breadedPlate,
                                 onPlate[std::size_t(i)], 0);
        ball->setScale(1.2f);
        breadedBall[std::size_t(i)] = ball;
    }

    servingPlate = addSprite("AR_screen3_plate.png", "servingPlate", this, m(1000, 455), 0);
    servingPlate->setScale(0.77f * rm);
    // This tag is the delivered count that deliveredCount reads, so nothing else may use it.
    servingPlate->setTag(0);
    for (int i = 0; i < kBallCount; ++i) {
        Sprite* ball = addSprite("AR_screen6_fry_ani_4.png", "plateBall" + std::to_string(i), servingPlate,
                                 onPlate[std::size_t(i)], 0);
        ball->setScale(0.f);
        ball->setVisible(false);
        plateBall[std::size_t(i)] = ball;
    }

    strainer = addSprite("AR_screen6_strainer.png", "strainer", this, m(1419, 432), 2);
    strainer->setScale(rm);
    // The strainer carries this child instead of the real fried ball: lift shows it as the pan's
    // ball hides, and deliver shrinks it away.
    strainerBall = addSprite("AR_screen6_fry_ani_4.png", "strainerBall", strainer, {55, 52}, 0);
    strainerBall->setScale(0.8f);
    strainerBall->setVisible(false);
}

// The plate and the strainer can share one probe because touchBegan lets a single tool be carried
// at a time. The bottle and the plate get their readySpot there too, when they are picked up.
void Arancini_Level6::setUpTools() {
    // The bottle is tested with its own box, the plate and the strainer
    // through the probe.
    bottleTool.tool = oilBottle;
    bottleTool.zone = panDropZone;
    bottleTool.returnTime = 0.5f;
    bottleTool.heldPicture = kBottleHeld;
    bottleTool.restingTask = 6;

    plateTool.tool = breadedPlate;
    plateTool.probe = tipProbe;
    plateTool.probeOffset = {0.f, -50.f * ratioMin};
    plateTool.zone = panDropZone;
    plateTool.returnTime = 0.5f;

    strainerTool.tool = strainer;
    strainerTool.probe = tipProbe;
    strainerTool.zone = plateDropZone;
    strainerTool.readySpot = m(580, 530);
    strainerTool.returnTime = 0.5f;

    knob.stove = stove;
    knob.knob = stoveKnob;
    knob.flame = stoveGlow;
    knob.pan = fryingPan;
    knob.tapHand = tapHand.hand;
    knob.onTurn = kStoveOnTurn;
    knob.offTurn = kStoveOffTurn;
    knob.onAngle = 0.f;
    knob.offAngle = -90.f;
    knob.turnTime = 1.f;
    knob.flameFade = 0.5f;
    // Switching off ends the frying loop.
    knob.offStopsEffects = true;
    // The particles show after 0.5 s, the time set for the flame's fade. Nothing is done for off:
    // onToolEntry removes them when that turn ends.
    knob.onSwitched = [this](bool on) {
        if (on) fryOilParticle->runAction(act::sequence({act::delay(0.5f), act::show()}));
    };

    // ToolEntry arms; the table only places the hints.
    const Hint knobHint{m(290, 275), 0.f, recipe::TapHand::kTapHint};
    armingTable = {
        {kOilTurn, nullptr, armedTag, {{630.f * ratioX - 28.f * ratioMin, 706.f * ratioMin}, 180.f, 2}},
        {kStoveOnTurn, nullptr, armedTag, knobHint, tapHand.hand},
        {kBallsTurn, nullptr, armedTag, {{600.f * ratioX, 555.f * ratioMin}, 180.f, 2}},
        {kStrainerTurn, nullptr, armedTag, {{580.f * ratioX + 80.f * ratioMin, 615.f * ratioMin}, 180.f, 2}},
        {kStoveOffTurn, nullptr, armedTag, knobHint, tapHand.hand},
    };
    // Read once here, so the zone must already be placed. The strainer's row is just a start, as
    // pointStrainerOn moves its hint after the pick-up.
    const Vec2 zone = panDropZone->getPosition();
    const Hint overPan{{zone.x, zone.y + 80.f * ratioMin}, 180.f, 2};
    dropHints = {{kOilTurn, overPan}, {kBallsTurn, overPan}, {kStrainerTurn, overPan}};
}

Action* Arancini_Level6::hintMotion(int type, Node*, Vec2) {
    return type == recipe::TapHand::kTapHint ? recipe::TapHand::loop() : nullptr;
}

void Arancini_Level6::arm(Node* tool) { tool->setTag(armedTag); }

// ---- turns -------------------------------------------------------------------------

void Arancini_Level6::onToolEntry(int oldIndex) {
    switch (oldIndex) {
        case 0:
            arm(oilBottle);
            TouchStatus(false);
            background->runAction(act::sequence({act::delay(0.25f), callSound(101)}));
            fryingPan->runAction(act::moveTo(0.75f, {210, 254}));
            oilBottle->runAction(act::sequence({
                act::delay(0.7f),
                act::moveTo(0.7f, m(630, 550)),
                callHandIndication(),
            }));
            break;
        case 1:
        case 5:
            arm(stoveKnob);
            HandIndication();
            break;
        case 2:
            arm(breadedPlate);
            breadedPlate->runAction(act::sequence({act::moveTo(0.7f, m(600, 455)), callHandIndication()}));
            break;
        case 3:
            // Skips turn 4. touchMoved and touchEnded look for 5 to move the strainer, and the
            // next entry must arrive with old index 5 to arm the knob for switching off.
            toolIndex = kStrainerTurn;
            arm(strainer);
            servingPlate->runAction(act::moveTo(0.7f, m(600, 455)));
            strainer->runAction(act::sequence({act::moveTo(0.7f, m(580, 530)), callHandIndication()}));
            break;
        case 6:
            fryOilParticle->removeFromParent();
            // The parent may have held the last reference, so the pointer is cleared along with
            // the removal and cannot dangle.
            fryOilParticle = nullptr;
            DelayTask(15);
            break;
        default:
            break;
    }
}

void Arancini_Level6::stepTask(int n) {
    switch (n) {
        case 6:
            if (toolIndex == kOilTurn) oilBottle->setTexture(kBottleResting);
            break;
        case 11:
            ballsIntoPan();
            break;
        case 12:
            startFrying();
            break;
        default:
            break;
    }
}

// Kind 6 comes from ballsIntoPan, once per ball as it lands. The splash sound plays even without a
// node, but the emitter needs one: it becomes the node's child, and point is read in that node's
// space.
void Arancini_Level6::stepParticle(int kind, Node* node, Vec2 point) {
    if (kind != 6) return;
    game::playEffect("waterSplash.mp3");
    if (!node) return;
    ParticleSystem* splash = ParticleSystem::create("biting_1.plist");
    splash->setName("oilSplash");
    splash->setScale(1.5f);
    splash->setPosition(point);
    node->addChild(splash);
}

void Arancini_Level6::completionTask() { completionVariantB(3, background, centreOf(background), true); }

// ---- touches -------------------------------------------------------------------------

void Arancini_Level6::touchBegan() {
    // A second finger cannot pick up anything while a tool is carried (it
    // would take the carried spot for the tool's way back).
    if (dragging != 0) return;
    // The first tool to accept the touch ends the chain, so one touch starts one thing. The bottle
    // and the plate record where they stood, and their later sequences bring them back there.
    if (bottleTool.pick(*this)) {
        carryAnchor = oilBottle->getPosition();
        bottleTool.readySpot = carryAnchor;
    } else if (knob.tap(*this)) {
        // The knob turns by itself.
    } else if (plateTool.pick(*this)) {
        carryAnchor = breadedPlate->getPosition();
        plateTool.readySpot = carryAnchor;
    } else if (strainerTool.pick(*this)) {
        // A fixed point instead of the current position: after a release with a ball the strainer
        // can lie elsewhere, and that spot must not become its home.
        carryAnchor = m(580, 530);
        strainerTool.readySpot = carryAnchor;
        pointStrainerOn();
    }
}

// A true result from carry starts the automatic part of the turn. The strainer has its own routine
// because it visits several targets, and the knob needs no case because it is tapped, not dragged.
void Arancini_Level6::touchMoved() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kOilTurn:
            if (bottleTool.carry(*this)) pourOil();
            break;
        case kBallsTurn:
            if (plateTool.carry(*this)) dropBalls();
            break;
        case kStrainerTurn:
            moveStrainer();
            break;
        default:
            break;
    }
}

void Arancini_Level6::touchEnded() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kOilTurn:
            bottleTool.release(*this);
            game::playEffect(kBackToPlace);
            break;
        case kBallsTurn:
            plateTool.release(*this);
            game::playEffect(kBackToPlace);
            break;
        case kStrainerTurn:
            releaseStrainer();
            break;
        default:
            break;
    }
}

// ---- the oil -------------------------------------------------------------------------

void Arancini_Level6::pourOil() {
    // These times are set against those of the stream and the pan's oil below. The bottle tilts
    // for 0.5 s, then the stream shows and the oil fades in until 3.5 s, while the bottle stays
    // tilted until 0.5 + 3.7 = 4.2 s. Change one and the others must follow.
    oilBottle->runAction(recipe::pourSequence({
        .pourPoint = m(340, 625),
        .moveTime = 0.f,
        .angle = -90.f,
        .tiltTime = 0.5f,
        .pourTime = 3.7f,
        .tiltBackTime = 0.2f,
        .afterTilt = [this] { DelayTask(6); DelayTask(2); },
        .home = carryAnchor,
        .homeTime = 0.5f,
        .atHome = [this] { DelayTask(6); },
        .leaveTo = {1000.f * ratioX, carryAnchor.y},
        .leaveTime = 0.5f,
        .finish = [this] { ToolEntry(); },
    }));

    oilStream = addSprite("AR_screen6_oliv_oil_ani1.png", "oilStream", oilBottle, {-20, 214}, -1);
    oilStream->setOpacity(0);
    // As a child the stream inherits the bottle's -90 degree tilt; these 90 degrees cancel it, so
    // the stream is upright during the pour.
    oilStream->setRotation(90);
    oilStream->runAction(act::forever(act::animate(
        {"AR_screen6_oliv_oil_ani1.png", "AR_screen6_oliv_oil_ani2.png", "AR_screen6_oliv_oil_ani3.png"}, 0.1f)));
    oilStream->runAction(act::sequence({
        act::delay(0.5f),
        act::fadeTo(0.f, 255),
        callSound(4),
        act::delay(3.f),
        act::fadeTo(0.f, 0),
        callSound(99),
    }));
    panOil->runAction(act::sequence({
        act::delay(0.5f),
        act::fadeTo(3.f, 255),
        callParticle(1, panOil, centreOf(panOil)),
    }));
}

// ---- the breaded balls ------------------------------------------------------------------

void Arancini_Level6::dropBalls() {
    const float rm = ratioMin;
    // Task 11 starts the slide into the pan and task 12 the frying. The last ball lands 3 s after
    // task 11, so the 4 s wait leaves a second to spare. From task 12 on, 0.5 + 0.5 + 0.5 + 1 +
    // 6.5 = 9 s pass before the strainer's turn.
    breadedPlate->runAction(act::sequence({
        act::moveTo(0.5f, m(375, 680)),
        callTask(11),
        act::delay(4.f),
        callTask(12),
        callSound(10),
        act::moveTo(0.5f, carryAnchor),
        act::delay(0.5f),
        act::call([this, rm] { breadedPlate->setScale(rm); }),
        act::moveTo(0.5f, {1000.f * ratioX, carryAnchor.y}),
        act::delay(1.f),
        act::delay(6.5f),
        callToolEntry(),
    }));
}

void Arancini_Level6::ballsIntoPan() {
    // Balls 2, 1, 0 slide in turn, the n-th of them to the n-th spot, so
    // each vanishes where a fried ball appears that same moment.
    const std::array<Vec2, kBallCount> intoPan = {Vec2{-63, -68}, Vec2{87, -58}, Vec2{10, -119}};
    // Ball 2 has order 0: it slides for 1 s to intoPan[0] and hides, just as fryingBall[0] shows.
    // Ball 0 goes last, from 2 s to 3 s. The points are in the plate's space, so they fit the pan
    // only while the plate stands where dropBalls moved it.
    for (int i = kBallCount - 1; i >= 0; --i) {
        const std::size_t k = std::size_t(i);
        const std::size_t order = std::size_t(kBallCount - 1 - i);
        breadedBall[k]->runAction(act::sequence({
            act::delay(float(order)),
            callSound(3),
            act::spawn({
                act::moveTo(1.f, intoPan[order]),
                act::scaleTo(1.f, 0.75f),
                act::rotateTo(1.f, fryingBall[k]->getRotation()),
            }),
            act::hide(),
        }));
    }
    for (int i = 0; i < kBallCount; ++i) {
        Sprite* ball = fryingBall[std::size_t(i)];
        ball->runAction(act::sequence({
            act::delay(float(i + 1)),
            act::show(),
            callParticle(6, ball, centreOf(ball)),
        }));
    }
}

void Arancini_Level6::startFrying() {
    for (int i = 0; i < kBallCount; ++i) {
        Sprite* ball = fryingBall[std::size_t(i)];
        ball->stopAllActions();
        ball->runAction(act::animate(
            {"AR_screen6_fry_ani_2_1.png", "AR_screen6_fry_ani_3_1.png", "AR_screen6_fry_ani_4_1.png"}, 3.f));
        // The middle ball wobbles against the other two.
        const float side = i == 1 ? 1.f : -1.f;
        // Ball 1 turns to 1, 0, -1, 0 degrees and balls 0 and 2 to -1, 0, 1, 0, one cycle taking 2
        // s.
        ball->runAction(act::forever(act::sequence({
            act::rotateTo(0.5f, side),
            act::rotateTo(0.5f, 0.f),
            act::rotateTo(0.5f, -side),
            act::rotateTo(0.5f, 0.f),
        })));
    }
}

// ---- the strainer -------------------------------------------------------------------------

void Arancini_Level6::pointStrainerOn() {
    if (ballInStrainer) {
        const Vec2 plate = servingPlate->getPosition();
        ArrowMove(hintHand(), {plate.x, plate.y + 100.f * ratioMin}, 230.f, 2);
        return;
    }
    for (Sprite* ball : fryingBall) {
        if (ball->getTag() == kLiftedTag) continue;
        const Vec2 at = ball->getPosition();
        ArrowMove(hintHand(), {at.x - 25.f * ratioMin, at.y + 90.f * ratioMin}, 210.f, 2);
        return;
    }
    // All three lifted: the hint stays over the pan.
}

void Arancini_Level6::moveStrainer() {
    strainer->setPosition(touchPoint);
    // Holding a ball, the strainer is tested at its basket's far end.
    const Vec2 offset = ballInStrainer ? Vec2{-130.f * ratioMin, -45.f * ratioMin} : Vec2{};
    tipProbe->setPosition(touchPoint + offset);

    // An empty strainer can lift, while a full one leaves the loop at once. Lifted balls are
    // skipped, and where the probe meets two circles the lower index wins.
    for (int i = 0; i < kBallCount; ++i) {
        if (strainer->getTag() != armedTag || ballInStrainer) break;
        if (fryingBall[std::size_t(i)]->getTag() == kLiftedTag) continue;
        if (!scoopTarget(i).hit(tipProbe)) continue;
        lift(i);
        break;
    }
    if (strainer->getTag() == armedTag && ballInStrainer &&
        tipProbe->getBoundingBox().intersectsRect(plateDropZone->getBoundingBox())) {
        deliver();
    }
}

// The tag and the flag are set at once, so that further moves neither lift this ball again nor
// another with it; the visible change follows over the next half second.
void Arancini_Level6::lift(int i) {
    Sprite* ball = fryingBall[std::size_t(i)];
    ball->setTag(kLiftedTag);
    ballInStrainer = true;
    hintHand()->setVisible(false);
    game::playEffect(kLiftSound);
    // The finger stays down: the strainer follows it again once input is back.
    TouchStatus(false);
    const Vec2 plate = servingPlate->getPosition();
    strainer->runAction(act::sequence({
        act::place(scoopSpot[std::size_t(i)]),
        act::rotateTo(0.25f, -10.f),
        act::rotateTo(0.25f, 0.f),
        act::call([this, plate] { ArrowMove(hintHand(), {plate.x, plate.y + 100.f * ratioMin}, 230.f, 2); }),
        callTouchStatus(true),
    }));
    // At 0.5 s the strainer's ball appears and the pan's ball hides, so the eye sees one ball. The
    // scale must be set again because an earlier deliver leaves it at 0.
    strainerBall->runAction(act::sequence({
        act::delay(0.5f),
        act::call([this] { strainerBall->setScale(0.8f); }),
        act::show(),
    }));
    ball->runAction(act::sequence({act::delay(0.5f), act::hide()}));
}

// n is the count before this ball. For 0 and 1 the strainer is armed again and returns to its
// start for the next ball, while 2 leaves it used, sends it off and ends the turn.
void Arancini_Level6::deliver() {
    strainer->setTag(usedTag);
    TouchStatus(false);
    // Ends the carry even if the finger is still down: touchMoved and touchEnded then do nothing
    // until a tool is picked up again.
    dragging = 0;
    hintHand()->setVisible(false);
    game::playEffect(kLiftSound);
    ballInStrainer = false;

    // The strainer's ball shrinks from 0.4 to 0.6 s and the plate's grows from 0.5 to 0.7 s, so
    // they overlap as if the ball slid across.
    strainerBall->runAction(act::sequence({act::delay(0.4f), act::scaleTo(0.2f, 0.f), act::hide()}));
    const int n = deliveredCount();
    if (n >= 0 && n < kBallCount) {
        Sprite* ball = plateBall[std::size_t(n)];
        ball->setVisible(true);
        ball->runAction(act::sequence({act::delay(0.5f), act::scaleTo(0.2f, 1.23f)}));
    }

    strainer->setPosition(m(690, 495));
    if (n < kBallCount - 1) {
        strainer->setTag(armedTag);
        strainer->runAction(act::sequence({
            act::rotateTo(0.2f, -10.f),
            act::rotateTo(0.2f, 0.f),
            act::delay(0.6f),
            act::call([this] { onFeedBackSound(); }),
            act::delay(0.25f),
            act::moveTo(0.3f, carryAnchor),
            callHandIndication(),
        }));
    } else {
        strainer->runAction(act::sequence({
            act::rotateTo(0.2f, -10.f),
            act::rotateTo(0.2f, 0.f),
            act::delay(0.6f),
            callParticle(1, servingPlate, centreOf(servingPlate)),
            act::delay(0.5f),
            act::moveTo(0.5f, carryAnchor),
            act::moveTo(0.5f, {1000.f * ratioX, carryAnchor.y}),
            callToolEntry(),
        }));
    }
    servingPlate->setTag(n + 1);
}

void Arancini_Level6::releaseStrainer() {
    game::playEffect(kBackToPlace);
    // With a ball held, ballInStrainer stays true, so the next pick-up points at the plate and the
    // next moves test for delivery instead of another scoop.
    if (ballInStrainer) {
        // Let go with a ball, the strainer stays put and may be taken up again.
        dragging = 0;
        strainer->setTag(armedTag);
        const Vec2 at = strainer->getPosition();
        ArrowMove(hintHand(), {at.x + 80.f * ratioMin, at.y + 85.f * ratioMin}, 180.f, 2);
        TouchStatus(true);
        return;
    }
    strainerTool.release(*this);
}

/*
 * Plays three turns chosen by toolIndex: eggs are carried to the bowl and cracked, a whisk beats
 * them in stages, and the balls are dipped and delivered one at a time. The touch handlers
 * dispatch by turn to eggs, whisking and balls, and timed sequences come back through stepTask,
 * which acts on whatever selectedEgg or selectedBall holds at that moment. A single hidden
 * dropZone serves as the target throughout and moves between the bowl and the right plate during
 * dipping. ballDipped decides whether a ball that meets it is dipped or delivered, while subCount
 * counts cracked eggs first and delivered balls later.
 */
#include "recipes/arancini/Arancini_Level4.h"

#include <string>
#include <vector>

#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/particles.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

constexpr const char* kWhiskIdle = "tiramisu4_spoon1.png";
constexpr const char* kWhiskOver = "tiramisu4_spoon2.png";
constexpr const char* kRicePicture = "AR_screen4_rice_ball.png";
constexpr const char* kDippedPicture = "AR_screen4_egg_deep_ball.png";

// DelayTask numbers of the step's own.
constexpr int kEggOnRimTask = 1;
constexpr int kCrackTask = 2;
constexpr int kBallOrderTask = 3;
constexpr int kDippedTask = 4;
constexpr int kUndippedTask = 5;

// Beating: one stage per stroke once the pause after the last has run out.
constexpr float kStagePause = 3.f;
constexpr float kSoundGate = 0.76f;

recipe::StepParams dipParams() {
    recipe::StepParams p;
    p.name = "Arancini_Level4";
    // Every table position of this step is on the ratioMin grid.
    p.tableFactor = 0.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg_table.png";
    p.tableAt = {384, 324};
    p.tableAtMin = true;
    p.hands = recipe::HandScaling::ByMin;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 4;
    // Number 1 puts an egg on the rim here; the card opens in the build.
    p.boardPicture = "ingredients_arancini.png";
    p.guards.ingredients = true;
    p.completionTask = 15;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onArancini_Level5;
    p.leave.setsInterstitialCheck = true;
    p.leave.destination = kDestAranciniLevel5;
    p.leave.locksInput = true;
    p.burstGlobalZ = 1.f;
    // Let go off target, things go back silently (effects stop, see
    // touchEnded).
    p.releaseSounds = false;
    return p;
}

}  // namespace

Scene* Arancini_Level4::createScene() { return buildScene<Arancini_Level4>(); }

Arancini_Level4::Arancini_Level4() : RecipeStep(dipParams()) {}

Arancini_Level4::~Arancini_Level4() = default;

// The box spans 342 to 524 across and 386 to 497 up. Its sides scale with ratioX and its heights
// with ratioMin, and the whisk's resting place at (455, 479) lies within those figures.
Rect Arancini_Level4::whiskArea() const {
    return {342.f * ratioX, 386.f * ratioMin, (524.f - 342.f) * ratioX, (497.f - 386.f) * ratioMin};
}


void Arancini_Level4::addSprites() {
    // Eggs are numbered from 1, so entry 0 is only a filler. The spots are in dipBowl's space,
    // where the rim eggs live.
    crackSpot = {Vec2{}, Vec2{225, 207}, Vec2{120, 220}};
    // The first three places lie around the left plate's stop at (139, 529), the last three around
    // the right plate's at (623, 518).
    ballSlotTable = {m(95, 584), m(197, 584), m(122, 528), m(572, 574), m(675, 574), m(620, 527)};

    // Behind the background: never seen, only hit-tested.
    dropZone = addSprite("web_close.png", "dropZone", this, m(362, 520), -10);
    dropZone->setScale(ratioMin);

    addBowl();
    addEggs();
    whisk = addSprite(kWhiskIdle, "whisk", this, m(1255, 579), 4);
    whisk->setScale(ratioMin);
    addBalls();
    setUpTurns();
}

// The bowl is split so that things can be inside it: the back at z-order 1, the front at 5, with
// the whisk at 4 between them. The mixture, the dipping ball and the rim eggs are children of the
// back and are therefore hidden by the front wall where they overlap it.
void Arancini_Level4::addBowl() {
    dipBowl = addSprite("AR_screen4_bowl_back.png", "dipBowl", this, m(378, 340), 1);
    dipBowl->setScale(ratioMin);
    bowlFront = addSprite("AR_screen4_bowl_frant.png", "bowlFront", this, m(378, 340), 5);
    bowlFront->setScale(ratioMin);

    mixtureGrid = GridNode::create();
    mixtureGrid->setName("mixtureGrid");
    mixtureGrid->setPosition({0, 0});
    dipBowl->addChild(mixtureGrid, 0);
    mixtureSprite = addSprite("AR_screen4_egg_ani_1.png", "mixtureSprite", mixtureGrid, {181, 171}, 0);
    mixtureSprite->setVisible(false);

    dippingBall = addSprite(kRicePicture, "dippingBall", dipBowl, {178, 277}, 0);
    dippingBall->setVisible(false);
    whiskedEgg = addSprite("AR_screen4_egg_ani_5_1.png", "whiskedEgg", dipBowl, {181, 171}, 0);
    whiskedEgg->setVisible(false);
    for (int n = 1; n <= kEggs; ++n) {
        rimEgg[n] = addSprite("AR_screen4_egg_ani1.png", "rimEgg" + std::to_string(n), dipBowl, {190, 297}, 0);
        rimEgg[n]->setScale(0.9f);
        rimEgg[n]->setVisible(false);
    }
}

void Arancini_Level4::addEggs() {
    eggPlate = addSprite("AR_screen7_plate.png", "eggPlate", this, m(1423, 518), 0);
    eggPlate->setScale(0.6f * ratioMin);
    const Vec2 places[kEggs + 1] = {{}, {159, 249}, {277, 167}};
    for (int n = 1; n <= kEggs; ++n) {
        plateEgg[n] = addSprite("AR_screen4_egg_plate.png", "plateEgg" + std::to_string(n), eggPlate, places[n], 0);
        plateEgg[n]->setScale(1.4f);
    }
    eggProxy = addSprite("AR_screen4_egg_plate.png", "eggProxy", this, m(3730, 338), 5);
    eggProxy->setScale(ratioMin);
}

void Arancini_Level4::addBalls() {
    leftPlate = addSprite("AR_screen7_plate.png", "leftPlate", this, m(-561, 529), 0);
    leftPlate->setScale(0.6f * ratioMin);
    rightPlate = addSprite("AR_screen7_plate.png", "rightPlate", this, m(1423, 518), 0);
    rightPlate->setScale(0.6f * ratioMin);
    for (int n = 1; n <= kBalls; ++n) {
        // The balls are children of the layer, not of the plate, so they wait as far to the left
        // as their own places require and make the slide themselves, in the same 0.7 s as the
        // plate.
        const Vec2 waiting = leftPlace(n) - Vec2{700.f * ratioX, 0.f};
        dipBall[n] = addSprite(kRicePicture, "dipBall" + std::to_string(n), this, waiting, n);
        dipBall[n]->setScale(ratioMin);
        dipBall[n]->setOpacity(recipe::opacityFull);
    }
}

void Arancini_Level4::setUpTurns() {
    eggs.container = eggPlate;
    eggs.armedNode = eggPlate;
    eggs.eggs = {plateEgg[1], plateEgg[2]};
    eggs.proxy = eggProxy;
    eggs.zone = dropZone;
    eggs.dropNeedsArmed = false;

    // The whisk's own box is tested; it stays inside the bowl's box however
    // far the finger goes, and a stroke off the egg changes nothing.
    whisking.spoon = whisk;
    whisking.zone = dropZone;
    whisking.followArea = whiskArea();
    whisking.offZoneResets = false;
    whisking.rippleWithStage = true;
    whisking.overPictureWithStage = true;
    whisking.idlePicture = kWhiskIdle;
    whisking.overPicture = kWhiskOver;
    whisking.gateNode = bowlFront;
    whisking.gatePeriod = kSoundGate;
    whisking.sound = "yogurt.mp3";
    whisking.grid = mixtureGrid;
    whisking.ripple = {10.f, 20, 7, 7, 7.f, /*forever=*/true};
    whisking.timerNode = background;
    whisking.period = kStagePause;
    whisking.stopOffZone = {mixtureSprite};
    // The wobble takes one second, two flips held for half a second each. Starting it only when
    // nothing is running keeps a stream of move events from restarting it again and again.
    whisking.onStroke = [this] {
        if (mixtureSprite->getNumberOfRunningActions() != 0) return;
        mixtureSprite->runAction(
            act::sequence({act::flipX(true), act::delay(0.5f), act::flipX(false), act::delay(0.5f)}));
    };
    whisking.finalStage = kBeatenStage;
    whisking.onStage = [this](int reached) { onWhiskStage(reached); };
    // The beaten egg appears at once, but the next turn waits until the whisk has left the bowl
    // half a second later.
    whisking.onFinished = [this] {
        whiskedEgg->setVisible(true);
        whisk->runAction(act::sequence({
            act::moveTo(0.5f, s(1402, 411)),
            callParticle(1, bowlFront, centreOf(bowlFront)),
            callToolEntry(),
        }));
    };

    // Asked in the order 1, 2, 3; each ball's own box meets the zone.
    balls.pieces = {dipBall[1], dipBall[2], dipBall[3]};
    balls.searchOrder = {0, 1, 2};

    // The dip turn has no row because its hint depends on ballDipped; onHandIndication points the
    // hand and arms the left plate for it.
    armingTable = {
        {kEggTurn, eggPlate, armedTag, {m(613, 697), 210.f, 2}},
        {kWhiskTurn, whisk, armedTag, {m(428, 572), 210.f, 2}},
    };
    dropHints[kEggTurn] = {s(370, 513), 210.f, 2};
}

// ---- turns -------------------------------------------------------------------------

void Arancini_Level4::onToolEntry(int oldIndex) {
    // Both counters start again at every handover, so the first dip of the last turn finds
    // dipCount at 0 and brings in the right plate.
    mixStage = 0;
    dipCount = 0;
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            eggPlate->runAction(act::sequence({act::moveTo(0.7f, m(623, 518)), callHandIndication()}));
            break;
        case 1:
            dropZone->setPosition(m(362, 520));
            eggPlate->runAction(act::moveTo(0.5f, m(1423, 518)));
            // The whisk waits for the egg plate to clear, comes in above the bowl and then sinks
            // into it. It can be used only after 1.9 s, when HandIndication is called and the
            // movement is over.
            whisk->runAction(act::sequence({
                act::delay(0.5f),
                act::moveTo(0.7f, m(455, 579)),
                act::moveTo(0.7f, m(455, 479)),
                callHandIndication(),
            }));
            break;
        case 2:
            dropZone->setPosition(m(362, 520));
            leftPlate->runAction(act::sequence({act::moveTo(0.7f, m(139, 529)), callHandIndication()}));
            for (int n = 1; n <= kBalls; ++n) dipBall[n]->runAction(act::moveTo(0.7f, leftPlace(n)));
            break;
        default:
            break;
    }
}

void Arancini_Level4::onHandIndication() {
    if (toolIndex != kDipTurn) return;
    // A dipped ball waits over the bowl: the hint points at it.
    ArrowMove(hintHand(), ballDipped ? m(362, 590) : m(145, 730), 210.f, 2);
    leftPlate->setTag(armedTag);
}

void Arancini_Level4::stepTask(int n) {
    // The arrays are used from index 1, so a selection of 0 or one out of range must not reach
    // them. The tasks look at the selection when they run, not when their sequence was built.
    const bool eggKnown = selectedEgg >= 1 && selectedEgg <= kEggs;
    const bool ballKnown = selectedBall >= 1 && selectedBall <= kBalls;
    switch (n) {
        case kEggOnRimTask:
            if (eggKnown) rimEgg[selectedEgg]->setTexture("AR_screen4_egg_ani2.png");
            break;
        case kCrackTask:
            if (eggKnown) crackEgg();
            break;
        case kBallOrderTask:
            for (int b = 1; b <= kBalls; ++b) dipBall[b]->setLocalZOrder(b);
            break;
        case kDippedTask:
            // The real ball is hidden at this moment, so both pictures change together and it
            // reappears already coated. Task 5 later turns only the dipping ball back to plain
            // rice, ready for the next dip.
            if (ballKnown) dipBall[selectedBall]->setTexture(kDippedPicture);
            dippingBall->setTexture(kDippedPicture);
            break;
        case kUndippedTask:
            dippingBall->setTexture(kRicePicture);
            break;
        default:
            break;
    }
}

void Arancini_Level4::completionTask() {
    // Input has been off since the last delivery.
    completionVariantB(3, background, centreOf(background), false);
}

// ---- eggs ---------------------------------------------------------------------------

void Arancini_Level4::crackOnRim() {
    // The egg reaches the rim at 1 s, ends its knock at 2 s with the cracked picture, and opens
    // over its spot at 2.7 s. selectedEgg must not change in that time, since both tasks look the
    // egg up again.
    Sprite* egg = rimEgg[selectedEgg];
    egg->setVisible(true);
    eggProxy->setPosition(s(5222, 6950));
    const Vec2 rim{41, 202};
    egg->runAction(act::sequence({
        act::delay(0.3f),
        act::moveTo(0.7f, rim),
        act::jumpTo(1.f, rim, 70.f, 1),
        callTask(kEggOnRimTask),
        act::delay(0.2f),
        act::moveTo(0.5f, crackSpot[selectedEgg]),
        callTask(kCrackTask),
    }));
}

// Opens the selected egg and counts it. After the first, subCount is 1 and the hint returns for
// the other egg; after the second it is 2, and the burst and ToolEntry follow the 0.4 s opening
// animation instead.
void Arancini_Level4::crackEgg() {
    game::playEffect("crack_egg.mp3");
    subCount += 1;
    Action* then = nullptr;
    if (subCount < kEggs) {
        then = callHandIndication();
    } else {
        then = act::call([this] {
            DelayParticle(1, bowlFront, centreOf(bowlFront));
            ToolEntry();
        });
    }
    rimEgg[selectedEgg]->runAction(
        act::sequence({act::animate({"AR_screen4_egg_ani3.png", "AR_screen4_egg_ani4.png"}, 0.2f), then}));
}

// ---- whisking ------------------------------------------------------------------------

void Arancini_Level4::onWhiskStage(int reached) {
    // Stage 1 swaps the separate rim eggs for the mixture, which was built with its first picture
    // already. Later stages only change the texture, so stage 3 loads the picture numbered 3.
    if (reached == 1) {
        for (int n = 1; n <= kEggs; ++n) rimEgg[n]->setVisible(false);
        mixtureSprite->setVisible(true);
        return;
    }
    mixtureSprite->setTexture("AR_screen4_egg_ani_" + std::to_string(reached) + ".png");
}

bool Arancini_Level4::pickWhisk() {
    // Not while it is still coming in or going back.
    if (whisk->getTag() != armedTag || whisk->getNumberOfRunningActions() != 0) return false;
    if (!whisk->getBoundingBox().containsPoint(touchPoint)) return false;
    game::playEffect("tool_pick_up.mp3");
    hintHand()->setVisible(false);
    dragging = 1;
    return true;
}

// ---- dipping -------------------------------------------------------------------------

Sprite* Arancini_Level4::carriedBall() const {
    return selectedBall >= 1 && selectedBall <= kBalls ? dipBall[selectedBall] : nullptr;
}

// Lifts a waiting ball if the left plate is armed. On the balls the tags read the other way round
// from the sources: armedTag locks a ball out and usedTag marks one that may be carried. Full
// opacity is required as well, which rules out delivered balls.
bool Arancini_Level4::pickBall() {
    const int index = balls.pieceAt(*this, [this](int i) {
        const Sprite* ball = dipBall[i + 1];
        return leftPlate->getTag() == armedTag && ball->getTag() != armedTag && dragging == 0 &&
               ball->getOpacity() == recipe::opacityFull;
    });
    if (index < 0) return false;
    // The hint shown while carrying points to the right plate for a dipped ball and to the bowl
    // for a plain one.
    dropHints[kDipTurn] = {ballDipped ? m(610, 681) : m(363, 559), 210.f, 2};
    ToolTapCommon();
    selectedBall = index + 1;
    // Only the carried ball may meet the zone; the others wait their turn.
    for (int n = 1; n <= kBalls; ++n) dipBall[n]->setTag(armedTag);
    Sprite* ball = dipBall[selectedBall];
    ball->setLocalZOrder(10);
    ball->setTag(usedTag);
    return true;
}

// Moves the selected ball and acts when it meets the zone. If the right plate is still sliding in,
// nothing is used up: the ball stays in the hand and a later move tests it again.
void Arancini_Level4::carryBall() {
    Sprite* ball = carriedBall();
    if (!ball) return;
    const int index = selectedBall - 1;
    balls.follow(*this, index);
    if (!balls.meets(index, dropZone) || ball->getTag() == armedTag) return;
    if (!ballDipped) {
        dipBallInEgg(ball);
    } else if (rightPlate->getNumberOfRunningActions() == 0) {
        // Not while the plate is still sliding in.
        deliverBall(ball);
    }
}

void Arancini_Level4::dipBallInEgg(Sprite* ball) {
    // The target moves to the right plate now, so that the same ball's next carry ends in a
    // delivery; deliverBall moves it back to the bowl.
    dropZone->setPosition(m(615, 593));
    game::playEffect("gel.mp3");
    ParticleSystem* splash = ParticleSystem::create("biting_1.plist");
    splash->setName("dipSplash");
    const Size front = bowlFront->getContentSize();
    splash->setPosition({front.width * 0.5f, front.height * 0.5f + 50.f});
    bowlFront->addChild(splash, 10);
    recipe::PieceCarry::land(*this, /*locksInput=*/true);
    ballDipped = true;
    ball->setPosition(overBowl());
    ball->setVisible(false);
    dippingBall->setVisible(true);
    // The dipping ball plays the plunge inside the bowl while the real one is hidden. It waits 0.1
    // s, sinks for 1 s, is coated, rises for 0.5 s and vanishes at 1.6 s, exactly when the real
    // ball shows again above the bowl. A change to one sequence needs the same change in the
    // other.
    dippingBall->runAction(act::sequence({
        act::delay(0.1f),
        act::moveTo(1.f, {178, 131}),
        callTask(kDippedTask),
        act::moveTo(0.5f, {178, 277}),
        act::hide(),
        callTask(kUndippedTask),
    }));
    ball->runAction(act::sequence({act::delay(1.6f), act::show(), callHandIndication()}));
    dipCount += 1;
    // The right plate is brought in only once, after the first plunge has ended, and stands still
    // 2.6 s after that dip began.
    if (dipCount == 1) rightPlate->runAction(act::sequence({act::delay(1.6f), act::moveTo(1.f, m(623, 518))}));
}

// Sets the dipped ball on the next free place of the right plate. subCount is raised first, so it
// serves as place, z-order and total: the first delivery uses place 1, the third uses place 3. The
// egg turn uses the same counter, so this turn relies on it having started again from zero.
void Arancini_Level4::deliverBall(Sprite* ball) {
    if (subCount >= kBalls) return;
    dropZone->setPosition(m(362, 520));
    recipe::PieceCarry::land(*this, /*locksInput=*/true);
    subCount += 1;
    ball->setScale(0.9f * ratioMin);
    ball->setPosition(rightPlace(subCount));
    ball->setLocalZOrder(subCount);
    // Delivered: never picked again.
    ball->setOpacity(recipe::opacityMark);
    ballDipped = false;
    freeWaitingBalls();
    // The choice of ending is made while the sequence is built, with subCount already raised: the
    // first two deliveries call the hint again, the third asks for completion.
    runAction(act::sequence({
        act::delay(0.3f),
        callParticle(1, ball, centreOf(ball)),
        subCount < kBalls ? callHandIndication() : act::call([this] { requestCompletion(); }),
    }));
}

// Undoes the lock that pickBall puts on the other balls. Delivered ones no longer have full
// opacity and are skipped.
void Arancini_Level4::freeWaitingBalls() {
    for (int n = 1; n <= kBalls; ++n) {
        if (dipBall[n]->getOpacity() == recipe::opacityFull) dipBall[n]->setTag(usedTag);
    }
}

void Arancini_Level4::releaseBall() {
    Sprite* ball = carriedBall();
    if (!ball) return;
    // The other balls are deliberately left locked on this path, so the only ball that can be
    // lifted next is the dipped one.
    if (ballDipped) {
        // Back over the bowl; it must be delivered before another ball.
        ball->stopAllActions();
        ball->runAction(act::sequence({act::moveTo(0.5f, overBowl()), callHandIndication()}));
        return;
    }
    // pickBall raised the ball to z-order 10 so that it passed over everything else. The order
    // task puts it back among its neighbours only once it has landed, or it would slip behind the
    // bowl's front on the way.
    ball->runAction(act::sequence({
        act::moveTo(0.5f, leftPlace(selectedBall)),
        callTask(kBallOrderTask),
        callHandIndication(),
    }));
    freeWaitingBalls();
}

// ---- touches -------------------------------------------------------------------------

void Arancini_Level4::touchBegan() {
    switch (toolIndex) {
        case kEggTurn:
            eggs.pick(*this);
            break;
        case kWhiskTurn:
            pickWhisk();
            break;
        case kDipTurn:
            pickBall();
            break;
        default:
            break;
    }
}

void Arancini_Level4::touchMoved() {
    // Only what a pick-up lifted follows the finger: a stray stroke must not
    // bring a spent egg back onto the rim.
    if (dragging != 1) return;
    switch (toolIndex) {
        case kEggTurn:
            if (selectedEgg >= 1 && selectedEgg <= kEggs && eggs.carry(*this)) crackOnRim();
            break;
        case kWhiskTurn:
            whisking.move(*this);
            break;
        case kDipTurn:
            carryBall();
            break;
        default:
            break;
    }
}

void Arancini_Level4::touchEnded() {
    if (dragging != 1) return;
    releaseCommon();
    game::stopAllEffects();
    switch (toolIndex) {
        case kEggTurn:
            // The first position is where onToolEntry parked the egg plate, and the last is far
            // off the screen. If the plate's stop changes, this one has to follow.
            eggs.release(*this, m(623, 518), 0.5f, m(3830, 4870), [this] { HandIndication(); });
            break;
        case kWhiskTurn:
            // The return point repeats the end of the whisk's entrance. The mixture's flips are
            // stopped too, so the egg does not go on moving without the whisk.
            whisking.release(*this, m(455, 479), 0.5f, /*pause=*/0.5f);
            mixtureSprite->stopAllActions();
            break;
        case kDipTurn:
            releaseBall();
            break;
        default:
            break;
    }
}

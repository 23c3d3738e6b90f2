#include "recipes/arancini/Arancini_Level5.h"

#include <string>

#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/particles.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

constexpr const char* kBallPicture = "AR_screen4_rice_ball.png";
// Used both for the coat that fades in over a ball and for the copies on the serving plate, so the
// swap in deliver shows the same picture.
constexpr const char* kCoatPicture = "AR_screen5_bread_deep_ball.png";
constexpr const char* kPlatePicture = "AR_screen3_plate.png";
constexpr const char* kSmallSparkle = "successSparkle_small.plist";

// DelayTask number of the step's own.
constexpr int kCopyOrderTask = 2;
// DelaySound number of the serving plate's final jump.
constexpr int kJumpSound = 4;
// Particle kinds of the step's own: the small sparkle in the middle of the
// screen, and Next shown with its own small sparkle. The step has neither
// winner stars nor the full-screen sparkle, so 2 and 3 are its own too (3
// only sounds).
constexpr int kMiddleSparkle = 4;
constexpr int kNextSparkle = 2;
constexpr int kSoundOnlySparkle = 3;

// The rolling sound restarts at most this often.
constexpr float kRollSoundGate = 1.f;

recipe::StepParams crumbParams() {
    recipe::StepParams p;
    p.name = "Arancini_Level5";
    // Every position of this step is an s() or m() position.
    p.tableFactor = std::nullopt;
    p.backgroundPicture = "bg.png";
    p.tablePicture = "bg_table.png";
    p.tableAt = {384, 324};
    p.tableAtMin = true;
    p.tableScaledByMin = true;
    // The interstitial is asked for on the way into the crumbs.
    p.loadsInterstitial = true;
    p.hands = recipe::HandScaling::ByAxes;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 5;
    // The build step opens the card; number 1 would open it too.
    p.cardTask = 1;
    p.boardPicture = "ingredients_arancini.png";
    // Home, More games and Next act even while the board shows.
    p.guards.ingredients = true;
    p.menu.rowY = 960.f;
    p.menu.rightX = 700.f;
    p.menu.nextY = 840.f;
    // Next is shown by the last delivery; no number completes. Its tap leaves
    // it enabled and pulsing.
    p.nextPress = recipe::NextPress::KeepPulse;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onArancini_Level6;
    // Let go off target, a ball goes back silently (effects stop, see
    // touchEnded).
    p.releaseSounds = false;
    // Every burst is followed by a praise voice.
    p.burstPraises = true;
    p.sounds = {{kJumpSound, "decoration_tap.mp3", false}};
    p.ownParticleKinds = {kNextSparkle, kSoundOnlySparkle};
    return p;
}

}  // namespace

Scene* Arancini_Level5::createScene() { return buildScene<Arancini_Level5>(); }

Arancini_Level5::Arancini_Level5() : RecipeStep(crumbParams()) {}

Arancini_Level5::~Arancini_Level5() = default;

// Index 0 is a filler so that balls count from 1; a number outside 1 to 3 gives the zero point
// instead of reading past the table.
Vec2 Arancini_Level5::homeSpot(int ball) const {
    static constexpr Vec2 spots[kBalls + 1] = {{}, {115, 194}, {258, 193}, {176, 150}};
    return ball >= 1 && ball <= kBalls ? spots[ball] : Vec2{};
}

// The rectangle takes a size, not a far corner, hence the differences: 185 wide and 120 high
// before scaling. Widths scale by ratioX but heights by ratioMin.
Rect Arancini_Level5::rollingArea() const {
    return {280.f * ratioX, 365.f * ratioMin, (465.f - 280.f) * ratioX, (485.f - 365.f) * ratioMin};
}


void Arancini_Level5::addSprites() {
    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(502, 394), 11);
    tipProbe->setScale(ratioMin);
    tipProbe->setVisible(false);
    tipProbe->setOpacity(50);

    crumbBowl = addSprite("AR_screen5_bread_bowl_back.png", "crumbBowl", this, m(377, 329), 0);
    crumbBowl->setScale(ratioMin);
    addSprite("AR_screen5_bread_crmbs.png", "crumbs", crumbBowl, centreOf(crumbBowl), 0);
    crumbsTop = addSprite("AR_screen5_bread_crmbs1.png", "crumbsTop", this, m(377, 329), 0);
    crumbsTop->setScale(ratioMin);
    bowlFront = addSprite("AR_screen5_bread_bowl_frant.png", "bowlFront", this, m(377, 329), 0);
    bowlFront->setScale(ratioMin);

    servingPlate = addSprite(kPlatePicture, "servingPlate", this, m(1000, 500), 0);
    servingPlate->setScale(0.65f * ratioMin);
    dippedPlate = addSprite(kPlatePicture, "dippedPlate", this, m(-300, 500), 0);
    dippedPlate->setScale(0.65f * ratioMin);

    // Resting places for the hidden copies, 400 to the right of homeSpot. They are not seen,
    // because deliver places a copy at the finger before showing it.
    const Vec2 copySpots[kBalls + 1] = {{}, {515, 194}, {658, 193}, {576, 150}};
    for (int n = 1; n <= kBalls; ++n) {
        const std::string number = std::to_string(n);
        riceBall[n] = addSprite(kBallPicture, "riceBall" + number, dippedPlate, homeSpot(n), 8);
        riceBall[n]->setScale(1.23f);
        // The coat is a child of its ball, so it turns, travels and disappears with it. It starts
        // fully transparent over the plain picture.
        crumbCoat[n] = addSprite(kCoatPicture, "crumbCoat" + number, riceBall[n], centreOf(riceBall[n]), 0);
        crumbCoat[n]->setOpacity(0);
        coatedCopy[n] = addSprite(kCoatPicture, "coatedCopy" + number, servingPlate, copySpots[n], 0);
        coatedCopy[n]->setScale(1.23f);
        coatedCopy[n]->setVisible(false);
    }
    ballInsideBowl(false);

    // Behind the background: never seen, only hit-tested.
    dropZone = addSprite("web_close.png", "dropZone", this, m(375, 352), -10);
    dropZone->setScale(ratioMin);
    dropZone->setOpacity(50);

    // Asked in the order 1, 2, 3; the probe at the finger meets the zone.
    balls.pieces = {riceBall[1], riceBall[2], riceBall[3]};
    // These are zero-based places in balls.pieces, so index i stands for riceBall[i + 1] wherever
    // an index comes back.
    balls.searchOrder = {0, 1, 2};
    balls.probe = tipProbe;

    // The ball and probe are placed by touchMoved (the ball stays inside the
    // bowl's box); a unit of coat comes at most every kCoatPeriod.
    rolling.probe = tipProbe;
    rolling.area = dropZone;
    rolling.followsFinger = false;
    rolling.timerNode = background;
    rolling.period = kCoatPeriod;
    rolling.property = recipe::opacityProperty();
    rolling.onContact = [this](bool onArea) {
        if (onArea) rollOnce(carriedBall());
    };
    rolling.onComplete = [this] { onCoated(); };
}

// The balls stay children of dippedPlate for the whole step, so the plate's order against the
// crumbs and the bowl front decides whether a ball appears sunk in the bowl. The bowl's back stays
// at 0, behind both arrangements.
void Arancini_Level5::ballInsideBowl(bool inside) {
    dippedPlate->setLocalZOrder(inside ? 1 : 2);
    crumbsTop->setLocalZOrder(inside ? 2 : 1);
    bowlFront->setLocalZOrder(inside ? 2 : 1);
}

// Null only before the first pick: currentBall is not cleared on delivery, so afterwards this
// still returns the ball worked last.
Sprite* Arancini_Level5::carriedBall() const {
    return currentBall >= 1 && currentBall <= kBalls ? riceBall[currentBall] : nullptr;
}

Action* Arancini_Level5::callPraise(Node* node) { return callParticle(1, node, centreOf(node)); }

// ---- turn, hints, numbered call-backs ----------------------------------------------

void Arancini_Level5::onFirstPopupClosed() {
    TouchStatus(false);
    RecipeStep::onFirstPopupClosed();
}

void Arancini_Level5::onToolEntry(int oldIndex) {
    // The plate slides in only when the turn is first entered from index 0.
    if (oldIndex != 0) return;
    dropZone->setPosition(m(382, 381));
    dippedPlate->runAction(act::sequence({act::moveTo(0.7f, m(177, 500)), callHandIndication()}));
    // pickBall asks for this tag on the plate. It is set as the slide starts, not when it ends.
    dippedPlate->setTag(armedTag);
}

void Arancini_Level5::onHandIndication() {
    if (toolIndex != kBallTurn) return;
    if (inBowl) {
        ArrowMove(hintHand(), m(364, 471), 180.f, 1);
    } else if (coatedWaiting) {
        ArrowMove(hintHand(), m(370, 513), 210.f, 2);
    } else {
        ArrowMove(hintHand(), {177.f * ratioX + 30.f * ratioY, 630.f * ratioMin}, 210.f, 2);
    }
}

void Arancini_Level5::stepTask(int n) {
    if (n != kCopyOrderTask) return;
    // Lower-lying balls are drawn in front: ball 3 sits at height 150, below the other two at
    // about 193. Running this again after each landing changes nothing.
    for (int b = 1; b <= kBalls; ++b) coatedCopy[b]->setLocalZOrder(b);
}

// The sound plays for whatever kind arrives, even with a null node; the small sparkle is added
// only for the two kinds handled here.
void Arancini_Level5::stepParticle(int kind, Node* node, Vec2 point) {
    game::playEffect("particle.mp3");
    if (!node) return;
    if (kind == kNextSparkle) {
        nextButton->setEnabled(true);
        nextButton->setVisible(true);
    } else if (kind == kMiddleSparkle) {
        point = {384.f, 512.f};
    } else {
        return;
    }
    ParticleSystem* sparkle = ParticleSystem::create(kSmallSparkle);
    sparkle->setName("smallSparkle");
    sparkle->setPosition(point);
    if (kind == kMiddleSparkle) sparkle->setGlobalZOrder(1.f);
    node->addChild(sparkle);
}

// ---- the balls -----------------------------------------------------------------------

void Arancini_Level5::pickBall() {
    // An armed ball is refused here, the reverse of the plate, which must be armed. A ball in the
    // bowl or coated keeps usedTag while the others are armed, so it is the one that can be taken
    // up again.
    const int index = balls.pieceAt(*this, [this](int i) {
        return dippedPlate->getTag() == armedTag && riceBall[i + 1]->getTag() != armedTag && dragging == 0;
    });
    if (index < 0) return;
    game::playEffect(game::kButtonSound);
    hintHand()->setVisible(false);
    // The hint points to the next target: the serving plate for a coated ball, otherwise the bowl.
    ArrowMove(hintHand(), coatedWaiting ? m(540, 712) : m(370, 513), 210.f, 2);
    dragging = 1;
    currentBall = index + 1;
    // Only the carried ball may meet the zone; the others wait their turn.
    for (int n = 1; n <= kBalls; ++n) riceBall[n]->setTag(armedTag);
    Sprite* ball = riceBall[currentBall];
    ball->setLocalZOrder(10);
    ball->setTag(usedTag);
}

void Arancini_Level5::dropIntoBowl(Sprite* ball) {
    ballInsideBowl(true);
    recipe::PieceCarry::land(*this, /*locksInput=*/true);
    ball->setLocalZOrder(4);
    ball->setPosition(inBowlSpot());
    inBowl = true;
    rolling.tool = ball;
    // Built anew for every ball because the coat belongs to currentBall. From 0 to 255 in ticks of
    // 5 takes 51 units, so at 0.025 seconds apart the coating needs at least about 1.25 seconds of
    // rolling.
    rolling.stages = {recipe::PacedStage{crumbCoat[currentBall], nullptr, 0.f, double(kCoatTick), 255.0}};
    runAction(act::sequence({act::delay(0.3f), callHandIndication()}));
}

void Arancini_Level5::rollOnce(Sprite* ball) {
    if (!ball) return;
    // The sound's cooldown runs on the layer and the coat's on background, so the one-second sound
    // gate does not slow the coating.
    if (recipe::cooldownIdle(this)) {
        game::playEffect("swipe.mp3");
        recipe::startCooldown(this, kRollSoundGate);
    }
    float turned = ball->getRotation() + 1.f;
    // Whole-degree steps make the exact comparison work: 359 + 1 gives 360, which becomes 0.
    if (turned == 360.f) turned = 0.f;
    ball->setRotation(turned);
    // The unit that follows (taken by the paced increments) draws the ball
    // in the bowl again and clears the hint.
    if (recipe::cooldownIdle(background)) {
        ball->setLocalZOrder(4);
        hintHand()->setVisible(false);
    }
}

void Arancini_Level5::onCoated() {
    Sprite* ball = carriedBall();
    ballInsideBowl(false);
    dragging = 0;
    TouchStatus(false);
    inBowl = false;
    coatedWaiting = true;
    // The ball's own opacity serves as the coated flag. touchMoved reads it to choose delivery,
    // and freePlainBalls skips the ball because of it.
    ball->setOpacity(recipe::opacityMark);
    // The same zone serves both targets: from here it lies over the serving plate, and deliver
    // puts it back over the bowl for the next ball.
    dropZone->setPosition(m(580, 520));
    ball->stopAllActions();
    ball->runAction(act::sequence({callPraise(ball), callHandIndication()}));
    // The layer's tag lets only the first coated ball bring the plate in; it is set before the
    // plate has finished sliding.
    if (!plateArrived()) {
        setTag(kPlateArrived);
        servingPlate->runAction(act::sequence({act::delay(0.5f), act::moveTo(0.7f, m(577, 500))}));
    }
}

void Arancini_Level5::deliver(Sprite* ball) {
    ballInsideBowl(false);
    recipe::PieceCarry::land(*this, /*locksInput=*/true);
    dropZone->setPosition(m(382, 381));
    coatedWaiting = false;
    subCount += 1;
    // Arming the ball makes touchMoved stop at its tag check, so further finger movement cannot
    // deliver it twice.
    ball->setTag(armedTag);
    ball->setVisible(false);

    Sprite* copy = coatedCopy[currentBall];
    // The copy is a child of servingPlate, so the finger's position has to be turned into that
    // plate's space for the copy to appear where the ball vanished.
    const Vec2 at = servingPlate->convertToNodeSpace(convertToWorldSpace(touchPoint));
    Action* then = nullptr;
    // subCount already includes this ball: after the first and second it is 1 and 2 and the hint
    // returns, and at 3 the closing sequence runs instead.
    if (subCount < kBalls) {
        then = callHandIndication();
    } else {
        then = act::sequence({
            callParticle(kMiddleSparkle, background, centreOf(background)),
            callParticle(kNextSparkle, nextButton, centreOf(nextButton)),
            callTouchStatus(true),
        });
        clearTable();
    }
    // Copy and destination are fixed when the sequence is built, so a later pick that changes
    // currentBall does not redirect a copy in flight.
    copy->runAction(act::sequence({
        act::place(at),
        act::show(),
        act::moveTo(0.5f, homeSpot(currentBall)),
        callTask(kCopyOrderTask),
        callPraise(copy),
        then,
    }));
    freePlainBalls();
}

// The delays chain three movements started together: the first plate leaves from 0 to 0.7 seconds,
// the bowl parts from 0.7 to 1.4, and the serving plate jumps from 1.4 to 2.4 while growing from
// 0.65 to full scale. The copies ride along as its children.
void Arancini_Level5::clearTable() {
    dippedPlate->runAction(act::moveTo(0.7f, m(-212, 500)));
    for (Sprite* part : {crumbBowl, crumbsTop, bowlFront}) {
        const float y = part->getPosition().y;
        part->runAction(act::sequence({act::delay(0.7f), act::moveTo(0.7f, {-300.f * ratioX, y})}));
    }
    servingPlate->runAction(act::sequence({
        act::delay(1.4f),
        callSound(kJumpSound),
        act::spawn({act::jumpTo(1.f, m(384, 405), 150.f * ratioMin, 1), act::scaleTo(1.f, ratioMin)}),
    }));
}

void Arancini_Level5::freePlainBalls() {
    for (int n = 1; n <= kBalls; ++n) {
        // Delivered balls carry the coated mark instead of full opacity, so they stay armed and
        // cannot be picked again.
        if (riceBall[n]->getOpacity() == recipe::opacityFull) riceBall[n]->setTag(usedTag);
    }
}

void Arancini_Level5::releaseBall() {
    Sprite* ball = carriedBall();
    if (!ball) return;
    if (inBowl) {
        // Not out of the bowl before it is coated.
        ball->stopAllActions();
        ball->runAction(act::sequence({act::moveTo(0.5f, inBowlSpot()), callHandIndication()}));
    } else if (recipe::isMarked(ball)) {
        ball->runAction(act::sequence({act::moveTo(0.5f, inBowlSpot()), callHandIndication()}));
    } else {
        freePlainBalls();
        for (int n = 1; n <= kBalls; ++n) riceBall[n]->setLocalZOrder(n);
        ball->runAction(act::sequence({act::moveTo(0.5f, homeSpot(currentBall)), callHandIndication()}));
    }
}

// ---- touches -------------------------------------------------------------------------

void Arancini_Level5::touchBegan() { pickBall(); }

void Arancini_Level5::touchMoved() {
    if (dragging != 1 || toolIndex != kBallTurn) return;
    Sprite* ball = carriedBall();
    if (!ball) return;
    const int index = currentBall - 1;
    // Outside the box the ball stays where it last was, yet rolling.move below still runs.
    if (!inBowl || rollingArea().containsPoint(touchPoint)) balls.follow(*this, index);
    if (ball->getTag() == armedTag) return;
    if (inBowl) {
        rolling.move(*this);
        return;
    }
    if (!balls.meets(index, dropZone)) return;
    // Meeting the zone means two things: a marked ball has reached the serving plate, a plain one
    // the bowl.
    if (recipe::isMarked(ball)) {
        deliver(ball);
    } else {
        dropIntoBowl(ball);
    }
}

void Arancini_Level5::touchEnded() {
    if (dragging != 1) return;
    releaseCommon();
    game::stopAllEffects();
    if (toolIndex == kBallTurn) releaseBall();
}
